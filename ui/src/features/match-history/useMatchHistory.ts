// The state of the match history screen: the route's player and season, the
// screen's own filters, and the two-season comparison.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useMemo, useState } from "react";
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

export function useMatchHistory() {
  const { gameName, tagLine, seasonCode, selectorValue, setSeasonCode, profileQuery } = useRouteProfile();
  const seasons = useSeasons();
  const profile = profileQuery.data;
  const puuid = profile?.puuid ?? null;
  const activity = useActivityTimeline(puuid, seasonCode);
  const champions = useChampionStats(puuid, seasonCode, HISTORY_CHAMPION_LIMIT);

  const [dateFilter, setDateFilter] = useState<DateFilter>(null);
  const [role, setRole] = useState<string | null>(null);
  const [championId, setChampionId] = useState<number | null>(null);
  const [compare, setCompare] = useState<{ left: string | null; right: string | null }>({ left: null, right: null });

  useEffect(() => {
    setDateFilter(null);
    setRole(null);
    setChampionId(null);
  }, [seasonCode, gameName, tagLine]);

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
    setDateFilter,
    role,
    setRole,
    championId,
    setChampionId,
    resetFilters: () => {
      setDateFilter(null);
      setRole(null);
      setChampionId(null);
    },
    compare,
    comparing,
    setCompare,
    startComparison: () => setCompare(comparisonDefaults(seasons, seasonCode)),
    stopComparison: () => setCompare({ left: null, right: null }),
  };
}
