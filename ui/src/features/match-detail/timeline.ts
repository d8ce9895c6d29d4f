// The timeline tab's computations: event labels and identity, filters, the
// graphs' series, axes and annotations.
import type { ParticipantDetail, TeamDetail } from "../../api/types";
import { formatK } from "./format";
import type { TimelineEvent, TimelineFrame, TimelineFrameParticipant } from "./timelineTypes";

const DRAGON_LABELS: Readonly<Record<string, [string, string]>> = {
  FIRE_DRAGON: ["Drake infernal", "DRAGON INFERNAL"],
  AIR_DRAGON: ["Drake des nuages", "DRAGON DES NUAGES"],
  EARTH_DRAGON: ["Drake des montagnes", "DRAGON DES MONTAGNES"],
  WATER_DRAGON: ["Drake des océans", "DRAGON DES OCÉANS"],
  CHEMTECH_DRAGON: ["Drake chimtech", "DRAGON CHIMTECH"],
  HEXTECH_DRAGON: ["Drake hextech", "DRAGON HEXTECH"],
  ELDER_DRAGON: ["Dragon ancien", "DRAGON ANCIEN"],
};
const MONSTER_LABELS: Readonly<Record<string, [string, string]>> = {
  BARON_NASHOR: ["Baron Nashor", "BARON NASHOR"],
  RIFTHERALD: ["Hérault", "HÉRAULT"],
  HORDE: ["Voidgrub", "VOIDGRUB"],
  ATAKHAN: ["Atakhan", "ATAKHAN"],
};

function monsterLabels(e: TimelineEvent): [string, string] {
  const type = e.monsterType;
  if (!type) return ["Monstre", "MONSTRE"];
  if (type === "DRAGON") return DRAGON_LABELS[e.monsterSubType ?? ""] ?? ["Drake", "DRAGON"];
  return MONSTER_LABELS[type] ?? [type, type];
}
export const monsterLabel = (e: TimelineEvent) => monsterLabels(e)[0];
export const monsterTitle = (e: TimelineEvent) => monsterLabels(e)[1];

const TOWER_LABELS: Readonly<Record<string, [string, string]>> = {
  OUTER_TURRET: ["Tour extérieure", "TOUR EXTÉRIEURE"],
  INNER_TURRET: ["Tour intérieure", "TOUR INTÉRIEURE"],
  BASE_TURRET: ["Tour de base", "TOUR DE BASE"],
  NEXUS_TURRET: ["Tour nexus", "TOUR NEXUS"],
};
function buildingLabels(e: TimelineEvent): [string, string] {
  if (e.buildingType === "INHIBITOR_BUILDING") return ["Inhibiteur", "INHIBITEUR"];
  return TOWER_LABELS[e.towerType ?? ""] ?? ["Structure", "STRUCTURE"];
}
export const buildingLabel = (e: TimelineEvent) => buildingLabels(e)[0];
export const buildingTitle = (e: TimelineEvent) => buildingLabels(e)[1];

const LANES: Readonly<Record<string, string>> = { TOP_LANE: "Top", MID_LANE: "Mid", BOT_LANE: "Bot" };
export const laneLabel = (lane: string | null | undefined) => LANES[lane ?? ""] ?? "—";

// Identity for hovering: two events alike in all of these share it.
export function eventKey(e: TimelineEvent): string {
  return [e.kind, e.timestampMs, e.killerPuuid ?? "", e.victimPuuid ?? "", e.positionX ?? 0, e.positionY ?? 0].join("|");
}

// How far the event list scrolls to show a row whole, the least move: a row
// already in view stays put, one above comes to the top, one below to the
// bottom, one taller than the view shows its top.
export function rowRevealDelta(row: { top: number; bottom: number }, view: { top: number; bottom: number }): number {
  if (row.top < view.top || row.bottom - row.top > view.bottom - view.top) return row.top - view.top;
  if (row.bottom > view.bottom) return row.bottom - view.bottom;
  return 0;
}

export type KindFilter = "kills" | "objectives" | "all";

export function passesKind(e: TimelineEvent, filter: KindFilter): boolean {
  if (filter === "kills") return e.kind === "CHAMPION_KILL";
  if (filter === "objectives") return e.kind === "ELITE_MONSTER_KILL" || e.kind === "BUILDING_KILL";
  return true;
}

export function filterEvents(
  events: readonly TimelineEvent[],
  kind: KindFilter,
  players: ReadonlySet<string>,
): TimelineEvent[] {
  return events.filter((e) => {
    if (!passesKind(e, kind)) return false;
    if (players.size === 0) return true;
    if (e.killerPuuid && players.has(e.killerPuuid)) return true;
    if (e.victimPuuid && players.has(e.victimPuuid)) return true;
    return (e.assistPuuids ?? []).some((p) => players.has(p));
  });
}

export type ParticipantIndex = ReadonlyMap<string, ParticipantDetail>;

