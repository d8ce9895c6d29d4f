import { useEffect, useRef, type MouseEvent } from "react";
import { useNavigate, useParams } from "react-router";
import { useStudioClips } from "../../cache/studio";
import { ClipEventIcon, Icon } from "../../kit";
import { formatDuration } from "../../static-data";
import {
  canZoomIn,
  canZoomOut,
  CLIP_EVENT_COLORS,
  formatRulerLabel,
  groupEventsByTrack,
  hasRange,
  lanePercent,
  navigationEnabled,
  rangeShade,
  rulerTicks,
  trackActive,
  type Accent,
  type IndexedEvent,
} from "./model";
import { useClipEditor, type ClipEditor } from "./useClipEditor";
import "./clip-editor.css";

const colour = (a: Accent) => `var(--${a})`;
const TRACK_COLUMN_PX = 110;

function FocusedMomentPanel({ ed }: { ed: ClipEditor }) {
  const event = ed.focused === null ? null : ed.events[ed.focused];
  const nav = navigationEnabled(ed.visible.length, ed.focusedAt, ed.focused);
  const { running, done, error } = ed.exportState;
  return (
    <section aria-label="Moment en focus" className="tile qv-ce-panel">
      {event === null ? (
        <p className="dim-text">Aucun moment en focus — clique sur une icône de la timeline ou lis la vidéo.</p>
      ) : (
        <div className="qv-ce-focus">
          <span aria-live="polite" aria-atomic="true" className="qv-ce-focus-label">
            <span style={{ color: colour(CLIP_EVENT_COLORS[event.kind]) }}>
              <ClipEventIcon kind={event.kind} size={20} />
            </span>
            <span>{event.label}</span>
            <span className="mono dim-text">{formatDuration(event.videoOffsetS)}</span>
          </span>
          <button type="button" aria-label="Moment précédent" title="Précédent ( [ )" disabled={!nav.previous} onClick={ed.previous}>
            ← Préc.
          </button>
          <button type="button" aria-label="Moment suivant" title="Suivant ( ] )" disabled={!nav.next} onClick={ed.next}>
            Suiv. →
          </button>
          <button
            type="button"
            aria-label="Télécharger ce moment"
            title="Télécharger ce moment"
            disabled={running}
            onClick={ed.exportEvent}
          >
            {running ? "Export…" : done ? "✓ Téléchargé" : "⤓ Télécharger"}
          </button>
        </div>
      )}
      {error !== null && (
        <div role="alert" className="mono qv-tone-magenta">
          Export échoué — {error}
        </div>
      )}
    </section>
  );
}

function RangePanel({ ed }: { ed: ClipEditor }) {
  const { inS, outS } = ed.marks;
  const range = hasRange(ed.marks);
  const running = ed.exportState.running;
  return (
    <section aria-label="Plage personnalisée" className="tile qv-ce-panel qv-ce-range">
      <span className="eyebrow">Plage perso</span>
      <span className="mono qv-ce-range-text">
        In {inS === null ? "—" : formatDuration(inS)} · Out {outS === null ? "—" : formatDuration(outS)}
        {range && ` · durée ${formatDuration(outS! - inS!)}`}
      </span>
      <button type="button" title="Marquer In à la position courante (i)" aria-label="Marquer le point d'entrée à la position de lecture" onClick={ed.markIn}>
        In ( i )
      </button>
      <button type="button" title="Marquer Out à la position courante (o)" aria-label="Marquer le point de sortie à la position de lecture" onClick={ed.markOut}>
        Out ( o )
      </button>
      <button
        type="button"
        title="Effacer la plage (x)"
        aria-label="Effacer la plage personnalisée"
        disabled={inS === null && outS === null}
        onClick={ed.clearMarks}
      >
        Effacer
      </button>
      <button
        type="button"
        aria-label="Exporter la plage personnalisée"
        title={range ? "Exporter la plage personnalisée" : "Pose un In et un Out pour exporter"}
        disabled={!range || running}
        onClick={ed.exportRange}
      >
        {running ? "Export…" : "⤓ Exporter la plage"}
      </button>
    </section>
  );
}

