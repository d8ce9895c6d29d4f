// The clip editor's arithmetic: lanes, focus, zoom window, ruler, marks and
// the suggested export file names.
import type { ClipEvent } from "../../api/types";

export type ClipKind = ClipEvent["kind"];
export type Accent = "cyan" | "magenta" | "dim" | "amber";

export const CLIP_TRACKS: readonly { id: string; label: string; accent: Accent; kinds: readonly ClipKind[] }[] = [
  { id: "kills", label: "Kills", accent: "cyan", kinds: ["kill", "double_kill", "triple_kill", "quadra_kill", "penta_kill", "first_blood"] },
  { id: "deaths", label: "Morts", accent: "magenta", kinds: ["death"] },
  { id: "assists", label: "Assists", accent: "dim", kinds: ["assist"] },
  { id: "objectives", label: "Objectifs", accent: "amber", kinds: ["dragon", "baron", "herald", "voidgrubs", "ace"] },
  { id: "structures", label: "Structures", accent: "dim", kinds: ["turret", "inhibitor"] },
  { id: "bookmarks", label: "Marqueurs", accent: "amber", kinds: ["bookmark"] },
];
export type ClipTrack = (typeof CLIP_TRACKS)[number];

export const ALL_KINDS: readonly ClipKind[] = CLIP_TRACKS.flatMap((t) => t.kinds);

export const CLIP_EVENT_COLORS: Readonly<Record<ClipKind, Accent>> = {
  kill: "cyan",
  double_kill: "cyan",
  triple_kill: "cyan",
  first_blood: "cyan",
  death: "magenta",
  penta_kill: "magenta",
  assist: "dim",
  turret: "dim",
  inhibitor: "dim",
  quadra_kill: "amber",
  ace: "amber",
  dragon: "amber",
  baron: "amber",
  herald: "amber",
  voidgrubs: "amber",
  bookmark: "amber",
};

export const SEEK_LEAD_S = 15;
export const MIN_VIEW_S = 30;
export const ZOOM_STEP = 1.25;

export interface IndexedEvent {
  index: number;
  event: ClipEvent;
}

export const visibleEvents = (events: ClipEvent[], active: ReadonlySet<ClipKind>): IndexedEvent[] =>
  events.map((event, index) => ({ index, event })).filter((e) => active.has(e.event.kind));

export function focusedPosition(visible: IndexedEvent[], focused: number | null): number | null {
  if (focused === null) return null;
  const at = visible.findIndex((v) => v.index === focused);
  return at < 0 ? null : at;
}

export const seekPositionFor = (offsetS: number) => Math.max(0, offsetS - SEEK_LEAD_S);

// Playback moves the focus forward only.
export function followFocus(visible: IndexedEvent[], focused: number | null, events: ClipEvent[], positionS: number): number | null {
  let last: IndexedEvent | null = null;
  for (const v of visible) {
    if (v.event.videoOffsetS > positionS) break;
    last = v;
  }
  if (!last || last.index === focused) return focused;
  if (focused === null || last.event.videoOffsetS > events[focused].videoOffsetS) return last.index;
  return focused;
}

// The visible position to seek to, or null when nothing moves.
export function nextTarget(count: number, position: number | null): number | null {
  if (count === 0) return null;
  const current = position ?? -1;
  const target = Math.min(count - 1, current + 1);
  return target === current ? null : target;
}

export function previousTarget(count: number, position: number | null, focused: number | null): number | null {
  if (count === 0) return null;
  const current = focused === null ? count : (position ?? -1);
  const target = Math.max(0, current - 1);
  return target === current ? null : target;
}

export function navigationEnabled(count: number, position: number | null, focused: number | null) {
  const at = focused === null ? null : (position ?? -1);
  return { previous: at !== null && at > 0, next: at !== null && at < count - 1 };
}

export function groupEventsByTrack(events: ClipEvent[]): { track: ClipTrack; events: IndexedEvent[] }[] {
  return CLIP_TRACKS.map((track) => ({
    track,
    events: events
      .map((event, index) => ({ index, event }))
      .filter((e) => track.kinds.includes(e.event.kind))
      .sort((a, b) => a.event.videoOffsetS - b.event.videoOffsetS),
  })).filter((lane) => lane.events.length > 0);
}

export const trackActive = (track: ClipTrack, active: ReadonlySet<ClipKind>) => track.kinds.every((k) => active.has(k));

