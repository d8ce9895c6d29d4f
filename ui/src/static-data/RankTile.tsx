import type { RankEntry } from "../api/types";
import { formatTier } from "./format";
import { tierColor } from "./tables";
import { rankMedalUrl } from "./urls";

const CAPTION = "SOLO/DUO";

export const winPercent = (wins: number, games: number) => (games > 0 ? Math.round((wins / games) * 100) : 0);

export function RankTile({ rank }: { rank: RankEntry | null | undefined }) {
  if (!rank) {
    return (
      <div
        className="qv-rank-tile qv-rank-unranked"
        role="group"
        aria-label={`${CAPTION} : non classé`}
        style={{ border: "1px dashed var(--line-strong)", minWidth: 200, opacity: 0.55, padding: 12 }}
      >
        <div className="eyebrow">{CAPTION}</div>
        <div className="display faint-text" style={{ fontSize: "var(--text-lg)" }}>
          NON CLASSÉ
        </div>
        <div className="mono dim-text">— LP · — WR</div>
      </div>
    );
  }
  const games = rank.wins + rank.losses;
  const p = winPercent(rank.wins, games);
  const label = formatTier(rank.tier, rank.division);
  const colour = tierColor(rank.tier);
  const medal = rankMedalUrl(rank.tier);
  return (
    <div
      className="tile qv-rank-tile"
      role="group"
      aria-label={`${CAPTION} : ${label}, ${rank.leaguePoints} LP, ${p}% de victoires (${rank.wins} victoires, ${rank.losses} défaites)`}
      style={{ display: "flex", alignItems: "center", gap: 12, padding: 12 }}
    >
      {medal && (
        <span style={{ width: 110, height: 110, display: "inline-flex", flex: "none" }}>
          <img src={medal} alt="" loading="lazy" style={{ width: "100%", height: "100%", objectFit: "contain" }} />
        </span>
      )}
      <div>
        <div className="eyebrow" style={{ color: colour }}>
          {CAPTION}
        </div>
        <div className="display" style={{ color: colour, fontSize: "var(--text-2xl)" }}>
          {label}
        </div>
        <div className="mono">
          {rank.leaguePoints} LP · {p}% WR{" "}
          <span className="faint-text">
            ({rank.wins}V {rank.losses}D)
          </span>
        </div>
      </div>
    </div>
  );
}
