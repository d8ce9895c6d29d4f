import { useEffect, useMemo, useState, type KeyboardEvent } from "react";
import { Link } from "react-router";
import type { CoPlayer } from "../../api/types";
import { failureText } from "../../api/errors";
import { useCoplayersQuery } from "../../cache/profile";
import { SeasonSelect } from "../../cache/season";
import { profilePath } from "../../riot-id/riotId";
import { ProfileTabs, seasonQuery } from "../profile";
import { AlertLine, ProfileListHead, ProfileLoading } from "../shared/Skeleton";
import {
  coplayerMatchesHref,
  filterCoplayers,
  pageCount,
  pageRows,
  rateCell,
  riotIdOf,
  shortPuuid,
  sortCoplayers,
  type CoplayerSortKey,
} from "./model";
import { useRouteProfile } from "../shared/useRouteProfile";
import "./coplayers.css";

const SORT_HEADERS: readonly { key: CoplayerSortKey; label: string }[] = [
  { key: "totalGames", label: "Total" },
  { key: "gamesWith", label: "Avec (V-D)" },
  { key: "winrateWith", label: "WR avec" },
  { key: "gamesVs", label: "Contre (V-D)" },
  { key: "winrateVs", label: "WR contre" },
];

function SortHeader({ label, active, onSelect }: { label: string; active: boolean; onSelect: () => void }) {
  const onKey = (e: KeyboardEvent) => {
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      onSelect();
    }
  };
  return (
    <th
      role="button"
      tabIndex={0}
      aria-pressed={active}
      aria-label={`Trier par ${label}${active ? " (actif)" : ""}`}
      className={`qv-sort mono focus-ring${active ? " win-text" : ""}`}
      onClick={onSelect}
      onKeyDown={onKey}
    >
      {label}
      {active ? " ↓" : ""}
    </th>
  );
}

function Side({ games, wins }: { games: number; wins: number }) {
  const c = rateCell(games, wins);
  return (
    <>
      <td className="mono">{c ? c.record : "—"}</td>
      <td className={`mono ${c ? (c.win ? "win-text" : "loss-text") : "faint-text"}`}>{c ? c.percent : "—"}</td>
    </>
  );
}

function CoplayerRow({ p, gameName, tagLine, selectorValue }: { p: CoPlayer; gameName: string; tagLine: string; selectorValue: string }) {
  const id = riotIdOf(p);
  return (
    <tr data-puuid={p.puuid}>
      <td>
        {id ? (
          <Link to={profilePath(id.gameName, id.tagLine) + seasonQuery(selectorValue)} aria-label={`Ouvrir le profil ${id.gameName}#${id.tagLine}`}>
            {id.gameName}
            <span className="faint-text">#{id.tagLine}</span>
          </Link>
        ) : (
          <span className="mono faint-text qv-small">{shortPuuid(p.puuid)}</span>
        )}
      </td>
      <td className="mono">{p.totalGames}</td>
      <Side games={p.gamesWith} wins={p.winsWith} />
      <Side games={p.gamesVs} wins={p.winsVs} />
      <td>
        <Link
          className="mono"
          to={coplayerMatchesHref(gameName, tagLine, p.puuid, selectorValue)}
          aria-label={id ? `Voir les parties communes avec ${id.gameName}#${id.tagLine}` : "Voir les parties communes"}
        >
          Voir les parties →
        </Link>
      </td>
    </tr>
  );
}

export function CoplayersPage() {
  const { gameName, tagLine, selectorValue, seasonCode, setSeasonCode, profileQuery } = useRouteProfile();
  const coplayers = useCoplayersQuery(profileQuery.data?.puuid, seasonCode);
  const [sortKey, setSortKey] = useState<CoplayerSortKey>("totalGames");
  const [search, setSearch] = useState("");
  const [page, setPage] = useState(0);
  useEffect(() => setPage(0), [search, seasonCode, sortKey]);

  const all = coplayers.data;
  const kept = useMemo(() => sortCoplayers(filterCoplayers(all ?? [], search), sortKey), [all, search, sortKey]);
  const pages = pageCount(kept.length);
  const current = Math.min(page, pages - 1);
  const rows = pageRows(kept, current);

  const loading = profileQuery.isPending || (!!profileQuery.data && coplayers.isPending);
  if (loading && !all) {
    return (
      <ProfileLoading
        gameName={gameName}
        tagLine={tagLine}
        label="Chargement des co-joueurs"
        bars={[[280, 48], [360, 18], ["full", 42, 10]]}
      />
    );
  }
  const error = profileQuery.error ?? coplayers.error;
  if (error != null) return <AlertLine text={failureText(error)} />;

  const total = all?.length ?? 0;
  return (
    <div className="qv-profile-page">
      <ProfileTabs gameName={gameName} tagLine={tagLine} />
      <div className="qv-page">
        <ProfileListHead
          gameName={gameName}
          tagLine={tagLine}
          selectorValue={selectorValue}
          title="JOUEURS CROISÉS"
          line={
            <div className="mono dim-text" data-testid="coplayers-count">
              {total} joueurs uniques dans les parties {seasonCode ? "de la saison sélectionnée" : "crawlées"}
              <span className="faint-text"> · regroupé par identifiant Riot (renames inclus)</span>
            </div>
          }
          right={<SeasonSelect value={selectorValue} onChange={(v) => setSeasonCode(v === "all" ? null : v)} />}
        />
        <div className="qv-row">
          <input
            className="qv-search-field focus-ring"
            type="search"
            name="Rechercher un co-joueur"
            placeholder="Rechercher pseudo#tag…"
            aria-label="Rechercher un co-joueur par pseudo ou tag"
            value={search}
            onChange={(e) => setSearch(e.target.value)}
          />
          <span className="mono faint-text">{kept.length === total ? `${total} joueurs` : `${kept.length} / ${total}`}</span>
        </div>
        <table className="qv-coplayers">
          <thead>
            <tr>
              <th className="mono">Joueur</th>
              {SORT_HEADERS.map((h) => (
                <SortHeader key={h.key} label={h.label} active={sortKey === h.key} onSelect={() => setSortKey(h.key)} />
              ))}
              <th />
            </tr>
          </thead>
          <tbody>
            {rows.length === 0 ? (
              <tr>
                <td colSpan={7} className="dim-text">
                  Aucun résultat pour cette recherche.
                </td>
              </tr>
            ) : (
              rows.map((p) => <CoplayerRow key={p.puuid} p={p} gameName={gameName} tagLine={tagLine} selectorValue={selectorValue} />)
            )}
          </tbody>
        </table>
        {pages > 1 && (
          <nav className="qv-pager mono" aria-label="Pagination des co-joueurs">
            <button
              type="button"
              className="qv-chip focus-ring"
              aria-label="Page précédente"
              disabled={current === 0}
              style={current === 0 ? { opacity: 0.4 } : undefined}
              onClick={() => setPage(Math.max(0, current - 1))}
            >
              ← page précédente
            </button>
            <span aria-live="polite" aria-atomic="true">
              page {current + 1} / {pages}
            </span>
            <button
              type="button"
              className="qv-chip focus-ring"
              aria-label="Page suivante"
              disabled={current >= pages - 1}
              onClick={() => setPage(Math.min(pages - 1, current + 1))}
            >
              page suivante →
            </button>
          </nav>
        )}
      </div>
    </div>
  );
}