export function toggleTrack(track: ClipTrack, active: ReadonlySet<ClipKind>): Set<ClipKind> {
  const next = new Set(active);
  if (trackActive(track, active)) track.kinds.forEach((k) => next.delete(k));
  else track.kinds.forEach((k) => next.add(k));
  return next;
}

export type ViewWindow = { startS: number; endS: number } | null;

export function viewOf(window: ViewWindow, durationS: number) {
  const start = window?.startS ?? 0;
  const end = window?.endS ?? durationS;
  return { start, end, span: Math.max(1, end - start), zoomed: window !== null && durationS > 0 };
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

// The new window after zooming around `centre` by `factor` (undefined: no change).
export function zoomAround(window: ViewWindow, durationS: number, centre: number, factor: number): ViewWindow | undefined {
  if (durationS <= 0) return undefined;
  const start = window?.startS ?? 0;
  const span = (window?.endS ?? durationS) - start;
  const newSpan = Math.max(MIN_VIEW_S, Math.min(durationS, span * factor));
  if (Math.abs(newSpan - span) < 0.01) return undefined;
  const ratio = span === 0 ? 0.5 : (centre - start) / span;
  const newStart = clamp(centre - ratio * newSpan, 0, durationS - newSpan);
  const newEnd = newStart + newSpan;
  if (newStart <= 0.01 && newEnd >= durationS - 0.01) return null;
  return { startS: newStart, endS: newEnd };
}

export const canZoomIn = (window: ViewWindow, durationS: number) => viewOf(window, durationS).span > MIN_VIEW_S + 0.01;
export const canZoomOut = (window: ViewWindow, durationS: number) =>
  durationS > 0 && viewOf(window, durationS).span < durationS - 0.01;

export function centreOn(window: ViewWindow, durationS: number, t: number): ViewWindow {
  if (window === null || durationS <= 0) return window;
  const span = window.endS - window.startS;
  const start = clamp(t - span / 2, 0, durationS - span);
  return { startS: start, endS: start + span };
}

const RULER_STEPS = [5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600];

export function rulerTicks(start: number, end: number): { step: number; ticks: number[] } {
  const span = Math.max(1, end - start);
  const step = RULER_STEPS.find((s) => s >= span / 8) ?? 3600;
  const ticks: number[] = [];
  for (let t = Math.ceil(start / step) * step; t <= end + 0.001; t += step) ticks.push(t);
  return { step, ticks };
}

const two = (n: number) => String(n).padStart(2, "0");

export function formatRulerLabel(t: number, step: number): string {
  if (step >= 60) return `${Math.round(t / 60)}m`;
  const m = Math.floor(t / 60);
  const s = Math.round(t - m * 60);
  return m === 0 ? `${s}s` : `${m}m${two(s)}`;
}

export type Marks = { inS: number | null; outS: number | null };

export const markIn = (m: Marks, position: number): Marks => ({
  inS: position,
  outS: m.outS !== null && position >= m.outS ? null : m.outS,
});
export const markOut = (m: Marks, position: number): Marks => ({
  inS: m.inS !== null && position <= m.inS ? null : m.inS,
  outS: position,
});
export const hasRange = (m: Marks) => m.inS !== null && m.outS !== null && m.outS > m.inS;

// Whole seconds first, then minutes and seconds: 119.6 s is "2m00s", never "1m60s".
export function rangeStamp(seconds: number): string {
  const whole = Math.round(seconds);
  return `${Math.floor(whole / 60)}m${two(whole % 60)}`;
}

export const rangeFileName = (matchId: string, inS: number, outS: number) =>
  `${matchId}_range_${rangeStamp(inS)}s-${rangeStamp(outS)}s.mp4`;
export const eventFileName = (matchId: string, tag: string) => `${matchId}_${tag}.mp4`;

// Lane positions, in percent of the lane width.
export const lanePercent = (t: number, start: number, span: number) => ((t - start) / span) * 100;

// The range's shading cut to the view (percent of the lanes' width), with an
// edge line only at an end that lies inside the view; null when no range
// shows there.
export function rangeShade(
  marks: Marks,
  start: number,
  span: number,
): { left: number; width: number; inEdge: boolean; outEdge: boolean } | null {
  const { inS, outS } = marks;
  if (inS === null || outS === null || outS <= inS) return null;
  const end = start + span;
  const from = Math.max(inS, start);
  const to = Math.min(outS, end);
  if (to <= from) return null;
  return { left: lanePercent(from, start, span), width: ((to - from) / span) * 100, inEdge: inS >= start, outEdge: outS <= end };
}
