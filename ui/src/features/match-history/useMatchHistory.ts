// The state of the match history screen: the route's player and season, the
// screen's own filters, and the two-season comparison.
import { useQuery } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import * as api from "../../api/commands";
import { useActivityTimeline, useChampionStats, useSeasons } from "../../cache/profile";
import { comparisonDefaults, heatmapWindow, type DateFilter } from "./heatmap";
import { championMaps } from "./model";
import { useRouteProfile } from "../shared/useRouteProfile";

export const HISTORY_CHAMPION_LIMIT = 200;

export function useSeasonComparison(puuid: string | null | undefined, code: string | null) {
  return useQuery({
    queryKey: ["analytics", "season-comparison", puuid, code],
    queryFn: () => api.getActivityTimeline(puuid!, code),
    enabled: !!puuid && !!code,
    staleTime: 60_000,
  });
}

interface Filters {
  scope: string;
  dateFilter: DateFilter;
  role: string | null;
  championId: number | null;
}

const noFilters = (scope: string): Filters => ({ scope, dateFilter: null, role: null, championId: null });

export function useMatchHistory() {
  const { gameName, tagLine, seasonCode, selectorValue, setSeasonCode, profileQuery } = useRouteProfile();
  const seasons = useSeasons();
  const profile = profileQuery.data;
  const puuid = profile?.puuid ?? null;
  const activity = useActivityTimeline(puuid, seasonCode);
  const champions = useChampionStats(puuid, seasonCode, HISTORY_CHAMPION_LIMIT);

  // The filters belong to one season of one player: read under another,
  // they are empty in the very render that shows it, so the match list never
  // asks the new season with the old filters.
  const scope = JSON.stringify([seasonCode, gameName, tagLine]);
  const [stored, setStored] = useState<Filters>(() => noFilters(scope));
  const filters = stored.scope === scope ? stored : noFilters(scope);
  const setFilter = (change: Partial<Omit<Filters, "scope">>) =>
    setStored((f) => ({ ...(f.scope === scope ? f : noFilters(scope)), ...change }));
  const { dateFilter, role, championId } = filters;
  const [compare, setCompare] = useState<{ left: string | null; right: string | null }>({ left: null, right: null });

  // "Now" is taken once per season choice, so the window stays put while shown.
  const window = useMemo(() => heatmapWindow(seasons, seasonCode), [seasons, seasonCode]);
  const maps = useMemo(() => championMaps(champions.data), [champions.data]);
  const comparing = compare.left !== null && compare.right !== null;

  return {
    gameName,
    tagLine,
    seasons,
    seasonCode,
    selectorValue,
    setSeasonCode,
    profileQuery,
    profile,
    activity,
    window,
    maps,
    dateFilter,
    setDateFilter: (dateFilter: DateFilter) => setFilter({ dateFilter }),
    role,
    setRole: (role: string | null) => setFilter({ role }),
    championId,
    setChampionId: (championId: number | null) => setFilter({ championId }),
    resetFilters: () => setStored(noFilters(scope)),
    compare,
    comparing,
    setCompare,
    startComparison: () => setCompare(comparisonDefaults(seasons, seasonCode)),
    stopComparison: () => setCompare({ left: null, right: null }),
  };
}
