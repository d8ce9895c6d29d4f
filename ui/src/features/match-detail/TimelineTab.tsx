// "TIMELINE": the events on a list and the minimap, and the running totals
// as graphs with the match's key moments.
import { memo, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { TeamDetail } from "../../api/types";
import { championImageUrl, mapImageUrl, useMatchTimeline, useStaticDataVersion } from "../../static-data";
import { ChartFrame } from "./ChartFrame";
import { formatGameTime, formatK } from "./format";
import { allParticipants, teamColor } from "./model";
import {
  ANNOTATION_LEGEND,
  CHART,
  GRAPH_METRICS,
  GRID_FRACTIONS,
  areaPath,
  buildingTitle,
  eventKey,
  filterEvents,
  finalGap,
  graphAnnotations,
  interpolateSeries,
  laneLabel,
  linePath,
  listTeam,
  mapTeam,
  markerTooltip,
  metricOf,
  monsterTitle,
  participantIndex,
  passesKind,
  playerLineColor,
  rowRevealDelta,
  teamSeries,
  timeAxis,
  timeScale,
  xOf,
  yOf,
  type Annotation,
  type KindFilter,
  type MetricKey,
  type ParticipantIndex,
} from "./timeline";
import { timelineEvents, timelineFrames, type TimelineEvent, type TimelineFrame } from "./timelineTypes";

function ChampionIcon({ name, size, title, dim }: { name: string; size: number; title?: string; dim?: boolean }) {
  const version = useStaticDataVersion();
  return (
    <span className="ic" style={{ width: size, height: size, display: "inline-block", opacity: dim ? 0.5 : 1, flex: "none" }} title={title}>
      {version && <img src={championImageUrl(version, name)} alt={name} loading="lazy" />}
    </span>
  );
}

function ToggleButton({ chosen, onClick, children, className, quiet }: { chosen: boolean; onClick: () => void; children: ReactNode; className?: string; quiet?: boolean }) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      className={`qv-md-toggle eyebrow focus-ring${chosen ? " is-chosen" : ""}${quiet ? " is-quiet" : ""} ${className ?? ""}`}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

// ---- events view ----

function TimelinePlayerFilter({ teams, chosen, onToggle, onReset }: { teams: readonly TeamDetail[]; chosen: ReadonlySet<string>; onToggle: (puuid: string) => void; onReset: () => void }) {
  const side = (teamId: number) =>
    teams
      .filter((t) => t.teamId === teamId)
      .flatMap((t) => t.participants)
      .map((p) => {
        const on = chosen.has(p.puuid);
        const name = p.gameName || p.championName;
        return (
          <button
            key={p.puuid}
            type="button"
            className="qv-md-pfilter focus-ring"
            aria-pressed={on}
            aria-label={name}
            title={name}
            style={{ borderColor: on ? teamColor(teamId) : "transparent", opacity: chosen.size === 0 || on ? 1 : 0.4 }}
            onClick={() => onToggle(p.puuid)}
          >
            <ChampionIcon name={p.championName} size={28} />
          </button>
        );
      });
  return (
    <div className="qv-md-pfilters">
      <span className="eyebrow" style={{ marginRight: 8 }}>
        FILTRE JOUEURS
      </span>
      <span style={{ display: "flex", gap: 3 }}>{side(100)}</span>
      <span style={{ display: "flex", gap: 3, marginLeft: 10 }}>{side(200)}</span>
      {chosen.size > 0 && (
        <button type="button" className="eyebrow qv-md-reset focus-ring" onClick={onReset}>
          × reset
        </button>
      )}
    </div>
  );
}

const TimelineEventRow = memo(function TimelineEventRow({ event, index, hovered, onHover }: { event: TimelineEvent; index: ParticipantIndex; hovered: boolean; onHover: (key: string | null) => void }) {
  const key = eventKey(event);
  const team = listTeam(event, index);
  const killer = event.killerPuuid ? index.get(event.killerPuuid) : undefined;
  const victim = event.victimPuuid ? index.get(event.victimPuuid) : undefined;
  const killerIcon = killer && <ChampionIcon name={killer.championName} size={20} title={killer.gameName ?? undefined} />;
  let body: ReactNode = null;
  if (event.kind === "CHAMPION_KILL") {
    const assists = event.assistPuuids ?? [];
    body = (
      <>
        {killer && <ChampionIcon name={killer.championName} size={22} />}
        <span className="mono">{killer?.gameName ?? "?"}</span>
        <span className="faint-text">→</span>
        {victim && <ChampionIcon name={victim.championName} size={22} dim />}
        <span className="mono dim-text">{victim?.gameName ?? "?"}</span>
        {assists.length > 0 && (
          <span className="faint-text" style={{ fontSize: "var(--text-xs)" }} title={assists.map((a) => index.get(a)?.gameName ?? "?").join(", ")}>
            +{assists.length} assist
          </span>
        )}
      </>
    );
  } else if (event.kind === "ELITE_MONSTER_KILL" || event.kind === "BUILDING_KILL") {
    const monster = event.kind === "ELITE_MONSTER_KILL";
    body = (
      <>
        <span className="display-cond" style={{ color: teamColor(team), fontSize: "var(--text-sm)" }}>
          {monster ? monsterTitle(event) : buildingTitle(event)}
        </span>
        <span className="faint-text">·</span>
        <span className="mono">{monster ? `équipe ${team === 100 ? "bleue" : "rouge"}` : laneLabel(event.laneType)}</span>
        {killerIcon}
      </>
    );
  }
  return (
    <div
      className={`qv-md-event${hovered ? " is-hovered" : ""}`}
      data-event-key={key}
      style={{ borderLeftColor: teamColor(team) }}
      onPointerEnter={() => onHover(key)}
      onPointerLeave={() => onHover(null)}
    >
      <span className="mono faint-text" style={{ fontSize: "var(--text-xs)" }}>
        {formatGameTime(event.timestampMs)}
      </span>
      <span className="qv-md-event-body">{body}</span>
    </div>
  );
});

function TimelineEventList({ events, index, hovered, onHover }: { events: readonly TimelineEvent[]; index: ParticipantIndex; hovered: string | null; onHover: (key: string | null) => void }) {
  const scroller = useRef<HTMLDivElement | null>(null);
  useEffect(() => {
    const list = scroller.current;
    if (!hovered || !list) return;
    const row = [...list.querySelectorAll<HTMLElement>("[data-event-key]")].find((r) => r.dataset.eventKey === hovered);
    if (!row) return;
    // Only the list scrolls. Revealing the row in every scrolling ancestor
    // (scrollIntoView) moves the page, and with it the map, under a pointer
    // resting on a marker: the marker slips away and its hover ends.
    const box = list.getBoundingClientRect();
    const top = box.top + list.clientTop;
    const delta = rowRevealDelta(row.getBoundingClientRect(), { top, bottom: top + list.clientHeight });
    if (delta !== 0) list.scrollBy({ top: delta, behavior: "smooth" });
  }, [hovered]);
  return (
    <div className="qv-md-events">
      <div className="eyebrow qv-md-events-head">{events.length} événements</div>
      <div className="qv-md-events-scroll" ref={scroller}>
        {events.length === 0 ? (
          <p className="mono dim-text" style={{ padding: "12px 14px", margin: 0, fontSize: "var(--text-xs)" }}>
            Aucun événement pour ces filtres.
          </p>
        ) : (
          events.map((e, i) => {
            const key = eventKey(e);
            // Two alike events share an identity; the list key adds the place.
            return <TimelineEventRow key={`${key}#${i}`} event={e} index={index} hovered={key === hovered} onHover={onHover} />;
          })
        )}
      </div>
    </div>
  );
}

const MAP_SIZE = 14882;

function MinimapMarker({ event, index, hovered, onHover }: { event: TimelineEvent; index: ParticipantIndex; hovered: boolean; onHover: (key: string | null) => void }) {
  if (event.positionX == null || event.positionY == null) return null;
  const kinds = ["CHAMPION_KILL", "ELITE_MONSTER_KILL", "BUILDING_KILL"];
  if (!kinds.includes(event.kind)) return null;
  const key = eventKey(event);
  const cx = event.positionX;
  const cy = MAP_SIZE - event.positionY;
  const scale = hovered ? 1.4 : 1;
  const stroke = hovered ? "var(--amber)" : "#fff";
  const strokeWidth = hovered ? 150 : 60;
  const fill = teamColor(mapTeam(event, index));
  let shape: ReactNode;
  if (event.kind === "CHAMPION_KILL") {
    const r = 320 * scale;
    shape = (
      <>
        <circle cx={cx} cy={cy} r={r} fill="none" stroke={stroke} strokeWidth={strokeWidth} opacity={hovered ? 0.9 : 0.6} />
        <circle cx={cx} cy={cy} r={r} fill={fill} fillOpacity={0.85} />
        <circle cx={cx} cy={cy} r={0.32 * r} fill="#fff" />
      </>
    );
  } else if (event.kind === "ELITE_MONSTER_KILL") {
    const d = 420 * scale;
    shape = <polygon points={`${cx},${cy - d} ${cx + d},${cy} ${cx},${cy + d} ${cx - d},${cy}`} fill={fill} fillOpacity={0.9} stroke={stroke} strokeWidth={strokeWidth} />;
  } else {
    const h = 280 * scale;
    shape = <rect x={cx - h} y={cy - h} width={2 * h} height={2 * h} fill={fill} fillOpacity={0.8} stroke={stroke} strokeWidth={strokeWidth} />;
  }
  return (
    <g
      className="qv-md-marker"
      data-event-key={key}
      data-hovered={hovered ? "true" : undefined}
      style={{ cursor: "pointer" }}
      onPointerEnter={() => onHover(key)}
      onPointerLeave={() => onHover(null)}
    >
      <title>{markerTooltip(event, index, formatGameTime(event.timestampMs))}</title>
      {shape}
    </g>
  );
}

function EventMinimap({ events, index, kind, hovered, onHover, size = 360 }: { events: readonly TimelineEvent[]; index: ParticipantIndex; kind: KindFilter; hovered: string | null; onHover: (key: string | null) => void; size?: number }) {
  const version = useStaticDataVersion();
  return (
    <div className="qv-md-minimap" style={{ width: size, height: size }}>
      {version && <img src={mapImageUrl(version, 11)} alt="" aria-hidden="true" loading="lazy" className="qv-md-minimap-img" />}
      <svg viewBox={`0 0 ${MAP_SIZE} ${MAP_SIZE}`} preserveAspectRatio="xMidYMid meet" width={size} height={size} role="img" aria-label="Mini-carte timeline événements">
        {events
          .filter((e) => passesKind(e, kind))
          .map((e, i) => {
            const key = eventKey(e);
            return <MinimapMarker key={`${key}#${i}`} event={e} index={index} hovered={key === hovered} onHover={onHover} />;
          })}
      </svg>
    </div>
  );
}

const KIND_BUTTONS: readonly [KindFilter, string][] = [
  ["kills", "Kills"],
  ["objectives", "Objectifs"],
  ["all", "Tous"],
];

function TimelineEventsView({ teams, events }: { teams: readonly TeamDetail[]; events: readonly TimelineEvent[] }) {
  const [kind, setKind] = useState<KindFilter>("kills");
  const [players, setPlayers] = useState<ReadonlySet<string>>(new Set());
  const [hovered, setHovered] = useState<string | null>(null);
  const index = useMemo(() => participantIndex(teams), [teams]);
  const listed = useMemo(() => filterEvents(events, kind, players), [events, kind, players]);
  const toggle = (puuid: string) =>
    setPlayers((current) => {
      const next = new Set(current);
      if (next.has(puuid)) next.delete(puuid);
      else next.add(puuid);
      return next;
    });
  return (
    <div>
      <TimelinePlayerFilter teams={teams} chosen={players} onToggle={toggle} onReset={() => setPlayers(new Set())} />
      <div className="qv-md-events-grid">
        <TimelineEventList events={listed} index={index} hovered={hovered} onHover={setHovered} />
        <div>
          <div className="qv-md-toggles" style={{ marginBottom: 12 }}>
            {KIND_BUTTONS.map(([k, label]) => (
              <ToggleButton key={k} chosen={kind === k} quiet onClick={() => setKind(k)}>
                {label}
              </ToggleButton>
            ))}
          </div>
          <EventMinimap events={listed} index={index} kind={kind} hovered={hovered} onHover={setHovered} />
          <p className="mono faint-text qv-md-legend">
            Cercles = kills · Losanges = objectifs · Carrés = tours/inhibs. Cyan = équipe bleue, Magenta = rouge. Survol synchronisé avec la liste.
          </p>
        </div>
      </div>
    </div>
  );
}

// ---- graphs view ----

function ChartGrid({ M, T }: { M: number; T: number }) {
  return (
    <g className="qv-md-grid">
      {GRID_FRACTIONS.map((f) => {
        const y = yOf(M * f, M);
        return (
          <g key={f}>
            <line x1={CHART.left} x2={CHART.right} y1={y} y2={y} stroke="var(--line)" strokeWidth={0.5} strokeDasharray="4 4" />
            <text x={54} y={y + 3} textAnchor="end" fontSize={11} fontFamily="var(--font-mono)" fill="var(--faint)">
              {formatK(M * f)}
            </text>
          </g>
        );
      })}
      {timeAxis(T).map(({ minute, label }) => (
        <text key={minute} className="qv-md-time-label" x={xOf(minute * 60000, T)} y={344} textAnchor="middle" fontSize={11} fontFamily="var(--font-mono)" fill="var(--faint)">
          {label}
        </text>
      ))}
    </g>
  );
}

function AnnotationMarker({ a, x, opacity }: { a: Annotation; x: number; opacity: number }) {
  return (
    <g className="qv-md-annotation" data-glyph={a.glyph}>
      <title>{`${a.label} · ${formatGameTime(a.timestampMs)}`}</title>
      <line x1={x} x2={x} y1={CHART.top} y2={CHART.bottom} stroke={a.color} strokeWidth={1} strokeDasharray="2 3" opacity={opacity} />
      <rect x={x - 8} y={8} width={16} height={16} fill={a.color} stroke="var(--bg-2)" strokeWidth={1.5} />
      <text x={x} y={20} textAnchor="middle" fontSize={11} fontWeight="bold" fontFamily="var(--font-mono)" fill="var(--bg)">
        {a.glyph}
      </text>
    </g>
  );
}

function Annotations({ events, T, opacity }: { events: readonly TimelineEvent[]; T: number; opacity: number }) {
  return (
    <g>
      {graphAnnotations(events).map((a, i) => (
        <AnnotationMarker key={i} a={a} x={xOf(a.timestampMs, T)} opacity={opacity} />
      ))}
    </g>
  );
}

const NO_FRAMES = <p className="mono faint-text" style={{ fontSize: "var(--text-xs)" }}>Pas de frames disponibles.</p>;

function TeamGraph({ teams, frames, events, metric }: { teams: readonly TeamDetail[]; frames: readonly TimelineFrame[]; events: readonly TimelineEvent[]; metric: MetricKey }) {
  const index = useMemo(() => participantIndex(teams), [teams]);
  const { blue, red } = useMemo(() => teamSeries(frames, index, metric), [frames, index, metric]);
  const T = timeScale(frames);
  const M = Math.max(1, ...blue.map((p) => p[1]), ...red.map((p) => p[1]));
  const chart = useMemo(
    () =>
      T === null ? null : (
        <>
          <ChartGrid M={M} T={T} />
          <Annotations events={events} T={T} opacity={0.6} />
          <path d={areaPath(blue, T, M)} fill="var(--cyan)" opacity={0.08} />
          <path className="qv-md-line-blue" d={linePath(blue, T, M)} fill="none" stroke="var(--cyan)" strokeWidth={2.4} strokeLinejoin="round" strokeLinecap="round" />
          <path d={areaPath(red, T, M)} fill="var(--magenta)" opacity={0.08} />
          <path className="qv-md-line-red" d={linePath(red, T, M)} fill="none" stroke="var(--magenta)" strokeWidth={2.4} strokeLinejoin="round" strokeLinecap="round" />
        </>
      ),
    [T, M, blue, red, events],
  );
  if (T === null) return NO_FRAMES;
  const gap = finalGap(blue, red);
  const lastBlue = blue[blue.length - 1]?.[1] ?? 0;
  const lastRed = red[red.length - 1]?.[1] ?? 0;
  return (
    <div>
      <div className="qv-md-gap">
        <span className="eyebrow faint-text">ÉCART FINAL</span>
        <span className={`mono qv-md-gap-value ${gap.blueAhead ? "win-text" : "loss-text"}`} style={{ fontWeight: 600 }}>
          {gap.amount} <span className="faint-text">pour</span> {gap.blueAhead ? "Équipe bleue" : "Équipe rouge"}
        </span>
      </div>
      <ChartFrame
        T={T}
        label={metricOf(metric).label}
        chart={chart}
        tipClass="is-team"
        hoverMarks={(h) => {
          const b = interpolateSeries(blue, h.timeMs);
          const r = interpolateSeries(red, h.timeMs);
          return (
            <>
              <circle cx={h.x} cy={yOf(b, M)} r={5} fill="var(--cyan)" stroke="var(--bg-2)" strokeWidth={2} />
              <circle cx={h.x} cy={yOf(r, M)} r={5} fill="var(--magenta)" stroke="var(--bg-2)" strokeWidth={2} />
            </>
          );
        }}
        hoverTip={(h) => {
          const b = interpolateSeries(blue, h.timeMs);
          const r = interpolateSeries(red, h.timeMs);
          return (
            <>
              <div className="mono faint-text">{formatGameTime(h.timeMs)}</div>
              <div className="win-text">Blue {formatK(b)}</div>
              <div className="loss-text">Red {formatK(r)}</div>
              <div className={b - r >= 0 ? "win-text" : "loss-text"} style={{ fontWeight: 600 }}>
                diff {b - r >= 0 ? `+${formatK(b - r)}` : `\u2212${formatK(r - b)}`}
              </div>
            </>
          );
        }}
      />
      <div className="qv-md-graph-legend mono">
        <span className="win-text">
          <span className="qv-md-bar-swatch" style={{ background: "var(--cyan)" }} />
          Équipe bleue · {formatK(lastBlue)}
        </span>
        <span className="loss-text">
          <span className="qv-md-bar-swatch" style={{ background: "var(--magenta)" }} />
          Équipe rouge · {formatK(lastRed)}
        </span>
        <span className="faint-text" style={{ marginLeft: "auto" }}>
          <span className="qv-md-dot" /> objectif annoté
        </span>
      </div>
    </div>
  );
}

function PlayerGraph({ teams, frames, events, metric, visible }: { teams: readonly TeamDetail[]; frames: readonly TimelineFrame[]; events: readonly TimelineEvent[]; metric: MetricKey; visible: ReadonlySet<string> }) {
  const T = timeScale(frames);
  const value = metricOf(metric).value;
  const M = Math.max(1, ...frames.flatMap((f) => (f.participants ?? []).map(value)));
  const chart = useMemo(() => {
    if (T === null) return null;
    return (
      <>
        <ChartGrid M={M} T={T} />
        <Annotations events={events} T={T} opacity={0.45} />
        {allParticipants(teams).map((p) => {
          const points = frames.flatMap((f) => {
            const fp = (f.participants ?? []).find((q) => q.puuid === p.puuid);
            return fp ? [[f.timestampMs, value(fp)] as const] : [];
          });
          if (!visible.has(p.puuid) || points.length < 2) return null;
          return (
            <path key={p.puuid} className="qv-md-player-line" d={linePath(points, T, M)} fill="none" stroke={playerLineColor(p.teamId, p.puuid)} strokeWidth={1.8} strokeLinejoin="round" strokeLinecap="round" opacity={0.9} />
          );
        })}
      </>
    );
  }, [T, M, teams, frames, events, visible, value]);
  if (T === null) return NO_FRAMES;
  return <ChartFrame T={T} label={metricOf(metric).label} chart={chart} tipClass="is-player" hoverTip={(h) => <div className="mono faint-text">{formatGameTime(h.timeMs)}</div>} />;
}

function PlayerVisibilityList({ teams, visible, setVisible }: { teams: readonly TeamDetail[]; visible: ReadonlySet<string>; setVisible: (next: ReadonlySet<string>) => void }) {
  const all = allParticipants(teams);
  const shown = all.filter((p) => visible.has(p.puuid)).length;
  return (
    <div className="qv-md-visibility">
      <div className="qv-md-visibility-head">
        <span className="eyebrow">
          AFFICHAGE — {shown}/{all.length} JOUEURS
        </span>
        <span style={{ display: "flex", gap: 6 }}>
          <button type="button" className="eyebrow qv-md-mini focus-ring" disabled={shown === all.length} onClick={() => setVisible(new Set(all.map((p) => p.puuid)))}>
            tout
          </button>
          <button type="button" className="eyebrow qv-md-mini focus-ring" disabled={shown === 0} onClick={() => setVisible(new Set())}>
            aucun
          </button>
        </span>
      </div>
      <div className="qv-md-chips">
        {all.map((p) => {
          const on = visible.has(p.puuid);
          const color = playerLineColor(p.teamId, p.puuid);
          const name = p.gameName || p.championName;
          const label = `${on ? "Masquer" : "Afficher"} ${name}`;
          return (
            <button
              key={p.puuid}
              type="button"
              className="qv-md-chip focus-ring"
              aria-pressed={on}
              aria-label={label}
              title={label}
              style={{ borderColor: on ? color : "var(--line)", background: on ? "var(--bg-2)" : "transparent", opacity: on ? 1 : 0.35 }}
              onClick={() => {
                const next = new Set(visible);
                if (on) next.delete(p.puuid);
                else next.add(p.puuid);
                setVisible(next);
              }}
            >
              <span className="qv-md-chip-swatch" style={{ borderColor: color, background: on ? color : "transparent" }} />
              <ChampionIcon name={p.championName} size={16} />
              <span className="mono dim-text">{name}</span>
            </button>
          );
        })}
      </div>
    </div>
  );
}

function AnnotationLegend() {
  return (
    <div className="qv-md-annotation-legend">
      <span className="eyebrow">ANNOTATIONS</span>
      {ANNOTATION_LEGEND.map(([glyph, label]) => (
        <span key={glyph}>
          <span className="qv-md-glyph mono">{glyph}</span>
          <span className="dim-text" style={{ marginLeft: 5 }}>
            {label}
          </span>
        </span>
      ))}
      <span className="mono faint-text" style={{ marginLeft: 8, fontSize: "var(--text-xs)" }}>
        couleur = équipe qui a pris l'objectif
      </span>
    </div>
  );
}

function TimelineGraphsView({ teams, frames, events }: { teams: readonly TeamDetail[]; frames: readonly TimelineFrame[]; events: readonly TimelineEvent[] }) {
  const [metric, setMetric] = useState<MetricKey>("gold");
  const [view, setView] = useState<"team" | "players">("team");
  const [visible, setVisible] = useState<ReadonlySet<string>>(() => new Set(allParticipants(teams).map((p) => p.puuid)));
  return (
    <div>
      <div className="qv-md-graph-top">
        <div className="qv-md-toggles">
          {GRAPH_METRICS.map((m) => (
            <ToggleButton key={m.key} chosen={metric === m.key} quiet onClick={() => setMetric(m.key)}>
              {m.label}
            </ToggleButton>
          ))}
        </div>
        <div className="qv-md-toggles">
          <span className="eyebrow" style={{ marginRight: 4 }}>
            VUE
          </span>
          <ToggleButton chosen={view === "team"} quiet onClick={() => setView("team")}>
            Par équipe
          </ToggleButton>
          <ToggleButton chosen={view === "players"} quiet onClick={() => setView("players")}>
            Par joueur
          </ToggleButton>
        </div>
      </div>
      {view === "team" ? (
        <TeamGraph teams={teams} frames={frames} events={events} metric={metric} />
      ) : (
        <>
          <PlayerGraph teams={teams} frames={frames} events={events} metric={metric} visible={visible} />
          <PlayerVisibilityList teams={teams} visible={visible} setVisible={setVisible} />
        </>
      )}
      <AnnotationLegend />
    </div>
  );
}

export function MatchTimelineTab({ matchId, teams }: { matchId: string; teams: readonly TeamDetail[] }) {
  const timeline = useMatchTimeline(matchId);
  const [view, setView] = useState<"events" | "graphs">("events");
  const events = timelineEvents(timeline.data) ?? [];
  const frames = timeline.data ? timelineFrames(timeline.data) : [];
  return (
    <div className="qv-md-pad" style={{ paddingTop: 24 }}>
      <div className="qv-md-toggles" style={{ marginBottom: 16 }}>
        <ToggleButton chosen={view === "events"} onClick={() => setView("events")}>
          Événements
        </ToggleButton>
        <ToggleButton chosen={view === "graphs"} onClick={() => setView("graphs")}>
          Graphiques
        </ToggleButton>
      </div>
      {timeline.loading ? (
        <p className="mono faint-text">Chargement de la timeline…</p>
      ) : timeline.error ? (
        <p className="mono loss-text">Erreur timeline : {timeline.error}</p>
      ) : !timeline.data ? null : view === "events" ? (
        <TimelineEventsView teams={teams} events={events} />
      ) : (
        <TimelineGraphsView teams={teams} frames={frames} events={events} />
      )}
    </div>
  );
}
