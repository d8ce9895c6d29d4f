// The ranked solo/duo history of one player: page by page (50 at a time,
// each next page before the last game of the one before), or one UTC day.
import { useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import * as api from "../../api/commands";
import { failureText } from "../../api/errors";
import type { MatchHistoryEntry } from "../../api/types";
import { seasonKey } from "../../cache/profile";
import {
  DAY_LIMIT,
  PAGE_SIZE,
  QUEUE_SOLO_DUO,
  groupMatchesByDay,
  summarizeMatches,
  utcDayRange,
  type DayGroup,
  type MatchSummary,
} from "./model";

const LIST_FRESH_MS = 60_000;
const NO_ITEMS: MatchHistoryEntry[] = [];

export interface MatchListArgs {
  puuid: string | null | undefined;
  seasonCode: string | null | undefined;
  filterDay: string | null | undefined;
  groupByDay?: boolean;
  position?: string | null;
  championId?: number | null;
}

export interface MatchListState {
  items: MatchHistoryEntry[];
  loading: boolean;
  queryError: string | null;
  hasMore: boolean;
  loadingMore: boolean;
  handleLoadMore: () => void;
  dayGroups: DayGroup[];
  summary: MatchSummary | null;
}

// A next page exists only after a full one.
export const nextPageBefore = (page: MatchHistoryEntry[]): number | undefined =>
  page.length === PAGE_SIZE ? page[page.length - 1].gameCreation : undefined;

export function useMatchList({
  puuid,
  seasonCode,
  filterDay,
  groupByDay = true,
  position = null,
  championId = null,
}: MatchListArgs): MatchListState {
  const season = seasonKey(seasonCode);
  const day = filterDay ? utcDayRange(filterDay) : null;
  const base = [puuid, season, QUEUE_SOLO_DUO, position ?? null, championId ?? null] as const;

  const paged = useInfiniteQuery({
    queryKey: ["match", "history", "page", ...base],
    queryFn: ({ pageParam }) =>
      api.getMatchHistory(puuid!, season, PAGE_SIZE, pageParam, null, null, QUEUE_SOLO_DUO, position, championId),
    initialPageParam: null as number | null,
    getNextPageParam: (last) => nextPageBefore(last),
    enabled: !!puuid && !filterDay,
    staleTime: LIST_FRESH_MS,
  });

  const daily = useQuery({
    queryKey: ["match", "history", "day", ...base, filterDay ?? null],
    queryFn: () =>
      api.getMatchHistory(puuid!, season, DAY_LIMIT, null, day!.fromMs, day!.toMs, QUEUE_SOLO_DUO, position, championId),
    enabled: !!puuid && !!day,
    staleTime: LIST_FRESH_MS,
  });

  const pages = paged.data?.pages;
  const items = useMemo(
    () => (filterDay ? (daily.data ?? NO_ITEMS) : (pages?.flat() ?? NO_ITEMS)),
    [filterDay, daily.data, pages],
  );
  const dayGroups = useMemo(() => (groupByDay ? groupMatchesByDay(items) : []), [groupByDay, items]);
  const summary = useMemo(() => summarizeMatches(items), [items]);

  const active = filterDay ? daily : paged;
  const hasMore = !filterDay && paged.hasNextPage;
  const loadingMore = paged.isFetchingNextPage;
  const { fetchNextPage } = paged;
  const handleLoadMore = () => {
    if (loadingMore || !hasMore) return;
    void fetchNextPage();
  };

  return {
    items,
    loading: active.isPending && !!puuid,
    queryError: active.error == null ? null : failureText(active.error),
    hasMore,
    loadingMore,
    handleLoadMore,
    dayGroups,
    summary,
  };
}

// The latest ranked solo/duo games of a player (the home screen's list).
export function useRecentMatches(puuid: string | null | undefined, seasonCode: string | null | undefined, limit: number) {
  const season = seasonKey(seasonCode);
  const query = useQuery({
    queryKey: ["match", "history", "recent", puuid, season, limit],
    queryFn: () => api.getMatchHistory(puuid!, season, limit, null, null, null, QUEUE_SOLO_DUO),
    enabled: !!puuid,
    staleTime: LIST_FRESH_MS,
  });
  return {
    matches: query.data ?? NO_ITEMS,
    loading: query.isPending && !!puuid,
    error: query.error == null ? null : failureText(query.error),
  };
}
