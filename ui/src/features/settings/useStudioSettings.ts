// The recording settings, the encoder detection and the monitor list.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import * as api from "../../api/commands";
import { failureText } from "../../api/errors";
import type { EncoderCapabilities, MonitorEntry, StudioSettings } from "../../api/types";

export const STUDIO_SETTINGS_KEY = ["studio", "settings"] as const;
export const STUDIO_CAPABILITIES_KEY = ["studio", "capabilities"] as const;
export const STUDIO_MONITORS_KEY = ["studio", "monitors"] as const;

const errorOf = (error: unknown) => (error == null ? null : failureText(error));
const NO_MONITORS: MonitorEntry[] = [];

export function useStudioSettings() {
  const queryClient = useQueryClient();
  const settings = useQuery<StudioSettings>({
    queryKey: STUDIO_SETTINGS_KEY,
    queryFn: () => api.studioGetSettings(),
    staleTime: Infinity,
  });
  const capabilities = useQuery<EncoderCapabilities>({
    queryKey: STUDIO_CAPABILITIES_KEY,
    queryFn: () => api.studioGetCapabilities(),
    staleTime: Infinity,
    // The detection runs ffmpeg once per encoder and takes seconds: a failure
    // is shown with its own retry button rather than run again unasked.
    retry: false,
  });
  const save = useMutation({
    mutationFn: async (next: StudioSettings) => {
      await api.studioSetSettings(next);
      return next;
    },
    onSuccess: (saved) => queryClient.setQueryData(STUDIO_SETTINGS_KEY, saved),
  });
  return {
    settings: settings.data ?? null,
    capabilities: capabilities.data ?? null,
    loading: settings.isPending && settings.fetchStatus !== "idle",
    error: errorOf(settings.error),
    capabilitiesError: errorOf(capabilities.error),
    detecting: capabilities.isFetching,
    save: (next: StudioSettings) => save.mutateAsync(next),
    refreshCapabilities: () => capabilities.refetch(),
  };
}

export function useMonitors(): MonitorEntry[] {
  const query = useQuery<MonitorEntry[]>({
    queryKey: STUDIO_MONITORS_KEY,
    queryFn: () => api.studioListMonitors(),
    staleTime: Infinity,
  });
  return query.data ?? NO_MONITORS;
}