export function participantIndex(teams: readonly TeamDetail[]): ParticipantIndex {
  const map = new Map<string, ParticipantDetail>();
  for (const t of teams) for (const p of t.participants) map.set(p.puuid, p);
  return map;
}

// The list colours an event by its killer's team, else by its own fields.
export function listTeam(e: TimelineEvent, index: ParticipantIndex): number | null {
  const killer = e.killerPuuid ? index.get(e.killerPuuid) : undefined;
  return killer?.teamId ?? e.killerTeamId ?? e.teamId ?? null;
}

// The map: a champion kill by its killer's team only, the rest by killerTeamId.
export function mapTeam(e: TimelineEvent, index: ParticipantIndex): number | null {
  if (e.kind === "CHAMPION_KILL") return (e.killerPuuid ? index.get(e.killerPuuid)?.teamId : undefined) ?? null;
  return e.killerTeamId ?? null;
}

const nameOf = (puuid: string | null | undefined, index: ParticipantIndex) => {
  const p = puuid ? index.get(puuid) : undefined;
  return p?.gameName || p?.championName || "?";
};

export function markerTooltip(e: TimelineEvent, index: ParticipantIndex, time: string): string {
  const killer = nameOf(e.killerPuuid, index);
  if (e.kind === "CHAMPION_KILL") {
    const assists = e.assistPuuids?.length ?? 0;
    return `${time} — ${killer} kill ${nameOf(e.victimPuuid, index)}${assists > 0 ? ` (+${assists} assist)` : ""}`;
  }
  if (e.kind === "ELITE_MONSTER_KILL") return `${time} — ${monsterLabel(e)} pris par ${killer}`;
  return `${time} — ${buildingLabel(e)} (${laneLabel(e.laneType)}) détruite par ${killer}`;
}

export type MetricKey = "gold" | "damage" | "tank" | "xp" | "cs";

export const GRAPH_METRICS: readonly { key: MetricKey; label: string; value: (p: TimelineFrameParticipant) => number }[] = [
  { key: "gold", label: "Gold cumulé", value: (p) => p.totalGold ?? 0 },
  { key: "damage", label: "Damage cumulé aux champions", value: (p) => p.totalDamageDoneToChampions ?? 0 },
  { key: "tank", label: "Damage subi cumulé", value: (p) => p.totalDamageTaken ?? 0 },
  { key: "xp", label: "XP cumulée", value: (p) => p.xp ?? 0 },
  { key: "cs", label: "CS cumulé", value: (p) => (p.minionsKilled ?? 0) + (p.jungleMinionsKilled ?? 0) },
];

export const metricOf = (key: MetricKey) => GRAPH_METRICS.find((m) => m.key === key)!;

// Java-style string hash, wrapped to 32 bits, then its absolute value as a
// wide number (so -2147483648 gives 2147483648, not itself).
export function puuidHash(puuid: string): number {
  let h = 0;
  for (let i = 0; i < puuid.length; i++) h = (Math.imul(h, 31) + puuid.charCodeAt(i)) | 0;
  return Math.abs(h);
}

const BLUE_LINES = ["#7df3ff", "#3edbff", "#00d9ff", "#0098b8", "#00738c"];
const RED_LINES = ["#ffb1d8", "#ff80c0", "#ff2ea5", "#c41878", "#8e0f57"];

export const playerLineColor = (teamId: number | null | undefined, puuid: string) =>
  (teamId === 100 ? BLUE_LINES : RED_LINES)[puuidHash(puuid) % 5];

export type Point = readonly [number, number];

export function teamSeries(
  frames: readonly TimelineFrame[],
  index: ParticipantIndex,
  metric: MetricKey,
): { blue: Point[]; red: Point[] } {
  const value = metricOf(metric).value;
  const blue: Point[] = [];
  const red: Point[] = [];
  for (const f of frames) {
    let b = 0;
    let r = 0;
    for (const fp of f.participants ?? []) {
      const team = index.get(fp.puuid)?.teamId;
      if (team === 100) b += value(fp);
      else if (team === 200) r += value(fp);
    }
    blue.push([f.timestampMs, b]);
    red.push([f.timestampMs, r]);
  }
  return { blue, red };
}

export function interpolateSeries(series: readonly Point[], t: number): number {
  if (series.length === 0) return 0;
  if (t <= series[0][0]) return series[0][1];
  const last = series[series.length - 1];
  if (t >= last[0]) return last[1];
  for (let i = 0; i + 1 < series.length; i++) {
    const [t0, v0] = series[i];
    const [t1, v1] = series[i + 1];
    if (t0 <= t && t <= t1) return t1 === t0 ? v0 : v0 + ((t - t0) / (t1 - t0)) * (v1 - v0);
  }
  return last[1];
}

// The chart's drawing box and plot area.
export const CHART = { width: 1100, height: 360, left: 60, right: 1084, top: 28, bottom: 330 } as const;
const PLOT_W = CHART.right - CHART.left;
const PLOT_H = CHART.bottom - CHART.top;

