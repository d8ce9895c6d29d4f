// The 26 statistics of the comparison charts, in menu order.
import type { ParticipantDetail } from "../../api/types";
import { fixed, formatStatNumber, perMinute, rounded } from "./format";
import { participantCs } from "./overview";

export type StatFormat = "stat" | "plain" | "rounded" | "one" | "two";

export interface ChartStat {
  group: string;
  key: string;
  label: string;
  value: (p: ParticipantDetail, gameDuration: number) => number;
  format: StatFormat;
}

const field = (name: keyof ParticipantDetail) => (p: ParticipantDetail) => Number(p[name] ?? 0);

const G_DMG = "Dégâts infligés aux champions";
const G_STRUCT = "Dégâts aux structures & objectifs";
const G_TAKEN = "Dégâts subis & mitigation";
const G_HEAL = "Soins & boucliers (équipe)";
const G_VISION = "Vision";
const G_ECO = "Économie & CS";
const G_FIGHT = "Combat";

export const CHART_STATS: readonly ChartStat[] = [
  { group: G_DMG, key: "dmgChamp_total", label: "Dégâts totaux", value: field("totalDamageDealtToChampions"), format: "stat" },
  { group: G_DMG, key: "dmgChamp_phys", label: "Dégâts physiques", value: field("physicalDamageToChampions"), format: "stat" },
  { group: G_DMG, key: "dmgChamp_mag", label: "Dégâts magiques", value: field("magicDamageToChampions"), format: "stat" },
  { group: G_DMG, key: "dmgChamp_true", label: "Dégâts bruts", value: field("trueDamageToChampions"), format: "stat" },
  { group: G_DMG, key: "dmgChamp_perMin", label: "Dégâts / min", value: (p, d) => perMinute(p.totalDamageDealtToChampions, d), format: "rounded" },
  { group: G_STRUCT, key: "dmgTurrets", label: "Dégâts aux tourelles", value: field("damageDealtToTurrets"), format: "stat" },
  { group: G_STRUCT, key: "dmgObjectives", label: "Dégâts aux objectifs", value: field("damageDealtToObjectives"), format: "stat" },
  { group: G_TAKEN, key: "dmgTaken", label: "Dégâts subis", value: field("totalDamageTaken"), format: "stat" },
  { group: G_TAKEN, key: "dmgMitigated", label: "Auto-mitigés", value: field("damageSelfMitigated"), format: "stat" },
  { group: G_HEAL, key: "healsOnTeam", label: "Soins sur alliés", value: field("totalHealsOnTeammates"), format: "stat" },
  { group: G_HEAL, key: "shieldsOnTeam", label: "Boucliers sur alliés", value: field("totalDamageShieldedOnTeammates"), format: "stat" },
  { group: G_VISION, key: "visionScore", label: "Vision score", value: field("visionScore"), format: "plain" },
  { group: G_VISION, key: "visionPerMin", label: "Vision / min", value: (p, d) => perMinute(p.visionScore, d), format: "two" },
  { group: G_VISION, key: "wardsPlaced", label: "Wards posées", value: field("wardsPlaced"), format: "plain" },
  { group: G_VISION, key: "wardsKilled", label: "Wards ennemies kill", value: field("wardsKilled"), format: "plain" },
  { group: G_VISION, key: "controlWards", label: "Pinks (control wards)", value: field("controlWardsPlaced"), format: "plain" },
  { group: G_ECO, key: "goldEarned", label: "Gold gagné", value: field("goldEarned"), format: "stat" },
  { group: G_ECO, key: "goldSpent", label: "Gold dépensé", value: field("goldSpent"), format: "stat" },
  { group: G_ECO, key: "goldPerMin", label: "Gold / min", value: (p, d) => perMinute(p.goldEarned, d), format: "rounded" },
  { group: G_ECO, key: "csTotal", label: "CS total", value: (p) => participantCs(p), format: "plain" },
  { group: G_ECO, key: "csPerMin", label: "CS / min", value: (p, d) => perMinute(participantCs(p), d), format: "one" },
  { group: G_ECO, key: "csNeutral", label: "CS jungle (allié+ennemi)", value: field("neutralMinionsKilled"), format: "plain" },
  { group: G_FIGHT, key: "kills", label: "Kills", value: field("kills"), format: "plain" },
  { group: G_FIGHT, key: "deaths", label: "Morts", value: field("deaths"), format: "plain" },
  { group: G_FIGHT, key: "assists", label: "Assistances", value: field("assists"), format: "plain" },
  { group: G_FIGHT, key: "timeCC", label: "Temps de CC ennemi (s)", value: field("timeCCingOthers"), format: "plain" },
];

export function formatStat(value: number, format: StatFormat): string {
  switch (format) {
    case "stat":
      return formatStatNumber(value);
    case "rounded":
      return rounded(value);
    case "one":
      return fixed(value, 1);
    case "two":
      return fixed(value, 2);
    default:
      return String(value);
  }
}

// The groups in menu order, each with its statistics.
export function chartGroups(): { group: string; stats: ChartStat[] }[] {
  const groups: { group: string; stats: ChartStat[] }[] = [];
  for (const stat of CHART_STATS) {
    const last = groups[groups.length - 1];
    if (last && last.group === stat.group) last.stats.push(stat);
    else groups.push({ group: stat.group, stats: [stat] });
  }
  return groups;
}

// The scale's maximum: the greatest value, and at least 1.
export function chartMax(values: readonly number[]): number {
  return Math.max(1, ...values);
}

export const barPercent = (value: number, max: number) => (max > 0 ? (value / max) * 100 : 0);
