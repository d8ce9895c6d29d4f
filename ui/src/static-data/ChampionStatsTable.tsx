import { Link } from "react-router";
import type { ChampionStat } from "../api/types";
import { useStaticDataVersion } from "./hooks";
import { winPercent } from "./RankTile";
import { championImageUrl } from "./urls";
import "./champion-stats-table.css";

export interface ChampionStatsTableProps {
  stats: ChampionStat[];
  championHref?: (championId: number) => string;
  seeAll?: { href: string; label: string };
}

// (kills + assists) / deaths, or kills + assists without a death.
export function kda(kills: number, deaths: number, assists: number): string {
  return (deaths > 0 ? (kills + assists) / deaths : kills + assists).toFixed(2);
}

const HEADERS = ["Taux de victoire", "Parties", "KDA", "CS/min", "Vision / partie", "Participation"];

function Row({ stat, version, href }: { stat: ChampionStat; version: string | null; href?: string }) {
  const p = winPercent(stat.wins, stat.games);
  const cells = (
    <>
      <span className="qv-cst-champion">
        <span className="ic" style={{ width: 30, height: 30, display: "inline-block", flex: "none" }}>
          {version && (
            <img src={championImageUrl(version, stat.championName)} alt={`Champion ${stat.championName}`} width={30} height={30} />
          )}
        </span>
        <span className="qv-cst-name">{stat.championName.toUpperCase()}</span>
      </span>
      <span
        className={`qv-cst-num ${stat.games > 0 && stat.wins * 2 >= stat.games ? "win-text" : "loss-text"}`}
        aria-label={`${p}% de victoires sur ${stat.games} parties`}
      >
        {p}%
      </span>
      <span className="qv-cst-num">{stat.games}</span>
      <span className="qv-cst-num">{kda(stat.kills, stat.deaths, stat.assists)}</span>
      <span className="qv-cst-num dim-text">{stat.avgCsPerMin.toFixed(1)}</span>
      <span className="qv-cst-num dim-text">{stat.avgVision.toFixed(0)}</span>
      <span className="qv-cst-num dim-text">{Math.round(stat.avgKillParticipation * 100)}%</span>
    </>
  );
  return href ? (
    <Link className="qv-cst-row qv-cst-link" role="row" to={href} aria-label={`Détail du champion ${stat.championName}`}>
      {cells}
    </Link>
  ) : (
    <div className="qv-cst-row" role="row">
      {cells}
    </div>
  );
}

export function ChampionStatsTable({ stats, championHref, seeAll }: ChampionStatsTableProps) {
  const version = useStaticDataVersion();
  if (stats.length === 0) return <p className="dim-text">Aucun champion.</p>;
  return (
    <div className="qv-cst mono" role="table">
      <div className="qv-cst-row qv-cst-head eyebrow" role="row">
        <span role="columnheader">Champion</span>
        {HEADERS.map((h) => (
          <span key={h} role="columnheader" className="qv-cst-num">
            {h}
          </span>
        ))}
      </div>
      {stats.map((s) => (
        <Row key={s.championId} stat={s} version={version} href={championHref?.(s.championId)} />
      ))}
      {seeAll && (
        <Link className="qv-cst-see-all eyebrow-cyan" to={seeAll.href}>
          {seeAll.label} →
        </Link>
      )}
    </div>
  );
}