export const xOf = (t: number, T: number) => CHART.left + (t / T) * PLOT_W;
export const yOf = (v: number, M: number) => CHART.top + (1 - v / M) * PLOT_H;

// The last frame's time, or null when there is no usable time scale (no
// frames, or only frames at 0): a scale of 0 would divide by zero.
export function timeScale(frames: readonly TimelineFrame[]): number | null {
  const T = frames.length > 0 ? frames[frames.length - 1].timestampMs : 0;
  return T > 0 ? T : null;
}

export function linePath(points: readonly Point[], T: number, M: number): string {
  return points.map(([t, v], i) => `${i === 0 ? "M" : "L"}${xOf(t, T).toFixed(1)},${yOf(v, M).toFixed(1)}`).join(" ");
}

export function areaPath(points: readonly Point[], T: number, M: number): string {
  if (points.length === 0) return "";
  return `${linePath(points, T, M)} L${CHART.right},${CHART.bottom} L${CHART.left},${CHART.bottom} Z`;
}

// Minute labels: every 10 minutes beyond 30 minutes of game, else every 5.
export function timeAxis(T: number): { minute: number; label: string }[] {
  const n = Math.ceil(T / 60000);
  const step = n > 30 ? 10 : 5;
  const out: { minute: number; label: string }[] = [];
  for (let m = 0; m <= n; m += step) out.push({ minute: m, label: `${m}'` });
  return out;
}

export const GRID_FRACTIONS = [0, 0.25, 0.5, 0.75, 1] as const;

export function finalGap(blue: readonly Point[], red: readonly Point[]): { blueAhead: boolean; amount: string } {
  const j = (blue[blue.length - 1]?.[1] ?? 0) - (red[red.length - 1]?.[1] ?? 0);
  return j >= 0 ? { blueAhead: true, amount: `+${formatK(j)}` } : { blueAhead: false, amount: formatK(-j) };
}

export interface Annotation {
  timestampMs: number;
  label: string;
  glyph: string;
  color: string;
}

const ANNOTATION_DRAGONS: Readonly<Record<string, string>> = {
  FIRE_DRAGON: "Dragon Infernal",
  AIR_DRAGON: "Dragon des Nuages",
  EARTH_DRAGON: "Dragon des Montagnes",
  WATER_DRAGON: "Dragon des Océans",
  CHEMTECH_DRAGON: "Dragon Chemtech",
  HEXTECH_DRAGON: "Dragon Hextech",
};

const annotationColor = (team: number | null | undefined) =>
  team === 100 ? "var(--cyan)" : team === 200 ? "var(--magenta)" : "var(--amber)";

function monsterAnnotation(e: TimelineEvent): [string, string] | null {
  switch (e.monsterType) {
    case "DRAGON":
      return e.monsterSubType === "ELDER_DRAGON"
        ? ["Dragon ancestral", "E"]
        : [ANNOTATION_DRAGONS[e.monsterSubType ?? ""] ?? "Drake", "D"];
    case "BARON_NASHOR":
      return ["Baron Nashor", "B"];
    case "RIFTHERALD":
      return ["Hérault", "H"];
    case "ATAKHAN":
      return ["Atakhan", "A"];
    default:
      return null;
  }
}

export function graphAnnotations(events: readonly TimelineEvent[]): Annotation[] {
  const out: Annotation[] = [];
  let firstBloodSeen = false;
  for (const e of events) {
    const at = e.timestampMs;
    if (e.kind === "CHAMPION_SPECIAL_KILL") {
      if (e.killType === "KILL_FIRST_BLOOD" && !firstBloodSeen) {
        firstBloodSeen = true;
        out.push({ timestampMs: at, label: "Premier sang", glyph: "F", color: "var(--amber)" });
      } else if (e.killType === "KILL_ACE") {
        out.push({ timestampMs: at, label: "Ace", glyph: "★", color: "var(--amber)" });
      }
    } else if (e.kind === "ELITE_MONSTER_KILL") {
      const found = monsterAnnotation(e);
      if (found) out.push({ timestampMs: at, label: found[0], glyph: found[1], color: annotationColor(e.killerTeamId) });
    } else if (e.kind === "BUILDING_KILL" && e.buildingType === "INHIBITOR_BUILDING") {
      const credited = e.teamId === 100 ? 200 : 100;
      out.push({ timestampMs: at, label: "Inhibiteur", glyph: "I", color: credited === 100 ? "var(--cyan)" : "var(--magenta)" });
    }
  }
  return out;
}

export const ANNOTATION_LEGEND: readonly [string, string][] = [
  ["D", "Drake"],
  ["E", "Dragon ancestral"],
  ["B", "Baron"],
  ["H", "Hérault"],
  ["A", "Atakhan"],
  ["I", "Inhib"],
  ["F", "Premier sang"],
  ["★", "Ace"],
];