function TimelineOverview({ ed }: { ed: ClipEditor }) {
  if (ed.durationS <= 0) return <div className="qv-ce-overview-empty" />;
  const onClick = (e: MouseEvent<HTMLDivElement>) => {
    const box = e.currentTarget.getBoundingClientRect();
    ed.centre(((e.clientX - box.left) / box.width) * ed.durationS);
  };
  return (
    <div className="qv-ce-overview" title="Cliquer pour centrer le zoom sur ce point" onClick={onClick}>
      {ed.events.map((e, i) => {
        const on = ed.active.has(e.kind);
        return (
          <span
            key={i}
            className="qv-ce-overview-line"
            style={{
              left: `${(e.videoOffsetS / ed.durationS) * 100}%`,
              background: on ? colour(CLIP_EVENT_COLORS[e.kind]) : "var(--faint)",
              opacity: on ? 0.85 : 0.25,
            }}
          />
        );
      })}
      <span
        className="qv-ce-overview-band"
        style={{ left: `${(ed.view.start / ed.durationS) * 100}%`, width: `${(Math.min(ed.view.span, ed.durationS) / ed.durationS) * 100}%` }}
      />
    </div>
  );
}

function TimelineLane({ ed, lane }: { ed: ClipEditor; lane: IndexedEvent[] }) {
  return (
    <div className="qv-ce-lane">
      <span className="qv-ce-lane-line" />
      {lane.map(({ index, event }) => {
        const at = lanePercent(event.videoOffsetS, ed.view.start, ed.view.span);
        if (at < -2 || at > 102) return null;
        const on = ed.active.has(event.kind);
        const when = formatDuration(event.videoOffsetS);
        return (
          <button
            key={index}
            type="button"
            className={`qv-ce-marker${ed.focused === index ? " qv-ce-marker-focus" : ""}`}
            data-offset={event.videoOffsetS}
            style={{ left: `${at}%`, color: colour(CLIP_EVENT_COLORS[event.kind]), opacity: on ? 1 : 0.22 }}
            title={`${event.label} · ${when}`}
            aria-label={`${event.label} à ${when}`}
            onClick={(e) => {
              e.stopPropagation();
              ed.seekToEvent(index);
            }}
          >
            <ClipEventIcon kind={event.kind} size={16} />
          </button>
        );
      })}
    </div>
  );
}

function ClipTimeline({ ed }: { ed: ClipEditor }) {
  const lanes = groupEventsByTrack(ed.events);
  const { start, end, span, zoomed } = ed.view;
  const { step, ticks } = rulerTicks(start, end);
  const inView = (t: number) => {
    const p = lanePercent(t, start, span);
    return p >= 0 && p <= 100 ? p : null;
  };
  const { inS, outS } = ed.marks;
  const zoomInOk = canZoomIn(ed.window, ed.durationS);
  const zoomOutOk = canZoomOut(ed.window, ed.durationS);
  const areaRef = useRef<HTMLDivElement | null>(null);

  // A native listener: React's wheel handler is passive, so it could not keep the page from scrolling.
  useEffect(() => {
    const area = areaRef.current;
    if (!area) return;
    const onWheel = (e: globalThis.WheelEvent) => {
      if (!e.ctrlKey && !e.metaKey) return;
      e.preventDefault();
      const box = area.getBoundingClientRect();
      ed.zoomAt(start + ((e.clientX - box.left) / box.width) * span, e.deltaY > 0);
    };
    area.addEventListener("wheel", onWheel, { passive: false });
    return () => area.removeEventListener("wheel", onWheel);
  });

  const onAreaClick = (e: MouseEvent<HTMLDivElement>) => {
    const box = e.currentTarget.getBoundingClientRect();
    ed.seekToTime(start + ((e.clientX - box.left) / box.width) * span);
  };
  const shade = rangeShade(ed.marks, start, span);
  const playhead = inView(ed.position);
  return (
    <div className="tile qv-ce-timeline">
      <div className="qv-ce-head" style={{ paddingLeft: TRACK_COLUMN_PX + 12 }}>
        <TimelineOverview ed={ed} />
        <button type="button" aria-label="Dézoomer" title="Dézoomer (Ctrl+molette ↓)" disabled={!zoomOutOk} onClick={ed.zoomOut}>
          −
        </button>
        <button type="button" aria-label="Zoomer" title="Zoomer (Ctrl+molette ↑)" disabled={!zoomInOk} onClick={ed.zoomIn}>
          +
        </button>
        {zoomed && (
          <button type="button" title="Réinitialiser le zoom" aria-label="Réinitialiser le zoom (vue complète)" onClick={ed.fit}>
            Fit
          </button>
        )}
      </div>
      <div className="qv-ce-body">
        <div className="qv-ce-tracks" style={{ width: TRACK_COLUMN_PX }}>
          {lanes.map(({ track }) => {
            const on = trackActive(track, ed.active);
            return (
              <button
                key={track.id}
                type="button"
                className={`qv-ce-track${on ? "" : " qv-ce-track-off"}`}
                style={{ color: on ? colour(track.accent) : "var(--faint)" }}
                title={`${on ? "Masquer" : "Afficher"} ${track.label.toLowerCase()}`}
                aria-pressed={on}
                onClick={() => ed.toggle(track)}
              >
                <Icon name={on ? "eye" : "eye-off"} /> {track.label}
              </button>
            );
          })}
        </div>
        <div className="qv-ce-area" ref={areaRef} onClick={onAreaClick}>
          {lanes.map(({ track, events }) => (
            <TimelineLane key={track.id} ed={ed} lane={events} />
          ))}
          <div className="qv-ce-ruler">
            {ticks.map((t) => {
              const p = inView(t);
              return p === null ? null : (
                <span key={t} className="qv-ce-tick mono" style={{ left: `${p}%` }}>
                  {formatRulerLabel(t, step)}
                </span>
              );
            })}
          </div>
          {shade && (
            <span
              className={`qv-ce-range-shade${shade.inEdge ? " qv-ce-range-in" : ""}${shade.outEdge ? " qv-ce-range-out" : ""}`}
              style={{ left: `${shade.left}%`, width: `${shade.width}%` }}
            />
          )}
          {inS !== null && inView(inS) !== null && (
            <span className="qv-ce-mark qv-ce-mark-in" style={{ left: `${inView(inS)}%` }}>
              In
            </span>
          )}
          {outS !== null && inView(outS) !== null && (
            <span className="qv-ce-mark qv-ce-mark-out" style={{ left: `${inView(outS)}%` }}>
              Out
            </span>
          )}
          {playhead !== null && <span className="qv-ce-playhead" style={{ left: `${playhead}%` }} />}
        </div>
      </div>
    </div>
  );
}

