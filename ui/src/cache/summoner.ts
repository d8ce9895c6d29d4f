// The player logged into the League client, with the last one seen kept
// while the client is closed.
//
// Each user of useCurrentSummoner remembers the last live answer of this run
// and the puuid it last saw saved. `summoner` is the live answer, else the
// last live one, else the cached one (saved by an earlier run), else null.
// A live summoner whose puuid differs from the saved one is saved, once.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useRef } from "react";
import * as api from "../api/commands";
import type { CurrentSummonerInfo } from "../api/types";

export interface SummonerMemory {
  lastLive: CurrentSummonerInfo | null;
  savedPuuid: string | null;
}

export const INITIAL_SUMMONER_MEMORY: SummonerMemory = { lastLive: null, savedPuuid: null };

// The cached answer arrived: it tells which puuid is already saved, unless
// a live answer came first.
export function onCachedAnswer(memory: SummonerMemory, cached: CurrentSummonerInfo | null): SummonerMemory {
  if (memory.savedPuuid !== null || !cached) return memory;
  return { ...memory, savedPuuid: cached.puuid };
}

// The live answer changed: remembers it and says what to save, if anything.
export function onLiveAnswer(
  memory: SummonerMemory,
  live: CurrentSummonerInfo | null,
): { memory: SummonerMemory; save: CurrentSummonerInfo | null } {
  if (!live) return { memory, save: null };
  if (live.puuid === memory.savedPuuid) return { memory: { ...memory, lastLive: live }, save: null };
  return { memory: { lastLive: live, savedPuuid: live.puuid }, save: live };
}

export function shownSummoner(
  live: CurrentSummonerInfo | null | undefined,
  memory: SummonerMemory,
  cached: CurrentSummonerInfo | null | undefined,
): CurrentSummonerInfo | null {
  return live ?? memory.lastLive ?? cached ?? null;
}

export function useCurrentSummoner() {
  const cached = useQuery({
    queryKey: ["summoner", "cached"],
    queryFn: () => api.loadCachedSummoner(),
    staleTime: Infinity,
    gcTime: Infinity,
  });
  const live = useQuery({
    queryKey: ["summoner", "live"],
    queryFn: () => api.getCurrentSummoner(),
    refetchInterval: 5000,
    refetchIntervalInBackground: true,
    staleTime: 0,
    gcTime: Infinity,
  });
  const memory = useRef<SummonerMemory>(INITIAL_SUMMONER_MEMORY);

  useEffect(() => {
    if (cached.data === undefined) return;
    memory.current = onCachedAnswer(memory.current, cached.data);
  }, [cached.data]);

  useEffect(() => {
    if (live.data === undefined) return;
    const step = onLiveAnswer(memory.current, live.data);
    memory.current = step.memory;
    // A failed save changes nothing on screen; the next switch saves again.
    if (step.save) api.saveCachedSummoner(step.save).catch(() => {});
  }, [live.data]);

  return {
    summoner: shownSummoner(live.data, memory.current, cached.data),
    isLive: live.data != null,
    loading: cached.isPending && live.isPending,
  };
}
