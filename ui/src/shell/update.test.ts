import { describe, expect, it } from "vitest";
import {
  INITIAL_UPDATE,
  applyDownloadEvent,
  bannerPercent,
  runAutoUpdate,
  type DownloadEvent,
  type UpdateInfo,
  type UpdateState,
  type Updater,
} from "./update";

describe("bannerPercent", () => {
  it.each([
    [0, 0, 0],
    [500, 0, 0], // no announced size: 0 until installing
    [0, 1000, 0],
    [333, 1000, 33],
    [335, 1000, 34],
    [1000, 1000, 100],
    [1500, 1000, 100], // overshoot capped
  ])("%d of %d -> %d%%", (downloaded, length, percent) => {
    expect(bannerPercent(downloaded, length)).toBe(percent);
  });
});

describe("applyDownloadEvent", () => {
  const downloading: UpdateState = { ...INITIAL_UPDATE, phase: "downloading", version: "1.0.3" };
  it.each<[string, UpdateState, DownloadEvent, Partial<UpdateState>]>([
    ["start with a size", downloading, { event: "Started", data: { contentLength: 2048 } }, { contentLength: 2048 }],
    ["start without a size", downloading, { event: "Started", data: { contentLength: null } }, { contentLength: 0 }],
    ["a chunk", { ...downloading, downloaded: 10 }, { event: "Progress", data: { chunkLength: 5 } }, { downloaded: 15 }],
    ["the end", downloading, { event: "Finished" }, { phase: "installing" }],
    // After the download ended or failed, progress changes nothing.
    ["late chunk", { ...downloading, phase: "installing" }, { event: "Progress", data: { chunkLength: 5 } }, {}],
    ["chunk after failure", { ...downloading, phase: "error" }, { event: "Progress", data: { chunkLength: 5 } }, {}],
  ])("%s", (_, before, message, changed) => {
    expect(applyDownloadEvent(before, message)).toEqual({ ...before, ...changed });
  });
});

// A scripted updater: `check` answers `found`; the download sends `events`
// then ends as `download` says; the recorder reports each of `recording` in
// turn (then false).
function fakeUpdater(opts: {
  found: UpdateInfo | null | Error;
  events?: DownloadEvent[];
  download?: "ok" | Error;
  recording?: (boolean | Error)[];
  afterDownload?: () => void;
}) {
  const calls: string[] = [];
  const recording = [...(opts.recording ?? [])];
  let send: ((e: DownloadEvent) => void) | null = null;
  const updater: Updater = {
    async check() {
      calls.push("check");
      if (opts.found instanceof Error) throw "update feed unreachable";
      return opts.found;
    },
    async downloadAndInstall(onEvent) {
      calls.push("downloadAndInstall");
      send = onEvent;
      for (const e of opts.events ?? []) onEvent(e);
      opts.afterDownload?.();
      if (opts.download instanceof Error) throw "signature verification failed";
    },
    async isRecording() {
      calls.push("isRecording");
      const next = recording.shift() ?? false;
      if (next instanceof Error) throw "no recorder";
      return next;
    },
    async restart() {
      calls.push("restart");
    },
    async sleep(ms) {
      calls.push(`sleep ${ms}`);
    },
  };
  return { updater, calls, lateEvent: (e: DownloadEvent) => send?.(e) };
}

async function run(fake: ReturnType<typeof fakeUpdater>, isGone?: () => boolean) {
  const states: UpdateState[] = [];
  await runAutoUpdate(fake.updater, (s) => states.push(s), isGone);
  return states;
}

const phases = (states: UpdateState[]) => states.map((s) => s.phase);