const KEYS: Record<string, (ed: ClipEditor) => void> = {
  "]": (ed) => ed.next(),
  "[": (ed) => ed.previous(),
  i: (ed) => ed.markIn(),
  o: (ed) => ed.markOut(),
  x: (ed) => ed.clearMarks(),
};

function typingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable;
}

function Editor({ matchId, ed }: { matchId: string; ed: ClipEditor }) {
  const navigate = useNavigate();
  const edRef = useRef(ed);
  edRef.current = ed;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (typingTarget(e.target)) return;
      const action = KEYS[e.key.toLowerCase()];
      if (!action) return;
      e.preventDefault();
      action(edRef.current);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
  return (
    <div className="qv-ce">
      <div className="qv-ce-top">
        <button type="button" onClick={() => navigate("/me/studio")}>
          ← Bibliothèque
        </button>
        <span className="mono">{matchId}</span>
      </div>
      {ed.source === null ? (
        <div className="qv-ce-video-wait dim-text">Chargement vidéo…</div>
      ) : (
        <div className="qv-ce-video">
          <video
            ref={ed.videoRef}
            src={ed.source}
            controls
            preload="metadata"
            onTimeUpdate={ed.onVideoTime}
            onSeeking={ed.onVideoTime}
            onSeeked={ed.onVideoTime}
          />
        </div>
      )}
      <FocusedMomentPanel ed={ed} />
      <RangePanel ed={ed} />
      <ClipTimeline ed={ed} />
    </div>
  );
}

export function ClipEditorPage() {
  const matchId = useParams().matchId ?? "";
  const { clips, loading } = useStudioClips();
  const clip = clips.find((c) => c.matchId === matchId) ?? null;
  const ed = useClipEditor(matchId, clip);
  const navigate = useNavigate();
  if (loading) return <div className="qv-ce dim-text">Chargement…</div>;
  if (!clip)
    return (
      <div className="qv-ce">
        <button type="button" onClick={() => navigate("/me/studio")}>
          ← Retour
        </button>
        <p>Capture introuvable ({matchId})</p>
      </div>
    );
  return <Editor matchId={matchId} ed={ed} />;
}
