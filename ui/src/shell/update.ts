// The automatic update at start: check the feed, download and install the
// signed package without asking, then restart. The shell's updater does the
// work; this module keeps the banner's state.
//
// A capture must never be cut short by the restart: while the recorder says
// a recording runs, the restart waits (the banner stays on "installing").
// A recorder that cannot be read is waited for a bounded time only: the
// native restart stops and keeps a running capture itself, so an update is
// never held back for the whole run by a state that cannot be had.
// Failures are silent: the banner goes and nothing is retried until the
// next start.
import { Channel, invoke } from "../api/bridge";
import { studioGetRecordingState } from "../api/commands";
import { failureText } from "../api/errors";

export type UpdatePhase = "checking" | "idle" | "downloading" | "installing" | "ready" | "error";

export interface UpdateState {
  phase: UpdatePhase;
  version: string | null;
  notes: string | null;
  downloaded: number;
  contentLength: number;
  error: string | null;
}

export const INITIAL_UPDATE: UpdateState = {
  phase: "checking",
  version: null,
  notes: null,
  downloaded: 0,
  contentLength: 0,
  error: null,
};

export interface UpdateInfo {
  version: string;
  notes?: string | null;
}

// The messages of the download's progress channel.
export type DownloadEvent =
  | { event: "Started"; data?: { contentLength?: number | null } }
  | { event: "Progress"; data?: { chunkLength?: number } }
  | { event: "Finished" };

export interface Updater {
  check(): Promise<UpdateInfo | null>;
  downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void>;
  isRecording(): Promise<boolean>;
  restart(): Promise<void>;
  sleep(ms: number): Promise<void>;
}

export const RECORDING_RECHECK_MS = 5000;
// How long reads of the recording state may keep failing before the restart
// goes ahead anyway.
export const UNREADABLE_RECORDER_WAIT_MS = 60_000;

export const bannerShown = (phase: UpdatePhase) =>
  phase === "downloading" || phase === "installing" || phase === "ready";

// Whole percent of the announced size, 0 while none is announced, never
// above 100.
export function bannerPercent(downloaded: number, contentLength: number): number {
  if (!(contentLength > 0)) return 0;
  return Math.min(100, Math.round((downloaded * 100) / contentLength));
}

const size = (value: unknown) => (typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0);

// One progress message. Only a running download moves: a message that comes
// after the download ended (or failed) changes nothing.
export function applyDownloadEvent(state: UpdateState, message: DownloadEvent): UpdateState {
  if (state.phase !== "downloading") return state;
  switch (message.event) {
    case "Started":
      return { ...state, contentLength: size(message.data?.contentLength) };
    case "Progress":
      return { ...state, downloaded: state.downloaded + size(message.data?.chunkLength) };
    case "Finished":
      return { ...state, phase: "installing" };
    default:
      return state;
  }
}

// Runs the whole update once. `set` receives every new state; after
// `isGone()` turns true nothing more is set and no restart is asked for.
export async function runAutoUpdate(
  updater: Updater,
  set: (state: UpdateState) => void,
  isGone: () => boolean = () => false,
): Promise<void> {
  let state = INITIAL_UPDATE;
  const update = (next: UpdateState) => {
    if (isGone() || next === state) return;
    state = next;
    set(state);
  };
  try {
    const found = await updater.check();
    if (!found) {
      update({ ...state, phase: "idle" });
      return;
    }
    update({
      phase: "downloading",
      version: found.version,
      notes: found.notes ?? null,
      downloaded: 0,
      contentLength: 0,
      error: null,
    });
    await updater.downloadAndInstall((message) => update(applyDownloadEvent(state, message)));
    if (isGone()) return;
    if (state.phase !== "installing") update({ ...state, phase: "installing" });
    let unreadableFor = 0;
    for (;;) {
      const running = await recordingRuns(updater);
      if (running === false) break;
      if (running === "unknown") {
        if (unreadableFor >= UNREADABLE_RECORDER_WAIT_MS) break;
      } else unreadableFor = 0;
      if (isGone()) return;
      await updater.sleep(RECORDING_RECHECK_MS);
      if (running === "unknown") unreadableFor += RECORDING_RECHECK_MS;
    }
    if (isGone()) return;
    update({ ...state, phase: "ready" });
    await updater.restart();
  } catch (reason) {
    update({ ...state, phase: "error", error: failureText(reason) });
  }
}

// "unknown" when the recorder cannot be asked: that counts as recording for
// a while, as a later restart (the update is installed and runs from the
// next start) is better than a cut capture.
async function recordingRuns(updater: Updater): Promise<boolean | "unknown"> {
  try {
    return await updater.isRecording();
  } catch {
    return "unknown";
  }
}

// The shell's updater and process facilities.
export const shellUpdater: Updater = {
  check: () => invoke<UpdateInfo | null>("plugin:updater|check", {}),
  async downloadAndInstall(onEvent) {
    const channel = new Channel<DownloadEvent>(onEvent);
    try {
      await invoke<null>("plugin:updater|download_and_install", { onEvent: channel.id });
    } finally {
      channel.close();
    }
  },
  isRecording: async () => (await studioGetRecordingState()).running,
  restart: async () => {
    await invoke<null>("plugin:process|restart", {});
  },
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};
