// @vitest-environment jsdom
import { focusManager, notifyManager, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, render, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CurrentSummonerInfo, RecordingState, ReplayStatus } from "../api/types";
import { installFakeShell, type FakeShell } from "../test/fakeShell";
import { QUERY_DEFAULTS, queryClient } from "./queryClient";
import { useRecentDownloadsStore } from "./recentDownloads";
import { useLocalReplays, useReplayDownload } from "./replays";
import { resetRecordingFlagForTests, useRecordingState } from "./studio";
import { INITIAL_SUMMONER_MEMORY, onCachedAnswer, onLiveAnswer, shownSummoner, useCurrentSummoner } from "./summoner";

const wrapper = ({ children }: { children: ReactNode }) => (
  <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>
);

// Lets the answers of the fake shell and the cache's reactions run.
const flush = () => act(() => vi.advanceTimersByTimeAsync(0));
// In steps, each in its own act(), so that every answer is handled as it
// would be between two frames.
async function advance(ms: number) {
  for (let left = ms; left > 0; left -= 500) {
    await act(() => vi.advanceTimersByTimeAsync(Math.min(500, left)));
  }
  await flush();
}

let shell: FakeShell;

// The cache tells React of a change on a zero timeout; under fake timers
// that would lag one step behind the answers.
notifyManager.setScheduler(queueMicrotask);

beforeEach(() => {
  vi.useFakeTimers();
  shell = installFakeShell();
  resetRecordingFlagForTests();
  useRecentDownloadsStore.setState({ recentIds: new Set() });
});

