// The figures of one champion derived from a player's matches on it, and
// the searches of the champion screens.
import type { ChampionStat, MatchHistoryEntry } from "../../api/types";
import type { ChampionListEntry } from "../../static-data";

export const CHAMPION_HISTORY_LIMIT = 500;

export const kdaOf = (kills: number, deaths: number, assists: number) => (deaths > 0 ? (kills + assists) / deaths : kills + assists);

const BUCKET_LABELS: Readonly<Record<string, string>> = {
  TOP: "Top",
  JUNGLE: "Jungle",
  MIDDLE: "Mid",
  BOTTOM: "ADC",
  UTILITY: "Support",
};

// Only the five exact position texts have a bucket of their own.
export function positionBucket(position: string | null | undefined): { key: string; label: string } {
  return position != null && Object.hasOwn(BUCKET_LABELS, position)
    ? { key: position, label: BUCKET_LABELS[position] }
    : { key: "UNKNOWN", label: "Inconnu" };
}

export interface RoleSplit {
  key: string;
  label: string;
  games: number;
  wins: number;
  winrate: number;
}

export interface ChampionDerived {
  championName: string;
  games: number;
  wins: number;
  winrate: number;
  kda: number;
  killsAvg: number;
  deathsAvg: number;
  assistsAvg: number;
  csPerMin: number;
  kpPercent: number;
  damageAvg: number;
  goldAvg: number;
  visionAvg: number;
  durationAvgS: number;
  maxKda: number;
  bestGame: { matchId: string; gameCreation: number; kills: number; deaths: number; assists: number; kda: number; win: boolean } | null;
  streak: number;
  recent: { matchId: string; win: boolean; kills: number; deaths: number; assists: number }[];
  roleSplit: RoleSplit[];
}

export function deriveChampionStats(matches: readonly MatchHistoryEntry[]): ChampionDerived | null {
  if (matches.length === 0) return null;
  const order = [...matches].sort((a, b) => b.gameCreation - a.gameCreation);
  const n = order.length;
  let wins = 0, kills = 0, deaths = 0, assists = 0, cs = 0, kp = 0, damage = 0, gold = 0, vision = 0, duration = 0;
  let maxKda = 0;
  let best: ChampionDerived["bestGame"] = null;
  const buckets = new Map<string, RoleSplit>();
  for (const m of order) {
    if (m.win) wins++;
    kills += m.kills;
    deaths += m.deaths;
    assists += m.assists;
    if (m.gameDuration > 0) cs += m.cs / (m.gameDuration / 60);
    if (m.teamKills > 0) kp += (m.kills + m.assists) / m.teamKills;
    damage += m.totalDamageDealtToChampions;
    gold += m.goldEarned;
    vision += m.visionScore;
    duration += m.gameDuration;
    const k = kdaOf(m.kills, m.deaths, m.assists);
    if (k > maxKda) maxKda = k;
    // Strictly greater: among equal KDAs the newest stays the best.
    if (best === null || k > best.kda) {
      best = { matchId: m.matchId, gameCreation: m.gameCreation, kills: m.kills, deaths: m.deaths, assists: m.assists, kda: k, win: m.win };
    }
    const { key, label } = positionBucket(m.position);
    const b = buckets.get(key) ?? { key, label, games: 0, wins: 0, winrate: 0 };
    b.games++;
    if (m.win) b.wins++;
    buckets.set(key, b);
  }
  let run = 0;
  while (run < n && order[run].win === order[0].win) run++;
  const roleSplit = [...buckets.values()]
    .map((b) => ({ ...b, winrate: (b.wins / b.games) * 100 }))
    .sort((a, b) => b.games - a.games);
  return {
    championName: order[0].championName,
    games: n,
    wins,
    winrate: (wins / n) * 100,
    kda: kdaOf(kills, deaths, assists),
    killsAvg: kills / n,
    deathsAvg: deaths / n,
    assistsAvg: assists / n,
    csPerMin: cs / n,
    kpPercent: (kp / n) * 100,
    damageAvg: damage / n,
    goldAvg: gold / n,
    visionAvg: vision / n,
    durationAvgS: duration / n,
    maxKda,
    bestGame: best,
    streak: order[0].win ? run : -run,
    recent: order.slice(0, 10).map((m) => ({ matchId: m.matchId, win: m.win, kills: m.kills, deaths: m.deaths, assists: m.assists })),
    roleSplit,
  };
}

export function formatStreak(streak: number): string {
  if (streak === 0) return "";
  const size = Math.abs(streak);
  return `série de ${size} ${streak > 0 ? "victoire" : "défaite"}${size > 1 ? "s" : ""}`;
}

export const thousands = (value: number) => `${Math.round(value / 1000)}k`;

export interface DerivedTile {
  label: string;
  value: string;
  tone?: "win" | "loss";
}

export function derivedTiles(d: ChampionDerived): DerivedTile[] {
  return [
    { label: "PARTIES", value: String(d.games) },
    { label: "WINRATE", value: `${d.winrate.toFixed(0)}%`, tone: d.winrate >= 50 ? "win" : "loss" },
    { label: "KDA", value: d.kda.toFixed(2) },
    { label: "K / D / A MOY.", value: `${d.killsAvg.toFixed(1)} / ${d.deathsAvg.toFixed(1)} / ${d.assistsAvg.toFixed(1)}` },
    { label: "KP", value: `${d.kpPercent.toFixed(0)}%` },
    { label: "CS / MIN", value: d.csPerMin.toFixed(1) },
    { label: "DMG / PARTIE", value: thousands(d.damageAvg) },
    { label: "OR / PARTIE", value: thousands(d.goldAvg) },
    { label: "VISION / PARTIE", value: d.visionAvg.toFixed(0) },
    { label: "DURÉE MOY.", value: `${Math.round(d.durationAvgS / 60)} min` },
  ];
}

// The route's champion id; null for anything but a finite number.
export function routeChampionId(text: string | undefined): number | null {
  if (text === undefined || text.trim() === "") return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

export function championDisplayName(derived: ChampionDerived | null, rows: readonly ChampionStat[] | undefined, id: number | null, routeText: string): string {
  return derived?.championName ?? (id === null ? undefined : rows?.find((r) => r.championId === id)?.championName) ?? `Champion ${routeText}`;
}

export function searchChampionRows(rows: readonly ChampionStat[], search: string): ChampionStat[] {
  const needle = search.trim().toLowerCase();
  return needle ? rows.filter((r) => r.championName.toLowerCase().includes(needle)) : [...rows];
}

export function searchCodex(list: readonly ChampionListEntry[], search: string): ChampionListEntry[] {
  const needle = search.trim().toLowerCase();
  return needle ? list.filter((c) => c.name.toLowerCase().includes(needle)) : [...list];
}
