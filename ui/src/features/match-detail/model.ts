// The page frame's decisions: address parameters, root player, selected
// player and the header texts.
import type { MatchDetail, ParticipantDetail, TeamDetail } from "../../api/types";
import { formatQueueLabel } from "../../static-data";

export const MATCH_TABS = ["overview", "graphiques", "build", "timeline"] as const;
export type MatchTab = (typeof MATCH_TABS)[number];

export const TAB_LABELS: Readonly<Record<MatchTab, string>> = {
  overview: "APERÇU",
  graphiques: "GRAPHIQUES",
  build: "BUILD & RUNES",
  timeline: "TIMELINE",
};

export function tabFromParam(value: string | null): MatchTab {
  return (MATCH_TABS as readonly string[]).includes(value ?? "") ? (value as MatchTab) : "overview";
}

// The query after choosing a tab: every other parameter kept, "overview"
// written as no `tab` at all.
export function withTab(params: URLSearchParams, tab: MatchTab): URLSearchParams {
  const next = new URLSearchParams(params);
  if (tab === "overview") next.delete("tab");
  else next.set("tab", tab);
  return next;
}

export function withPlayer(params: URLSearchParams, puuid: string): URLSearchParams {
  const next = new URLSearchParams(params);
  next.set("player", puuid);
  return next;
}

export interface RootContext {
  participant: ParticipantDetail;
  team: TeamDetail;
}

// The first participant, teams in order, whose puuid is exactly `root`.
export function rootContext(match: MatchDetail, root: string | null): RootContext | null {
  if (!root) return null;
  for (const team of match.teams) {
    for (const participant of team.participants) {
      if (participant.puuid === root) return { participant, team };
    }
  }
  return null;
}

export const allParticipants = (teams: readonly TeamDetail[]) => teams.flatMap((t) => t.participants);

export function selectedPlayer(match: MatchDetail, player: string | null, root: RootContext | null): string | null {
  if (player) return player;
  if (root) return root.participant.puuid;
  return match.teams[0]?.participants[0]?.puuid ?? null;
}

// "15.10.123.4567" -> "15.10"; "—" without a version.
export function patchLabel(gameVersion: string | null | undefined): string {
  if (!gameVersion) return "—";
  return gameVersion.split(".").slice(0, 2).join(".");
}

const WEEKDAYS = ["dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"];
const MONTHS = [
  "janvier", "février", "mars", "avril", "mai", "juin",
  "juillet", "août", "septembre", "octobre", "novembre", "décembre",
];
const two = (n: number) => String(n).padStart(2, "0");

// Local time: "samedi 19 décembre 2026 · 14:05".
export function formatMatchDate(epochMs: number): string {
  const d = new Date(epochMs);
  return (
    `${WEEKDAYS[d.getDay()]} ${d.getDate()} ${MONTHS[d.getMonth()]} ${d.getFullYear()}` +
    ` · ${two(d.getHours())}:${two(d.getMinutes())}`
  );
}

export const queueHeader = (queueId: number) => formatQueueLabel(queueId).toUpperCase();

export function perspectiveRiotId(root: RootContext | null): { gameName: string; tagLine: string } | null {
  if (!root) return null;
  return { gameName: root.participant.gameName ?? "", tagLine: root.participant.tagLine ?? "" };
}

const APEX_CODES: Readonly<Record<string, string>> = {
  MASTER: "MS",
  GRANDMASTER: "GM",
  CHALLENGER: "CH",
  UNRANKED: "—",
};
const DIVISIONS: Readonly<Record<string, string>> = { I: "1", II: "2", III: "3", IV: "4" };

export function rankShortCode(tier: string, division: string | null | undefined): string {
  const upper = tier.toUpperCase();
  return APEX_CODES[upper] ?? upper.charAt(0) + (DIVISIONS[(division ?? "").toUpperCase()] ?? "");
}

const TONES: Readonly<Record<string, string>> = {
  IRON: "faint-text",
  BRONZE: "amber-text",
  SILVER: "dim-text",
  GOLD: "amber-text",
  PLATINUM: "win-text",
  EMERALD: "win-text",
  DIAMOND: "win-text",
  MASTER: "loss-text",
  GRANDMASTER: "loss-text",
  CHALLENGER: "amber-text",
};

export const rankToneClass = (tier: string) => TONES[tier.toUpperCase()] ?? "faint-text";

// "Diamond II · 47 LP".
export function rankTitle(tier: string, division: string | null | undefined, lp: number | null | undefined): string {
  let title = tier.charAt(0) + tier.slice(1).toLowerCase();
  if (division) title += ` ${division}`;
  if (lp != null) title += ` · ${lp} LP`;
  return title;
}

// Team colour tokens: 100 cyan, 200 magenta, anything else amber.
export function teamColor(teamId: number | null | undefined): string {
  if (teamId === 100) return "var(--cyan)";
  if (teamId === 200) return "var(--magenta)";
  return "var(--amber)";
}

export const teamWord = (teamId: number) => (teamId === 100 ? "bleue" : "rouge");

export const displayName = (p: { gameName: string | null; championName: string }) => p.gameName || p.championName;