afterEach(() => {
  cleanup();
  queryClient.clear();
  focusManager.setFocused(undefined);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const summoner = (puuid: string): CurrentSummonerInfo => ({
  puuid, gameName: `G-${puuid}`, tagLine: "EUW", summonerLevel: 30, profileIconId: 1,
});

describe("queryClient", () => {
  it("has the interface's defaults", () => {
    expect(QUERY_DEFAULTS).toEqual({
      queries: {
        refetchOnWindowFocus: false, refetchOnReconnect: false, retry: 1, retryDelay: 1000,
        staleTime: 30_000, gcTime: 300_000, networkMode: "always",
      },
      mutations: { retry: false, networkMode: "always" },
    });
    expect(queryClient.getDefaultOptions()).toEqual(QUERY_DEFAULTS);
  });

  it("retries a failed query once, 1 s later", async () => {
    shell.on("list_local_replays", () => {
      throw "infrastructure failure: client LoL non détecté";
    });
    const { result } = renderHook(() => useLocalReplays(), { wrapper });
    await flush();
    expect(shell.count("list_local_replays")).toBe(1);
    await advance(999);
    expect(shell.count("list_local_replays")).toBe(1);
    await advance(1);
    expect(shell.count("list_local_replays")).toBe(2);
    expect(result.current.error).toBe("infrastructure failure: client LoL non détecté");
    expect(result.current.replays).toEqual([]);
  });
});

describe("polls", () => {
  it("keeps summoner (5 s), replays (15 s) and recording (5 s, 1 s while running) going in the background", async () => {
    let running = false;
    shell.on("load_cached_summoner", () => null);
    shell.on("get_current_summoner", () => null);
    shell.on("list_local_replays", () => []);
    shell.on("studio_get_recording_state", (): RecordingState => ({
      running, matchId: running ? "M" : null, startedAt: null, durationS: 0, sizeBytes: 0, encoder: null,
    }));
    shell.on("studio_list_clips", () => []);
    shell.on("studio_storage_size", () => 0);
    function Sidebar() {
      useCurrentSummoner();
      useLocalReplays();
      useRecordingState();
      return null;
    }
    render(<Sidebar />, { wrapper });
    await flush();
    focusManager.setFocused(false); // the window is minimised
    await advance(15_000);
    expect(shell.count("get_current_summoner")).toBe(4);
    expect(shell.count("load_cached_summoner")).toBe(1);
    expect(shell.count("list_local_replays")).toBe(2);
    expect(shell.count("studio_get_recording_state")).toBe(4);

    running = true;
    await advance(5_000); // the answer that says running
    const before = shell.count("studio_get_recording_state");
    await advance(3_000);
    expect(shell.count("studio_get_recording_state")).toBe(before + 3);
  });

  it("refreshes the clip list and the storage total once when a recording ends", async () => {
    const states = [true, true, false, false];
    shell.on("studio_get_recording_state", () => ({
      running: states.shift() ?? false, matchId: null, startedAt: null, durationS: 0, sizeBytes: 0, encoder: null,
    }));
    shell.on("studio_list_clips", () => []);
    shell.on("studio_storage_size", () => 0);
    queryClient.setQueryData(["studio", "clips"], []);
    queryClient.setQueryData(["studio", "storage"], 0);
    const { result } = renderHook(() => useRecordingState(), { wrapper });
    await flush();
    expect(result.current.status.running).toBe(true);
    await advance(1000);
    expect(queryClient.getQueryState(["studio", "clips"])?.isInvalidated).toBe(false);
    await advance(1000); // running -> stopped
    expect(queryClient.getQueryState(["studio", "clips"])?.isInvalidated).toBe(true);
    expect(queryClient.getQueryState(["studio", "storage"])?.isInvalidated).toBe(true);
    queryClient.setQueryData(["studio", "clips"], []);
    await advance(5000); // stopped -> stopped: nothing more
    expect(queryClient.getQueryState(["studio", "clips"])?.isInvalidated).toBe(false);
  });

  it("shows the idle state while loading", () => {
    shell.on("studio_get_recording_state", () => new Promise(() => {}));
    const { result } = renderHook(() => useRecordingState(), { wrapper });
    expect(result.current.status).toEqual({
      running: false, matchId: null, startedAt: null, durationS: 0, sizeBytes: 0, encoder: null,
    });
    expect(result.current.loading).toBe(true);
  });
});

describe("current summoner", () => {
  it("steps through cached and live answers", () => {
    const a = summoner("a");
    const b = summoner("b");
    let m = onCachedAnswer(INITIAL_SUMMONER_MEMORY, a);
    expect(m.savedPuuid).toBe("a");
    let step = onLiveAnswer(m, a); // same puuid: not saved again
    expect(step.save).toBeNull();
    m = step.memory;
    step = onLiveAnswer(m, null); // client closed: nothing changes
    expect(step.memory).toBe(m);
    expect(shownSummoner(null, m, a)).toBe(a);
    step = onLiveAnswer(m, b); // account switch: saved once
    expect(step.save).toBe(b);
    expect(onLiveAnswer(step.memory, b).save).toBeNull();
    // A live answer that came first is not overridden by the cached one.
    expect(onCachedAnswer(step.memory, a).savedPuuid).toBe("b");
    expect(shownSummoner(null, INITIAL_SUMMONER_MEMORY, null)).toBeNull();
  });

  it("keeps the last live summoner when the client closes, and saves a switch once", async () => {
    let live: CurrentSummonerInfo | null = summoner("a");
    shell.on("load_cached_summoner", () => summoner("a"));
    shell.on("get_current_summoner", () => live);
    shell.on("save_cached_summoner", () => null);
    const { result } = renderHook(() => useCurrentSummoner(), { wrapper });
    expect(result.current.loading).toBe(true);
    await flush();
    expect(result.current).toEqual({ summoner: summoner("a"), isLive: true, loading: false });
    expect(shell.count("save_cached_summoner")).toBe(0);

    live = summoner("b");
    await advance(5000);
    await advance(5000);
    expect(shell.calls.filter((c) => c.cmd === "save_cached_summoner").map((c) => c.args)).toEqual([
      { summoner: summoner("b") },
    ]);

    live = null;
    await advance(5000);
    expect(result.current.summoner).toEqual(summoner("b"));
    expect(result.current.isLive).toBe(false);
  });

  it("shows the cached summoner after a start with the client closed", async () => {
    shell.on("load_cached_summoner", () => summoner("c"));
    shell.on("get_current_summoner", () => null);
    const { result } = renderHook(() => useCurrentSummoner(), { wrapper });
    await flush();
    expect(result.current).toEqual({ summoner: summoner("c"), isLive: false, loading: false });
  });
});

describe("replay download", () => {
  const status = (uiState: ReplayStatus["uiState"], downloadProgress = 0): ReplayStatus => ({
    gameId: 42, uiState, downloadProgress,
  });

  function setup(states: ReplayStatus["uiState"][]) {
    const answers = [...states];
    shell.on("download_replay", () => null);
    shell.on("watch_replay", () => null);
    shell.on("list_local_replays", () => []);
    shell.on("get_replay_metadata", () => status(answers.length > 1 ? answers.shift()! : answers[0]));
    return renderHook(() => useReplayDownload(42), { wrapper });
  }

  it("asks nothing until asked to download, then polls every 1.5 s to the end", async () => {
    const { result } = setup(["available", "downloading", "downloading", "downloaded"]);
    await flush();
    expect(shell.count("get_replay_metadata")).toBe(0);
    queryClient.setQueryData(["replays", "list"], []);

    let accept = (_: null) => {};
    shell.on("download_replay", () => new Promise<null>((resolve) => (accept = resolve)));
    let done: Promise<void> = Promise.resolve();
    act(() => {
      done = result.current.download();
    });
    expect(result.current.pending).toBe(true);
    accept(null);
    await act(() => done);
    await flush();
    expect(result.current.pending).toBe(false);
    expect(result.current.info?.uiState).toBe("available");
    await advance(1500);
    expect(result.current.info?.uiState).toBe("downloading");
    await advance(3000);
    expect(result.current.info?.uiState).toBe("downloaded");
    // downloading -> downloaded: marked recent, the replay list renewed.
    expect(useRecentDownloadsStore.getState().recentIds).toEqual(new Set([42]));
    expect(queryClient.getQueryState(["replays", "list"])?.isInvalidated).toBe(true);
    const asked = shell.count("get_replay_metadata");
    await advance(10_000);
    expect(shell.count("get_replay_metadata")).toBe(asked);
  });

  it("does not count a first answer that is already downloaded", async () => {
    const { result } = setup(["downloaded"]);
    await act(() => result.current.watch());
    await flush();
    expect(result.current.info?.uiState).toBe("downloaded");
    expect(useRecentDownloadsStore.getState().recentIds.size).toBe(0);
  });

  it("stops the extra polling after 90 s with a warning", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { result } = setup(["available"]);
    await act(() => result.current.download());
    await advance(89_999);
    expect(shell.count("get_replay_metadata")).toBe(1 + 59); // at once, then every 1.5 s
    await advance(1);
    expect(warn).toHaveBeenCalledWith("replay poll timeout", 42);
    const asked = shell.count("get_replay_metadata");
    await advance(15_000);
    expect(shell.count("get_replay_metadata")).toBe(asked);
    expect(result.current.info?.uiState).toBe("available");
  });

  it("keeps polling past 90 s while the client says downloading", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { result } = setup(["downloading"]);
    await act(() => result.current.download());
    await advance(90_000);
    const asked = shell.count("get_replay_metadata");
    await advance(3000);
    expect(shell.count("get_replay_metadata")).toBe(asked + 2);
  });

  it("pauses its polling while the window is hidden", async () => {
    const { result } = setup(["downloading"]);
    await act(() => result.current.download());
    await flush();
    focusManager.setFocused(false);
    const asked = shell.count("get_replay_metadata");
    await advance(6000);
    expect(shell.count("get_replay_metadata")).toBe(asked);
  });

  it("reports a failed download and stays idle", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    shell.on("download_replay", () => {
      throw "infrastructure failure: client LoL non détecté";
    });
    const { result } = renderHook(() => useReplayDownload(42), { wrapper });
    await act(() => result.current.download());
    expect(result.current).toMatchObject({ pending: false, error: "infrastructure failure: client LoL non détecté", info: null });
    expect(error.mock.calls[0][0]).toBe("downloadReplay failed");
    await advance(5000);
    expect(shell.count("get_replay_metadata")).toBe(0);
  });
});
