import type { ActivityTimeline, Season } from "../../api/types";
import { failureText } from "../../api/errors";
import { ActivityHeatmap } from "./ActivityHeatmap";

export interface SeasonComparisonColumnProps {
  accent: "cyan" | "amber";
  side: "gauche" | "droite";
  code: string | null;
  onChange: (code: string) => void;
  seasons: readonly Season[];
  data: ActivityTimeline | undefined;
  error: unknown;
  season: Season | undefined;
}

export function SeasonComparisonColumn({ accent, side, code, onChange, seasons, data, error, season }: SeasonComparisonColumnProps) {
  return (
    <div className="qv-compare-col" data-side={side}>
      <label className="eyebrow" style={{ color: `var(--${accent})` }}>
        SAISON
        <select
          className="season-select mono focus-ring"
          aria-label={`Saison (colonne ${side})`}
          value={code ?? ""}
          onChange={(e) => onChange(e.target.value)}
        >
          {seasons.map((s) => (
            <option key={s.code} value={s.code}>
              {s.label}
            </option>
          ))}
        </select>
      </label>
      {data && season ? (
        <ActivityHeatmap records={data.dailyPlaySeconds} start={season.startAt} end={season.endAt ?? Date.now()} selected={null} />
      ) : error != null ? (
        // A failed load says so instead of waiting forever.
        <div className="tile mono loss-text" role="alert">
          ✗ {failureText(error)}
        </div>
      ) : (
        <div className="tile mono dim-text">Chargement…</div>
      )}
    </div>
  );
}
