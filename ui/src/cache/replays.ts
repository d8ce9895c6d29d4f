// Replays: the local replay list, the League client's replay configuration,
// the saved perspectives and the download of one replay.
import { useQuery } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { listen } from "../api/bridge";
import * as api from "../api/commands";
import { failureText } from "../api/errors";
import type { LocalReplay, ReplayConfig, ReplayStatus, ReplayUiState } from "../api/types";
import { queryClient } from "./queryClient";
import { useRecentDownloadsStore } from "./recentDownloads";

export const LOCAL_REPLAYS_KEY = ["replays", "list"] as const;
export const REPLAY_CONFIG_KEY = ["replay", "config"] as const;
export const REPLAY_PERSPECTIVES_KEY = ["replay", "perspectives"] as const;
export const replayMetadataKey = (gameId: number | null) => ["replay", "metadata", gameId] as const;

export const REPLAY_POLL_MS = 1500;
export const REPLAY_POLL_LIMIT_MS = 90_000;

const NO_REPLAYS: LocalReplay[] = [];

export function useLocalReplays() {
  const query = useQuery({
    queryKey: LOCAL_REPLAYS_KEY,
    queryFn: () => api.listLocalReplays(),
    refetchInterval: 15_000,
    refetchIntervalInBackground: true,
    staleTime: 0,
  });
  return {
    replays: query.data ?? NO_REPLAYS,
    loading: query.isPending,
    refreshing: query.isFetching && !query.isPending,
    error: query.error == null ? null : failureText(query.error),
    refresh: () => query.refetch(),
  };
}

export function useIsReplayOnDisk(gameId: number | null): boolean {
  const { replays } = useLocalReplays();
  return gameId != null && replays.some((r) => r.gameId === gameId);
}

export const invalidateLocalReplays = () => queryClient.invalidateQueries({ queryKey: LOCAL_REPLAYS_KEY });

// While the shell is shown: every change the League client reports renews
// the replay list (the payload is not needed).
export function useReplayEvents(): void {
  useEffect(() => {
    let stop: (() => void) | null = null;
    let gone = false;
    listen("replay:metadata-changed", () => void invalidateLocalReplays()).then(
      (unlisten) => (gone ? unlisten() : (stop = unlisten)),
      (reason) => console.warn("replay events unavailable", failureText(reason)),
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, []);
}

// A failure means no usable configuration (client closed): null, never an
// error, and a null answer is asked again by the next user.
export function useReplayConfig() {
  const query = useQuery<ReplayConfig | null>({
    queryKey: REPLAY_CONFIG_KEY,
    queryFn: async () => {
      try {
        return await api.getReplayConfig();
      } catch (reason) {
        console.warn("getReplayConfig failed", failureText(reason));
        return null;
      }
    },
    staleTime: (q) => (q.state.data ? Infinity : 0),
    gcTime: Infinity,
  });
  return { config: query.data ?? null, loading: query.isPending };
}

export interface PerspectiveName {
  gameName: string;
  tagLine: string;
}
export type PerspectiveMap = ReadonlyMap<number, PerspectiveName>;

const NO_PERSPECTIVES: PerspectiveMap = new Map();

export function useReplayPerspectives() {
  const query = useQuery<PerspectiveMap>({
    queryKey: REPLAY_PERSPECTIVES_KEY,
    queryFn: async () =>
      new Map((await api.getReplayPerspectives()).map((p) => [p.gameId, { gameName: p.gameName, tagLine: p.tagLine }])),
    staleTime: Infinity,
    gcTime: Infinity,
  });
  return { perspectives: query.data ?? NO_PERSPECTIVES, loading: query.isPending };
}

export async function rememberReplayPerspective(gameId: number, gameName: string, tagLine: string): Promise<void> {
  try {
    await api.saveReplayPerspective(gameId, gameName, tagLine);
    const current = queryClient.getQueryData<PerspectiveMap>(REPLAY_PERSPECTIVES_KEY);
    const next = new Map(current ?? []);
    next.set(gameId, { gameName, tagLine });
    queryClient.setQueryData<PerspectiveMap>(REPLAY_PERSPECTIVES_KEY, next);
  } catch (reason) {
    console.error("saveReplayPerspective failed", failureText(reason));
  }
}

// --- the download of one replay ---------------------------------------------

// How often to ask the metadata again after an answer (false: not at all).
export function metadataInterval(uiState: ReplayUiState | undefined, polling: boolean): number | false {
  if (uiState === "downloaded" || uiState === "unavailable") return false;
  if (polling || uiState === "downloading") return REPLAY_POLL_MS;
  return false;
}

// A download that finished while this user watched: the first state seen
// never counts, so a replay already on disk is not "new".
export function finishedDownloading(previous: ReplayUiState | null, current: ReplayUiState): boolean {
  return previous !== null && previous !== "downloaded" && current === "downloaded";
}

export function useReplayDownload(gameId: number | null) {
  const [enabled, setEnabled] = useState(false);
  const [polling, setPolling] = useState(false);
  const [pending, setPending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const pollingRef = useRef(polling);
  pollingRef.current = polling;
  const lastState = useRef<ReplayUiState | null>(null);
  const markRecent = useRecentDownloadsStore((s) => s.markRecent);

  const query = useQuery<ReplayStatus>({
    queryKey: replayMetadataKey(gameId),
    queryFn: () => api.getReplayMetadata(gameId!),
    enabled: enabled && gameId != null,
    staleTime: 0,
    gcTime: 0,
    refetchInterval: (q) => metadataInterval(q.state.data?.uiState, pollingRef.current),
    refetchIntervalInBackground: false,
  });
  // Asks the metadata at once: enabling the query does, an enabled one is
  // asked again.
  const enabledRef = useRef(enabled);
  enabledRef.current = enabled;
  const { refetch } = query;
  const askNow = useCallback(() => {
    if (enabledRef.current) void refetch({ cancelRefetch: false });
    else setEnabled(true);
  }, [refetch]);

  useEffect(() => {
    lastState.current = null;
  }, [gameId]);

  // Every answer (dataUpdatedAt changes even when the state is the same).
  useEffect(() => {
    const uiState = query.data?.uiState;
    if (!uiState || gameId == null) return;
    if (finishedDownloading(lastState.current, uiState)) {
      markRecent(gameId);
      void invalidateLocalReplays();
    }
    lastState.current = uiState;
    if (uiState === "downloaded" || uiState === "unavailable") setPolling(false);
    setPending(false);
  }, [query.data, query.dataUpdatedAt, gameId, markRecent]);

  // The extra polling of a download stops after 90 s even when the client
  // never reports an end.
  useEffect(() => {
    if (!polling) return;
    const timer = setTimeout(() => {
      console.warn("replay poll timeout", gameId);
      setPolling(false);
    }, REPLAY_POLL_LIMIT_MS);
    return () => clearTimeout(timer);
  }, [polling, gameId]);

  const download = useCallback(async () => {
    if (gameId == null) return;
    setPending(true);
    setError(null);
    try {
      await api.downloadReplay(gameId);
    } catch (reason) {
      console.error("downloadReplay failed", failureText(reason));
      setError(failureText(reason));
      setPending(false);
      return;
    }
    setPolling(true);
    askNow();
  }, [gameId, askNow]);

  const watch = useCallback(async () => {
    if (gameId == null) return;
    try {
      await api.watchReplay(gameId);
    } catch (reason) {
      console.error("watchReplay failed", failureText(reason));
      setError(failureText(reason));
      return;
    }
    setError(null);
    askNow();
  }, [gameId, askNow]);

  return { info: query.data ?? null, error, pending, download, watch };
}
