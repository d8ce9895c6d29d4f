import { describe, expect, it } from "vitest";
import type { ClipEvent } from "../../api/types";
import {
  ALL_KINDS,
  canZoomIn,
  canZoomOut,
  centreOn,
  followFocus,
  formatRulerLabel,
  groupEventsByTrack,
  markIn,
  markOut,
  navigationEnabled,
  nextTarget,
  previousTarget,
  rangeFileName,
  rangeShade,
  rulerTicks,
  toggleTrack,
  CLIP_TRACKS,
  visibleEvents,
  zoomAround,
  type Marks,
  type ViewWindow,
} from "./model";

const ev = (kind: ClipEvent["kind"], at: number): ClipEvent => ({ kind, tag: kind, label: kind, videoOffsetS: at, clipFile: "", stolen: false });

describe("zoom", () => {
  it("zooms a 45 s clip to 36 s, then to the 30 s floor, and no further", () => {
    const once = zoomAround(null, 45, 22.5, 1 / 1.25)!;
    expect(once.endS - once.startS).toBeCloseTo(36);
    expect(once.startS).toBeCloseTo(4.5);
    const twice = zoomAround(once, 45, 22.5, 1 / 1.25)!;
    expect(twice.endS - twice.startS).toBeCloseTo(30);
    expect(canZoomIn(twice, 45)).toBe(false);
    expect(zoomAround(twice, 45, 22.5, 1 / 1.25)).toBeUndefined();
  });

  it("keeps the time under the pointer in place and clamps at the edges", () => {
    expect(zoomAround(null, 600, 150, 0.5)).toEqual({ startS: 75, endS: 375 });
    expect(zoomAround(null, 600, 0, 0.5)).toEqual({ startS: 0, endS: 300 });
    expect(zoomAround({ startS: 500, endS: 600 }, 600, 600, 0.5)).toEqual({ startS: 550, endS: 600 });
  });

  it("returns to the full clip when zooming out reaches it", () => {
    expect(zoomAround({ startS: 10, endS: 50 }, 60, 30, 1.25)).toEqual({ startS: 5, endS: 55 });
    expect(zoomAround({ startS: 5, endS: 55 }, 60, 30, 1.25)).toBeNull();
    expect(canZoomOut(null, 60)).toBe(false);
  });

  it("does nothing for a clip of 0 s", () => {
    expect(zoomAround(null, 0, 0, 0.8)).toBeUndefined();
    expect([canZoomIn(null, 0), canZoomOut(null, 0)]).toEqual([false, false]);
    expect(rulerTicks(0, 0).ticks).toEqual([0]);
  });

  it("centres a zoomed view and leaves the full view alone", () => {
    const w: ViewWindow = { startS: 0, endS: 100 };
    expect(centreOn(w, 600, 300)).toEqual({ startS: 250, endS: 350 });
    expect(centreOn(w, 600, 590)).toEqual({ startS: 500, endS: 600 });
    expect(centreOn(null, 600, 300)).toBeNull();
  });
});

describe("ruler", () => {
  it.each([
    [0, 1200, ["0m", "5m", "10m", "15m", "20m"]],
    [0, 90, ["0s", "15s", "30s", "45s", "1m00", "1m15", "1m30"]],
    [20, 50, ["20s", "25s", "30s", "35s", "40s", "45s", "50s"]],
  ])("a view of %d..%d s reads %j", (start, end, labels) => {
    const { step, ticks } = rulerTicks(start, end);
    expect(ticks.map((t) => formatRulerLabel(t, step))).toEqual(labels);
  });
});

describe("marks and file names", () => {
  const none: Marks = { inS: null, outS: null };
  it.each([
    ["in 70 then out 65 clears in", markOut(markIn(none, 70), 65), { inS: null, outS: 65 }],
    ["out 130 then in 130 clears out", markIn(markOut(none, 130), 130), { inS: 130, outS: null }],
    ["in 10 then out 20 keeps both", markOut(markIn(none, 10), 20), { inS: 10, outS: 20 }],
  ])("%s", (_, marks, expected) => expect(marks).toEqual(expected));

  it.each([
    [61.4, 125.6, "M_range_1m01s-2m06s.mp4"],
    [119.6, 179.5, "M_range_2m00s-3m00s.mp4"],
    [0, 59.4, "M_range_0m00s-0m59s.mp4"],
  ])("a range %d..%d suggests %s", (a, b, name) => expect(rangeFileName("M", a, b)).toBe(name));

  // The view shows 100..200 s.
  it.each([
    ["inside", 120, 150, { left: 20, width: 30, inEdge: true, outEdge: true }],
    ["starting before the view", 50, 150, { left: 0, width: 50, inEdge: false, outEdge: true }],
    ["ending after the view", 150, 250, { left: 50, width: 50, inEdge: true, outEdge: false }],
    ["across the whole view", 50, 250, { left: 0, width: 100, inEdge: false, outEdge: false }],
    ["on the view's edges", 100, 200, { left: 0, width: 100, inEdge: true, outEdge: true }],
    ["before the view", 10, 90, null],
    ["without an out point", 120, null, null],
  ])("a range %s: its shade and edge lines", (_, inS, outS, shade) => {
    expect(rangeShade({ inS, outS }, 100, 100)).toEqual(shade);
  });
});

describe("focus and moments", () => {
  const events = [ev("kill", 10), ev("death", 40), ev("kill", 60), ev("dragon", 90)];
  const all = visibleEvents(events, new Set(ALL_KINDS));

  it("moves forward with playback only", () => {
    let focused = followFocus(all, null, events, 45);
    expect(focused).toBe(1);
    focused = followFocus(all, focused, events, 65);
    expect(focused).toBe(2);
    expect(followFocus(all, focused, events, 5)).toBe(2);
    expect(followFocus(all, null, events, 5)).toBeNull();
  });

  it.each([
    ["nothing focused", null, null, 0, 3],
    ["first focused", 0, 0, 1, null],
    ["last focused", 3, 3, null, 2],
  ])("next and previous with %s", (_, focused, position, next, previous) => {
    expect(nextTarget(all.length, position)).toBe(next);
    expect(previousTarget(all.length, position, focused)).toBe(previous);
  });

  it("treats a focused event of a hidden kind as position -1", () => {
    const noDeaths = visibleEvents(events, toggleTrack(CLIP_TRACKS[1], new Set(ALL_KINDS)));
    expect(noDeaths.map((v) => v.index)).toEqual([0, 2, 3]);
    expect(nextTarget(noDeaths.length, null)).toBe(0);
    expect(previousTarget(noDeaths.length, null, 1)).toBe(0);
    expect(navigationEnabled(noDeaths.length, null, 1)).toEqual({ previous: false, next: true });
    expect(navigationEnabled(noDeaths.length, null, null)).toEqual({ previous: false, next: false });
  });

  it("lists only lanes with events, sorted by offset", () => {
    const lanes = groupEventsByTrack([ev("bookmark", 30), ev("kill", 50), ev("first_blood", 5)]);
    expect(lanes.map((l) => [l.track.id, l.events.map((e) => e.index)])).toEqual([
      ["kills", [2, 1]],
      ["bookmarks", [0]],
    ]);
  });
});
