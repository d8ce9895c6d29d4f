// The studio's clip library, storage total and recording state.
import { useQuery } from "@tanstack/react-query";
import * as api from "../api/commands";
import { failureText } from "../api/errors";
import type { ClipMetadata, RecordingState } from "../api/types";
import { queryClient } from "./queryClient";

export const STUDIO_CLIPS_KEY = ["studio", "clips"] as const;
export const STUDIO_STORAGE_KEY = ["studio", "storage"] as const;
export const RECORDING_KEY = ["studio", "recording"] as const;

export const IDLE_RECORDING: RecordingState = {
  running: false,
  matchId: null,
  startedAt: null,
  durationS: 0,
  sizeBytes: 0,
  encoder: null,
};

const errorOf = (error: unknown) => (error == null ? null : failureText(error));
const NO_CLIPS: ClipMetadata[] = [];

export function useStudioClips() {
  const query = useQuery({
    queryKey: STUDIO_CLIPS_KEY,
    queryFn: () => api.studioListClips(),
    staleTime: Infinity,
    gcTime: Infinity,
  });
  return {
    clips: query.data ?? NO_CLIPS,
    loading: query.isPending,
    error: errorOf(query.error),
    refresh: () => query.refetch(),
  };
}

export async function refreshStudioLibrary(): Promise<void> {
  await Promise.all([
    queryClient.invalidateQueries({ queryKey: STUDIO_CLIPS_KEY }),
    queryClient.invalidateQueries({ queryKey: STUDIO_STORAGE_KEY }),
  ]);
}

export const refreshRecordingState = () => queryClient.invalidateQueries({ queryKey: RECORDING_KEY });

// Whether the last answer, anywhere in the interface, said a recording runs.
let recordingWasRunning = false;

export function resetRecordingFlagForTests(): void {
  recordingWasRunning = false;
}

// Each answer once, whoever asked: a recording that just ended brings its
// clip and the new storage total in without a reload.
async function fetchRecordingState(): Promise<RecordingState> {
  const state = await api.studioGetRecordingState();
  const ended = recordingWasRunning && !state.running;
  recordingWasRunning = state.running;
  if (ended) void refreshStudioLibrary();
  return state;
}

export function useRecordingState() {
  const query = useQuery({
    queryKey: RECORDING_KEY,
    queryFn: fetchRecordingState,
    refetchInterval: (q) => (q.state.data?.running ? 1000 : 5000),
    refetchIntervalInBackground: true,
    staleTime: 0,
  });
  return { status: query.data ?? IDLE_RECORDING, loading: query.isPending, error: errorOf(query.error) };
}

export function useStudioStorage() {
  const query = useQuery({
    queryKey: STUDIO_STORAGE_KEY,
    queryFn: () => api.studioStorageSize(),
    staleTime: Infinity,
    gcTime: Infinity,
  });
  return {
    bytes: query.data ?? 0,
    loading: query.isPending,
    error: errorOf(query.error),
    refresh: () => query.refetch(),
    purge: async (): Promise<string[]> => {
      const removed = await api.studioPurgeStorage();
      await queryClient.invalidateQueries({ queryKey: STUDIO_STORAGE_KEY });
      return removed;
    },
  };
}
