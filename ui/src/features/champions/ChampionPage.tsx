import { Link, useParams } from "react-router";
import { openExternalUrl } from "../../api";
import { Icon } from "../../kit";
import { useChampionList, wikiChampionUrl } from "../../static-data";
import "./champions.css";

// The wiki page is the one of the name the screen shows (the key itself
// while the list has no entry for it).
export function useChampionPage(championKey: string) {
  const list = useChampionList();
  const entry = list.data?.find((c) => c.key === championKey);
  const name = entry?.name ?? championKey;
  return {
    loading: list.isPending,
    name,
    wikiUrl: wikiChampionUrl(name),
    notFound: !!list.data && !list.isPending && !entry,
  };
}

export function ChampionPage() {
  const { championKey = "" } = useParams();
  const page = useChampionPage(championKey);
  if (page.loading) {
    return (
      <div className="qv-page qv-page-narrow" role="status" aria-label="Chargement de la fiche champion">
        <div className="skeleton" style={{ width: 240, height: 40 }} />
        <div className="skeleton" style={{ height: 200 }} />
        <span className="sr-only">Chargement…</span>
      </div>
    );
  }
  if (page.notFound) {
    return (
      <div className="qv-page qv-page-narrow">
        <div className="mono loss-text" role="alert">
          ✗ Champion introuvable ({championKey}).
        </div>
        <Link className="qv-back" to="/champions">
          ← Tous les champions
        </Link>
      </div>
    );
  }
  return (
    <div className="qv-page qv-page-narrow">
      <Link className="qv-back" to="/champions">
        ← TOUS LES CHAMPIONS
      </Link>
      <h1 className="display">{page.name.toUpperCase()}</h1>
      <button
        type="button"
        className="tile qv-wiki focus-ring"
        aria-label={`Ouvrir la fiche de ${page.name} sur le Wiki LoL (nouvel onglet)`}
        onClick={() => void openExternalUrl(page.wikiUrl).catch(() => undefined)}
      >
        <Icon name="link" size={18} />
        <span className="qv-wiki-body">
          <span>Voir {page.name} sur le Wiki LoL</span>
          <span className="mono faint-text qv-small">{page.wikiUrl}</span>
        </span>
        <span aria-hidden="true">→</span>
      </button>
      <div className="tile qv-soon">
        <div className="eyebrow">MÉTA &amp; BUILDS — DISPONIBLE PROCHAINEMENT</div>
        <p className="dim-text">Builds, runes et winrates agrégés arriveront quand le volume de parties indexées sera suffisant.</p>
      </div>
    </div>
  );
}
