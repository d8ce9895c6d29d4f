// The overview's figures: highlight picks, objective leaders, dragon souls
// and the small labels of the player rows.
import type { ParticipantDetail, TeamDetail, TeamObjectives } from "../../api/types";
import type { TimelineEvent } from "./timelineTypes";

export const participantCs = (p: ParticipantDetail) => p.totalMinionsKilled + p.neutralMinionsKilled;

export const participantKda = (p: ParticipantDetail) =>
  p.deaths === 0 ? p.kills + p.assists : (p.kills + p.assists) / p.deaths;

// The first element with the greatest value: ties stay with the earlier one.
export function pickBest<T>(list: readonly T[], value: (item: T) => number): T | null {
  let best: T | null = null;
  let bestValue = -Infinity;
  for (const item of list) {
    const v = value(item);
    if (best === null || v > bestValue) {
      best = item;
      bestValue = v;
    }
  }
  return best;
}

export interface Highlights {
  mvp: ParticipantDetail | null;
  damage: ParticipantDetail | null;
  kda: ParticipantDetail | null;
  cs: ParticipantDetail | null;
  gold: ParticipantDetail | null;
  firstBlood: ParticipantDetail | null;
  firstTower: ParticipantDetail | null;
  spree: ParticipantDetail | null;
  multi: ParticipantDetail | null;
  crit: ParticipantDetail | null;
}

export function matchHighlights(all: readonly ParticipantDetail[]): Highlights {
  const winners = all.filter((p) => p.win);
  return {
    mvp: pickBest(winners.length > 0 ? winners : all, participantKda),
    damage: pickBest(all, (p) => p.totalDamageDealtToChampions),
    kda: pickBest(all, participantKda),
    cs: pickBest(all, participantCs),
    gold: pickBest(all, (p) => p.goldEarned),
    firstBlood: all.find((p) => p.firstBloodKill) ?? null,
    firstTower: all.find((p) => p.firstTowerKill) ?? null,
    spree: pickBest(all, (p) => p.largestKillingSpree),
    multi: pickBest(all, (p) => p.largestMultiKill),
    crit: pickBest(all, (p) => p.largestCriticalStrike),
  };
}

const MULTI_LABELS: Readonly<Record<number, string>> = { 2: "DOUBLE", 3: "TRIPLE", 4: "QUADRA", 5: "PENTA" };

export function multiKillLabel(n: number): string {
  if (n <= 1) return "—";
  return MULTI_LABELS[n] ?? `×${n}`;
}

export function multiKillBadge(p: ParticipantDetail): { label: string; count: number } | null {
  if (p.pentaKills > 0) return { label: "PENTA", count: p.pentaKills };
  if (p.quadraKills > 0) return { label: "QUADRA", count: p.quadraKills };
  if (p.tripleKills > 0) return { label: "TRIPLE", count: p.tripleKills };
  return null;
}

export function kaynFormLabel(p: ParticipantDetail): "SLAYER" | "RHAAST" | null {
  if (p.championName !== "Kayn") return null;
  if (p.championTransform === 1) return "SLAYER";
  if (p.championTransform === 2) return "RHAAST";
  return null;
}

export const OBJECTIVE_COLUMNS: readonly { label: string; key: keyof TeamObjectives }[] = [
  { label: "KILLS", key: "championKills" },
  { label: "TOURS", key: "towers" },
  { label: "DRAGONS", key: "dragons" },
  { label: "BARONS", key: "barons" },
  { label: "VOIDS", key: "hordes" },
  { label: "HÉRAUTS", key: "heralds" },
  { label: "INHIBS", key: "inhibitors" },
];

// Per column, the id of the team with strictly the most kills, or null on a
// tie above 0 or when nobody took any.
export function objectiveLeaders(teams: readonly TeamDetail[]): Record<keyof TeamObjectives, number | null> {
  const result = {} as Record<keyof TeamObjectives, number | null>;
  for (const { key } of OBJECTIVE_COLUMNS) {
    let best = 0;
    let leader: number | null = null;
    let tie = false;
    for (const team of teams) {
      const count = team.objectives?.[key]?.kills ?? 0;
      if (count > best) {
        best = count;
        leader = team.teamId;
        tie = false;
      } else if (count === best && best > 0) {
        tie = true;
      }
    }
    result[key] = tie || best === 0 ? null : leader;
  }
  return result;
}

const isDragonKill = (e: TimelineEvent, teamId: number) =>
  e.kind === "ELITE_MONSTER_KILL" && e.monsterType === "DRAGON" && e.killerTeamId === teamId;

export function elderKillCount(events: readonly TimelineEvent[] | null, teamId: number): number {
  if (!events) return 0;
  return events.filter((e) => isDragonKill(e, teamId) && e.monsterSubType === "ELDER_DRAGON").length;
}

const SOUL_NAMES: Readonly<Record<string, string>> = {
  FIRE_DRAGON: "Infernal",
  AIR_DRAGON: "Nuages",
  EARTH_DRAGON: "Montagnes",
  WATER_DRAGON: "Océans",
  CHEMTECH_DRAGON: "Chemtech",
  HEXTECH_DRAGON: "Hextech",
};

// The soul is named by the team's fourth elemental dragon.
export function dragonSoulName(events: readonly TimelineEvent[] | null, teamId: number): string | null {
  if (!events) return null;
  const drakes = events.filter((e) => isDragonKill(e, teamId) && e.monsterSubType !== "ELDER_DRAGON");
  if (drakes.length < 4) return null;
  return SOUL_NAMES[drakes[3].monsterSubType ?? ""] ?? "Âme";
}

export function dragonBadgeText(soul: string | null, elders: number): string | null {
  const parts: string[] = [];
  if (soul) parts.push(`ÂME ${soul.toUpperCase()}`);
  if (elders === 1) parts.push("+ ANCESTRAL");
  else if (elders > 1) parts.push(`+ ${elders}× ANCESTRAL`);
  return parts.length > 0 ? parts.join(" · ") : null;
}

export const killParticipation = (p: ParticipantDetail) =>
  p.teamKills > 0 ? ((p.kills + p.assists) / p.teamKills) * 100 : null;
