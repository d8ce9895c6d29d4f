// Game ids whose replay download finished during this run (not kept across
// restarts). The download hook marks them, the replay library marks them
// seen, the sidebar shows a dot while any is left.
import { create } from "zustand";

interface RecentDownloadsState {
  recentIds: ReadonlySet<number>;
  markRecent: (gameId: number) => void;
  markSeen: (gameId: number) => void;
}

export const useRecentDownloadsStore = create<RecentDownloadsState>((set) => ({
  recentIds: new Set<number>(),
  markRecent: (gameId) =>
    set((s) => (s.recentIds.has(gameId) ? s : { recentIds: new Set(s.recentIds).add(gameId) })),
  markSeen: (gameId) =>
    set((s) => {
      if (!s.recentIds.has(gameId)) return s;
      const next = new Set(s.recentIds);
      next.delete(gameId);
      return { recentIds: next };
    }),
}));

export const RecentDownloadsStore = useRecentDownloadsStore;
