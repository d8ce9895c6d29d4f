// The replay library's data: files, perspectives, the match entry of each
// file, and the groups the screen draws.
import { useQueries } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import * as api from "../../api/commands";
import type { LocalReplay, MatchHistoryEntry } from "../../api/types";
import { useRecentDownloadsStore } from "../../cache/recentDownloads";
import { useLocalReplays, useReplayPerspectives, type PerspectiveMap } from "../../cache/replays";
import { useCurrentSummoner } from "../../cache/summoner";
import { findParticipantByRiotId, matchEntryFromDetail, replayRowModel, type RiotIdParts } from "../match-list";
import { groupReplaysByPerspective } from "./model";

export const replayMatchId = (gameId: number) => `EUW1_${gameId}`;

export function useReplayMatchEntries(
  replays: LocalReplay[],
  perspectives: PerspectiveMap,
  current: RiotIdParts | null,
): ReadonlyMap<number, MatchHistoryEntry> {
  const queries = useQueries({
    queries: replays.map((r) => {
      const matchId = replayMatchId(r.gameId);
      const p = perspectives.get(r.gameId) ?? current;
      return {
        queryKey: ["replayHistoryEntry", matchId, p?.gameName ?? "", p?.tagLine ?? ""],
        enabled: p != null,
        staleTime: Infinity,
        gcTime: Infinity,
        queryFn: async (): Promise<MatchHistoryEntry | null> => {
          const detail = await api.getMatchDetail(matchId);
          const found = findParticipantByRiotId(detail, p!.gameName, p!.tagLine);
          return found ? matchEntryFromDetail(detail, found.participant, found.team) : null;
        },
      };
    }),
  });
  const arrived = queries.map((q) => q.data ?? null);
  const signature = arrived.map((e) => (e ? e.matchId : "")).join("|");
  return useMemo(() => {
    const map = new Map<number, MatchHistoryEntry>();
    replays.forEach((r, i) => {
      const e = arrived[i];
      if (e) map.set(r.gameId, e);
    });
    return map;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [replays, signature]);
}

export function useReplayLibrary() {
  const { replays, loading, refreshing, error } = useLocalReplays();
  const { perspectives } = useReplayPerspectives();
  const { summoner } = useCurrentSummoner();
  const current = useMemo<RiotIdParts | null>(
    () => (summoner ? { gameName: summoner.gameName, tagLine: summoner.tagLine } : null),
    [summoner?.gameName, summoner?.tagLine],
  );
  const recentIds = useRecentDownloadsStore((s) => s.recentIds);
  const entries = useReplayMatchEntries(replays, perspectives, current);
  const groups = useMemo(
    () => groupReplaysByPerspective(replays.map((r) => replayRowModel(r, entries, perspectives, current)), current),
    [replays, entries, perspectives, current],
  );
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const totalBytes = replays.reduce((sum, r) => sum + r.sizeBytes, 0);
  return {
    replays,
    error,
    recentIds,
    groups,
    totalBytes,
    loading,
    refreshing,
    collapsed,
    toggleGroup: (key: string) =>
      setCollapsed((s) => {
        const next = new Set(s);
        if (!next.delete(key)) next.add(key);
        return next;
      }),
    collapseAll: () => setCollapsed(new Set(groups.map((g) => g.key))),
    expandAll: () => setCollapsed(new Set()),
    allCollapsed: groups.length > 0 && groups.every((g) => collapsed.has(g.key)),
  };
}
