// The statistics hooks of the profile screens. Keys begin with "profile" so
// that one refresh of that prefix renews them all after a profile refresh.
import { useQuery } from "@tanstack/react-query";
import * as api from "../api/commands";
import type { Season } from "../api/types";

export const seasonKey = (seasonCode: string | null | undefined) => seasonCode ?? null;

const EMPTY_SEASONS: Season[] = [];

export function useSeasons(): Season[] {
  const query = useQuery({
    queryKey: ["seasons"],
    queryFn: () => api.getSeasons(),
    staleTime: Infinity,
    gcTime: Infinity,
  });
  return query.data ?? EMPTY_SEASONS;
}

export function useProfileByRiotId(riotId: string | null | undefined, seasonCode?: string | null) {
  return useQuery({
    queryKey: ["profile", "byRiotId", riotId, seasonKey(seasonCode)],
    queryFn: () => api.getProfileByRiotId(riotId!, seasonCode),
    enabled: !!riotId,
  });
}

export function useRoleStats(puuid: string | null | undefined, seasonCode?: string | null) {
  return useQuery({
    queryKey: ["profile", "roleStats", puuid, seasonKey(seasonCode)],
    queryFn: () => api.getRoleStats(puuid!, seasonCode),
    enabled: !!puuid,
  });
}

export function useChampionStats(puuid: string | null | undefined, seasonCode?: string | null, limit?: number) {
  return useQuery({
    queryKey: ["profile", "championStats", puuid, seasonKey(seasonCode), limit ?? null],
    queryFn: () => api.getChampionStats(puuid!, seasonCode, limit),
    enabled: !!puuid,
  });
}

export function usePerformanceStats(puuid: string | null | undefined, seasonCode?: string | null) {
  return useQuery({
    queryKey: ["profile", "performance", puuid, seasonKey(seasonCode)],
    queryFn: () => api.getPerformanceStats(puuid!, seasonCode),
    enabled: !!puuid,
  });
}

export function useActivityTimeline(puuid: string | null | undefined, seasonCode?: string | null) {
  return useQuery({
    queryKey: ["profile", "activity", puuid, seasonKey(seasonCode)],
    queryFn: () => api.getActivityTimeline(puuid!, seasonCode),
    enabled: !!puuid,
  });
}

// The size is passed on but is not part of the key.
export function useCoplayersQuery(puuid: string | null | undefined, seasonCode?: string | null, limit?: number) {
  return useQuery({
    queryKey: ["profile", "coplayers", puuid, seasonKey(seasonCode), null],
    queryFn: () => api.getCoplayers(puuid!, seasonCode, limit),
    enabled: !!puuid,
  });
}

export function useCoplayerMatchesQuery(
  rootPuuid: string | null | undefined,
  otherPuuid: string | null | undefined,
  seasonCode?: string | null,
) {
  return useQuery({
    queryKey: ["profile", "coplayerMatches", rootPuuid, otherPuuid, seasonKey(seasonCode)],
    queryFn: () => api.getCoplayerMatches(rootPuuid!, otherPuuid!, seasonCode),
    enabled: !!rootPuuid && !!otherPuuid,
  });
}

export function useRecentTargets(limit?: number) {
  return useQuery({
    queryKey: ["profile", "recentTargets", limit],
    queryFn: () => api.getRecentTargets(limit),
  });
}
