// The chosen season of the profile screens, kept in the URL's `season`
// query parameter ("all" or absent: every season).
import { useCallback } from "react";
import { useSearchParams } from "react-router";
import { useSeasons } from "./profile";

export function seasonFromParam(value: string | null): string | null {
  return value === null || value === "" || value === "all" ? null : value;
}

export function useSeasonParam() {
  const [params, setParams] = useSearchParams();
  const seasonCode = seasonFromParam(params.get("season"));
  const setSeasonCode = useCallback(
    (code: string | null) => {
      setParams(
        (current) => {
          const next = new URLSearchParams(current);
          if (code) next.set("season", code);
          else next.delete("season");
          return next;
        },
        { replace: true },
      );
    },
    [setParams],
  );
  return { seasonCode, selectorValue: seasonCode ?? "all", setSeasonCode };
}

export interface SeasonSelectProps {
  value: string;
  onChange: (value: string) => void;
  includeAll?: boolean;
  // What follows the current season's label.
  currentSuffix?: string;
  label?: string;
}

export function SeasonSelect({
  value,
  onChange,
  includeAll = true,
  currentSuffix = " · actuelle",
  label = "Filtrer par saison",
}: SeasonSelectProps) {
  const seasons = useSeasons();
  return (
    <select
      className="season-select mono focus-ring"
      aria-label={label}
      title={label}
      value={value}
      onChange={(e) => onChange(e.target.value)}
    >
      {includeAll && <option value="all">Toutes saisons</option>}
      {seasons.map((s) => (
        <option key={s.code} value={s.code}>
          {s.label}
          {s.isCurrent ? currentSuffix : ""}
        </option>
      ))}
    </select>
  );
}
