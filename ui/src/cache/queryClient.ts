// The one request cache of the main window. Defaults for every query unless
// a hook says otherwise: no refetch on focus or reconnection, one retry 1 s
// after a failure, fresh for 30 s, dropped 5 minutes after its last user.
// Mutations are never retried. Queries run whatever the browser thinks of
// the network: most of them are native commands, not web requests.
import { QueryClient, type DefaultOptions } from "@tanstack/react-query";

export const QUERY_DEFAULTS: DefaultOptions = {
  queries: {
    refetchOnWindowFocus: false,
    refetchOnReconnect: false,
    retry: 1,
    retryDelay: 1000,
    staleTime: 30_000,
    gcTime: 5 * 60_000,
    networkMode: "always",
  },
  mutations: { retry: false, networkMode: "always" },
};

export function createQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: QUERY_DEFAULTS });
}

export const queryClient = createQueryClient();
