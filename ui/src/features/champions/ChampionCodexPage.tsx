import { useMemo, useState } from "react";
import { Link } from "react-router";
import { ChampionImage, useChampionList } from "../../static-data";
import { searchCodex } from "./model";
import "./champions.css";

export function ChampionCodexPage() {
  const list = useChampionList();
  const [search, setSearch] = useState("");
  const kept = useMemo(() => searchCodex(list.data ?? [], search), [list.data, search]);
    return (
    <div className="qv-page">
      <div className="qv-page-head">
        <div>
          <div className="eyebrow">Explorer</div>
          <h1 className="display">CHAMPIONS</h1>
          <div className="dim-text">
            Fiches détaillées — sorts, stats, scaling.
            {list.data && <span className="faint-text"> {list.data.length} champions</span>}
          </div>
        </div>
        <input
          className="qv-search-field mono focus-ring"
          type="search"
          name="Rechercher un champion"
          placeholder="Rechercher un champion…"
          aria-label="Rechercher un champion"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
      </div>
      {list.isPending ? (
        <div className="qv-codex" role="status" aria-label="Chargement des champions">
          {Array.from({ length: 24 }, (_, i) => (
            <div key={i} className="skeleton" style={{ height: 112 }} />
          ))}
          <span className="sr-only">Chargement…</span>
        </div>
      ) : list.error != null ? (
        <div className="mono loss-text" role="alert">
          ✗ Impossible de charger la liste des champions.
        </div>
      ) : (
        <div className="qv-codex">
          {kept.map((c) => (
            <Link key={c.key} to={`/champions/${c.key}`} className="qv-codex-tile focus-ring" aria-label={`Fiche de ${c.name}`}>
              <ChampionImage championName={c.key} size={56} />
              <span className="qv-codex-name">{c.name}</span>
            </Link>
          ))}
          {kept.length === 0 && <p className="dim-text qv-codex-empty">Aucun champion ne correspond à « {search} ».</p>}
        </div>
      )}
    </div>
  );
}
