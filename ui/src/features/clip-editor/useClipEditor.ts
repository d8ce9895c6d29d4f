// All state and actions of the clip editor.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import * as api from "../../api/commands";
import { assetUrl, MP4_SAVE_FILTER, saveFileDialog } from "../../api/files";
import { failureText } from "../../api/errors";
import type { ClipMetadata } from "../../api/types";
import {
  ALL_KINDS,
  centreOn,
  eventFileName,
  focusedPosition,
  followFocus,
  hasRange,
  markIn,
  markOut,
  nextTarget,
  previousTarget,
  rangeFileName,
  seekPositionFor,
  toggleTrack,
  viewOf,
  visibleEvents,
  zoomAround,
  ZOOM_STEP,
  type ClipKind,
  type ClipTrack,
  type Marks,
  type ViewWindow,
} from "./model";

export interface ExportState {
  running: boolean;
  done: boolean;
  error: string | null;
}

export function useClipEditor(matchId: string, clip: ClipMetadata | null) {
  const [source, setSource] = useState<string | null>(null);
  const [position, setPosition] = useState(0);
  const [active, setActive] = useState<ReadonlySet<ClipKind>>(() => new Set(ALL_KINDS));
  const [focused, setFocused] = useState<number | null>(null);
  const [window, setWindow] = useState<ViewWindow>(null);
  const [marks, setMarks] = useState<Marks>({ inS: null, outS: null });
  const [exportState, setExportState] = useState<ExportState>({ running: false, done: false, error: null });
  const videoRef = useRef<HTMLVideoElement | null>(null);
  const doneTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    let gone = false;
    setSource(null);
    api.studioClipAbsolutePath(matchId).then(
      (path) => !gone && setSource(assetUrl(path)),
      (reason) => console.warn("[studio] chemin du clip indisponible", failureText(reason)),
    );
    return () => {
      gone = true;
    };
  }, [matchId]);
  useEffect(() => () => void (doneTimer.current && clearTimeout(doneTimer.current)), []);

  const events = useMemo(() => clip?.events ?? [], [clip]);
  const durationS = clip?.durationS ?? 0;
  const visible = useMemo(() => visibleEvents(events, active), [events, active]);
  const focusedAt = focusedPosition(visible, focused);
  const view = viewOf(window, durationS);

  // Focus follows playback (forward only), and only playback: showing a
  // hidden track leaves it where it is until the playhead moves.
  const following = useRef({ visible, events });
  following.current = { visible, events };
  useEffect(() => {
    const { visible, events } = following.current;
    setFocused((f) => followFocus(visible, f, events, position));
  }, [position]);

  const play = (at: number) => {
    const video = videoRef.current;
    if (!video) return false;
    video.currentTime = at;
    void video.play().catch(() => {});
    return true;
  };
  const seekToVisible = (at: number) => {
    const v = visible[at];
    if (v && play(seekPositionFor(v.event.videoOffsetS))) setFocused(v.index);
  };
  const seekToTime = (t: number) => void play(Math.max(0, t));
  const seekToEvent = (index: number) => {
    const at = visible.findIndex((v) => v.index === index);
    if (at >= 0) seekToVisible(at);
    else void play(seekPositionFor(events[index].videoOffsetS));
  };

  const next = () => {
    const t = nextTarget(visible.length, focusedAt);
    if (t !== null) seekToVisible(t);
  };
  const previous = () => {
    const t = previousTarget(visible.length, focusedAt, focused);
    if (t !== null) seekToVisible(t);
  };

  const zoomBy = (factor: number, centre: number) => {
    const next = zoomAround(window, durationS, centre, factor);
    if (next !== undefined) setWindow(next);
  };

  const runExport = async (defaultName: string, work: (path: string) => Promise<unknown>, ok: string, failed: string) => {
    setExportState((s) => ({ ...s, error: null }));
    let path: string | null;
    try {
      path = await saveFileDialog(defaultName, [MP4_SAVE_FILTER]);
    } catch (reason) {
      setExportState((s) => ({ ...s, error: failureText(reason) }));
      return;
    }
    if (path === null) return;
    setExportState({ running: true, done: false, error: null });
    try {
      await work(path);
      console.info(ok, path);
      setExportState({ running: false, done: true, error: null });
      if (doneTimer.current) clearTimeout(doneTimer.current);
      doneTimer.current = setTimeout(() => setExportState((s) => ({ ...s, done: false })), 2500);
    } catch (reason) {
      console.error(failed, failureText(reason));
      setExportState({ running: false, done: false, error: failureText(reason) });
    }
  };

  const exportEvent = () => {
    if (exportState.running || !clip || focused === null) return;
    const index = focused;
    void runExport(
      eventFileName(matchId, events[index].tag),
      (path) => api.studioExportEvent(matchId, index, path),
      "[studio] event exporté →",
      "[studio] export échec",
    );
  };
  const exportRange = () => {
    if (exportState.running || !clip || !hasRange(marks)) return;
    const { inS, outS } = marks as { inS: number; outS: number };
    void runExport(
      rangeFileName(matchId, inS, outS),
      (path) => api.studioExportRange(matchId, inS, outS, path),
      "[studio] range exporté →",
      "[studio] export range échec",
    );
  };

  const onVideoTime = useCallback((e: { currentTarget: HTMLVideoElement }) => setPosition(e.currentTarget.currentTime), []);

  return {
    source,
    videoRef,
    onVideoTime,
    position,
    events,
    durationS,
    active,
    visible,
    focused,
    focusedAt,
    window,
    view,
    marks,
    exportState,
    seekToEvent,
    seekToTime,
    next,
    previous,
    toggle: (track: ClipTrack) => setActive((a) => toggleTrack(track, a)),
    zoomIn: () => zoomBy(1 / ZOOM_STEP, view.start + view.span / 2),
    zoomOut: () => zoomBy(ZOOM_STEP, view.start + view.span / 2),
    zoomAt: (centre: number, out: boolean) => zoomBy(out ? ZOOM_STEP : 1 / ZOOM_STEP, centre),
    fit: () => setWindow(null),
    centre: (t: number) => setWindow((w) => centreOn(w, durationS, t)),
    markIn: () => setMarks((m) => markIn(m, position)),
    markOut: () => setMarks((m) => markOut(m, position)),
    clearMarks: () => setMarks({ inS: null, outS: null }),
    exportEvent,
    exportRange,
  };
}

export type ClipEditor = ReturnType<typeof useClipEditor>;
