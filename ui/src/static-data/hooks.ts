// The static data through the request cache: fetched once per key for the
// whole run (never stale, never dropped), shared by every screen. The rune,
// ability and champion list queries wait for the version.
import { useQuery } from "@tanstack/react-query";
import * as api from "../api/commands";
import { failureText } from "../api/errors";
import { getMatchTimeline } from "../api/service";
import type { MatchTimeline } from "../api/types";
import { fetchStaticDataVersion, loadChampionList, loadChampionSpells, loadRunes } from "./loaders";

const STATIC = "static-data";
const forever = { staleTime: Infinity, gcTime: Infinity } as const;

export function useStaticDataVersion(): string | null {
  const query = useQuery({ queryKey: [STATIC, "version"], queryFn: fetchStaticDataVersion, ...forever });
  return query.data ?? null;
}

export function useRunes() {
  const version = useStaticDataVersion();
  const query = useQuery({
    queryKey: [STATIC, "runes", version],
    queryFn: () => loadRunes(version!),
    enabled: version !== null,
    ...forever,
  });
  return query.data ?? null;
}

export function useChampionSpells(championKey: string | null | undefined) {
  const version = useStaticDataVersion();
  const query = useQuery({
    queryKey: [STATIC, "spells", version, championKey],
    queryFn: () => loadChampionSpells(version!, championKey!),
    enabled: version !== null && !!championKey,
    ...forever,
  });
  return query.data ?? null;
}

export function useChampionList() {
  const version = useStaticDataVersion();
  return useQuery({
    queryKey: [STATIC, "champion-list", version],
    queryFn: () => loadChampionList(version!),
    enabled: version !== null,
    ...forever,
  });
}

// A match never changes once played: never stale, dropped 30 minutes after
// its last user.
const MATCH_GC_MS = 30 * 60_000;

export function useMatchDetail(matchId: string | null | undefined) {
  return useQuery({
    queryKey: ["match", "detail", matchId],
    queryFn: () => api.getMatchDetail(matchId!),
    enabled: !!matchId,
    staleTime: Infinity,
    gcTime: MATCH_GC_MS,
  });
}

// The error as text: "Error: " and the message for a failed request. A
// failed timeline is asked for again whenever a new user of it mounts; while
// that request runs the failure is not shown and the user sees it loading.
export function useMatchTimeline(matchId: string | null | undefined) {
  const query = useQuery<MatchTimeline>({
    queryKey: ["match", "timeline", matchId],
    queryFn: () => getMatchTimeline(matchId!),
    enabled: !!matchId,
    staleTime: Infinity,
    gcTime: MATCH_GC_MS,
  });
  const retrying = query.isFetching && query.data === undefined;
  const error =
    query.error == null || retrying ? null : query.error instanceof Error ? String(query.error) : failureText(query.error);
  return { data: query.data ?? null, loading: !!matchId && (query.isPending || retrying), error };
}