describe("runAutoUpdate", () => {
  it("no update: idle, nothing downloaded, no restart", async () => {
    const fake = fakeUpdater({ found: null });
    expect(phases(await run(fake))).toEqual(["idle"]);
    expect(fake.calls).toEqual(["check"]);
  });

  it("an update with a size: counts the chunks, installs, restarts", async () => {
    const fake = fakeUpdater({
      found: { version: "1.0.3", notes: "Corrections" },
      events: [
        { event: "Started", data: { contentLength: 100 } },
        { event: "Progress", data: { chunkLength: 40 } },
        { event: "Progress", data: { chunkLength: 60 } },
        { event: "Finished" },
      ],
    });
    const states = await run(fake);
    expect(phases(states)).toEqual(["downloading", "downloading", "downloading", "downloading", "installing", "ready"]);
    expect(states[0]).toEqual({ ...INITIAL_UPDATE, phase: "downloading", version: "1.0.3", notes: "Corrections" });
    expect(states.map((s) => bannerPercent(s.downloaded, s.contentLength)).slice(1, 4)).toEqual([0, 40, 100]);
    expect(states.at(-1)).toMatchObject({ version: "1.0.3", downloaded: 100, contentLength: 100, error: null });
    expect(fake.calls).toEqual(["check", "downloadAndInstall", "isRecording", "restart"]);
  });

  it("an update without a size stays at 0 % until installing", async () => {
    const fake = fakeUpdater({
      found: { version: "1.0.3" },
      events: [{ event: "Started", data: {} }, { event: "Progress", data: { chunkLength: 4096 } }],
    });
    const states = await run(fake);
    expect(states[0].notes).toBeNull();
    expect(states.filter((s) => s.phase === "downloading").map((s) => bannerPercent(s.downloaded, s.contentLength)))
      .toEqual([0, 0, 0]);
    // The step returning ends the download even without its end event.
    expect(phases(states).slice(-2)).toEqual(["installing", "ready"]);
  });

  it.each([
    ["the check", fakeUpdater({ found: new Error() }), ["error"], "update feed unreachable"],
    [
      "the download",
      fakeUpdater({ found: { version: "1.0.3" }, events: [{ event: "Started" }], download: new Error() }),
      ["downloading", "error"],
      "signature verification failed",
    ],
  ])("a failure of %s ends in error, with no restart", async (_, fake, expected, text) => {
    const states = await run(fake);
    expect(phases(states).filter((p, i, all) => all.indexOf(p) === i)).toEqual(expected);
    expect(states.at(-1)?.error).toBe(text);
    expect(fake.calls).not.toContain("restart");
  });

  it("progress after the download failed is ignored", async () => {
    const fake = fakeUpdater({ found: { version: "1.0.3" }, download: new Error() });
    const states = await run(fake);
    fake.lateEvent({ event: "Progress", data: { chunkLength: 10 } });
    fake.lateEvent({ event: "Finished" });
    expect(phases(states)).toEqual(["downloading", "error"]);
  });

  it("defers the restart while a recording runs, a recorder that cannot answer counting as recording", async () => {
    const fake = fakeUpdater({ found: { version: "1.0.3" }, recording: [true, new Error(), true, false] });
    const states = await run(fake);
    expect(phases(states)).toEqual(["downloading", "installing", "ready"]);
    expect(fake.calls).toEqual([
      "check", "downloadAndInstall",
      "isRecording", "sleep 5000", "isRecording", "sleep 5000", "isRecording", "sleep 5000", "isRecording",
      "restart",
    ]);
  });

  const failures = (n: number) => Array.from({ length: n }, () => new Error());
  it.each([
    // 60 s of failed reads, then the restart goes ahead.
    ["always unreadable", failures(20), 13],
    ["unreadable for 55 s, then idle", [...failures(12), false], 13],
    // A read that says recording starts the wait again.
    ["unreadable, recording, unreadable", [...failures(12), true, ...failures(20)], 26],
  ])("a recorder %s: the restart goes ahead", async (_, recording, reads) => {
    const fake = fakeUpdater({ found: { version: "1.0.3" }, recording });
    const states = await run(fake);
    expect(phases(states)).toEqual(["downloading", "installing", "ready"]);
    expect(fake.calls.filter((c) => c === "isRecording")).toHaveLength(reads);
    expect(fake.calls.filter((c) => c === "sleep 5000")).toHaveLength(reads - 1);
    expect(fake.calls.at(-1)).toBe("restart");
  });

  it("once the shell is gone, sets nothing and never restarts", async () => {
    let gone = false;
    const fake = fakeUpdater({
      found: { version: "1.0.3" },
      events: [{ event: "Started", data: { contentLength: 10 } }],
      afterDownload: () => (gone = true),
    });
    const states = await run(fake, () => gone);
    fake.lateEvent({ event: "Progress", data: { chunkLength: 10 } });
    expect(phases(states)).toEqual(["downloading", "downloading"]);
    expect(fake.calls).not.toContain("restart");
  });
});
