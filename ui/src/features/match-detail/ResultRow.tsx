// The root player's result row. Stands in for the match list's row until
// both live in the same tree; same props.
import type { ReactNode } from "react";
import type { MatchHistoryEntry } from "../../api/types";
import { ChampionImage, formatDuration, positionLabel } from "../../static-data";
import { ItemRow } from "./shared";

export interface ResultRowProps {
  match: MatchHistoryEntry;
  rootPuuid?: string | null;
  renderActions?: (entry: MatchHistoryEntry) => ReactNode;
}

export function ResultRow({ match, renderActions }: ResultRowProps) {
  return (
    <div className={`qv-md-result tile ${match.win ? "win-border" : "loss-border"}`} data-testid="result-row">
      <span className={`qv-md-badge display ${match.win ? "win-bg" : "loss-bg"}`}>{match.win ? "VICTOIRE" : "DÉFAITE"}</span>
      <ChampionImage championName={match.championName} size={40} />
      <span className="mono">
        <span className="win-text">{match.kills}</span>
        <span className="faint-text">/</span>
        <span className="loss-text">{match.deaths}</span>
        <span className="faint-text">/</span>
        {match.assists}
      </span>
      <span className="mono dim-text">
        {match.championName} · {positionLabel(match.position)} · {match.cs} CS · {formatDuration(match.gameDuration)}
      </span>
      <ItemRow items={match.items} roleBoundItem={match.roleBoundItem} size={24} />
      <span style={{ marginLeft: "auto" }}>{renderActions?.(match)}</span>
    </div>
  );
}
