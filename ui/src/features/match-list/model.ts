// The pure side of the match rows and lists: what a row shows, the lane
// matchup, the summary of a loaded list and its grouping by day.
import type { MatchHistoryEntry, RosterParticipant } from "../../api/types";
import { formatDuration, formatQueueLabel, formatRelativeTime, positionIconUrl } from "../../static-data";

export const QUEUE_SOLO_DUO = 420;
export const PAGE_SIZE = 50;
export const DAY_LIMIT = 500;
const DAY_MS = 86_400_000;

// "15.10.679.123" -> "P15.10"; null unless the first two parts are there.
export function patchLabel(version: string | null | undefined): string | null {
  if (!version) return null;
  const [major, minor] = version.split(".");
  return major && minor ? `P${major}.${minor}` : null;
}

export const kdaRatioLabel = (kills: number, deaths: number, assists: number) =>
  deaths === 0 ? "Parfait" : ((kills + assists) / deaths).toFixed(2);

export const controlWardsLabel = (count: number) => `${count} pink${count >= 2 ? "s" : ""}`;

// A game shorter than a minute counts as one minute.
export const gameMinutes = (durationS: number) => Math.max(durationS / 60, 1);
export const perMinuteLabel = (value: number, durationS: number) => (value / gameMinutes(durationS)).toFixed(1);

export const killParticipation = (kills: number, assists: number, teamKills: number) =>
  teamKills > 0 ? Math.round(((kills + assists) / teamKills) * 100) : null;

export function matchHref(matchId: string, rootPuuid?: string | null): string {
  return rootPuuid ? `/m/${matchId}?root=${encodeURIComponent(rootPuuid)}` : `/m/${matchId}`;
}

// --- lane matchup ---------------------------------------------------------------

export interface MatchupSlot {
  championName: string;
  position: string;
  isPrimary: boolean;
}
export interface Matchup {
  ally: MatchupSlot[];
  enemy: MatchupSlot[];
}

export const LANE_PARTNER: Readonly<Record<string, string>> = {
  TOP: "JUNGLE",
  JUNGLE: "MIDDLE",
  MIDDLE: "JUNGLE",
  BOTTOM: "UTILITY",
  UTILITY: "BOTTOM",
};

const upper = (p: string | null | undefined) => (p ?? "").toUpperCase();

export function laneMatchup(roster: RosterParticipant[], position: string | null | undefined, teamId: number): Matchup | null {
  if (roster.length === 0 || !position || (teamId !== 100 && teamId !== 200)) return null;
  const own = position.toUpperCase();
  const partner = LANE_PARTNER[own];
  if (!partner) return null;
  const other = teamId === 100 ? 200 : 100;
  const find = (team: number, pos: string) => roster.find((r) => r.teamId === team && upper(r.position) === pos);
  const allyMain = find(teamId, own);
  const enemyMain = find(other, own);
  if (!allyMain || !enemyMain) return null;
  const slot = (r: RosterParticipant, isPrimary: boolean): MatchupSlot => ({
    championName: r.championName,
    position: upper(r.position),
    isPrimary,
  });
  const side = (main: RosterParticipant, team: number) => {
    const mate = find(team, partner);
    return mate ? [slot(main, true), slot(mate, false)] : [slot(main, true)];
  };
  return { ally: side(allyMain, teamId), enemy: side(enemyMain, other) };
}

// --- row model -------------------------------------------------------------------

export interface RowLabels {
  matchHref: string;
  resultLabel: string;
  queueLabel: string;
  relativeTimeLabel: string;
  patchLabel: string | null;
  durationLabel: string;
  kdaRatioLabel: string;
  controlWardsLabel: string;
  killParticipation: number | null;
  csPerMinuteLabel: string;
  visionPerMinuteLabel: string;
  roleIconUrl: string | null;
  mainItems: number[];
  trinket: number | null;
  questSlot: number | null;
}

// Everything of the row model that needs no static data.
export function rowLabels(m: MatchHistoryEntry, rootPuuid?: string | null, nowMs = Date.now()): RowLabels {
  const items = m.items ?? [];
  return {
    matchHref: matchHref(m.matchId, rootPuuid),
    resultLabel: m.win ? "Victoire" : "Défaite",
    queueLabel: formatQueueLabel(m.queueId),
    relativeTimeLabel: formatRelativeTime(m.gameCreation, nowMs),
    patchLabel: patchLabel(m.gameVersion),
    durationLabel: formatDuration(m.gameDuration),
    kdaRatioLabel: kdaRatioLabel(m.kills, m.deaths, m.assists),
    controlWardsLabel: controlWardsLabel(m.controlWardsPlaced),
    killParticipation: killParticipation(m.kills, m.assists, m.teamKills),
    csPerMinuteLabel: perMinuteLabel(m.cs, m.gameDuration),
    visionPerMinuteLabel: perMinuteLabel(m.visionScore, m.gameDuration),
    roleIconUrl: m.position ? positionIconUrl(m.position) : null,
    mainItems: Array.from({ length: 6 }, (_, i) => items[i] ?? 0),
    trinket: items[6] ? items[6] : null,
    questSlot: m.roleBoundItem ?? null,
  };
}

// --- win-rate tones ---------------------------------------------------------------

export type Tone = "cyan" | "magenta" | "dim" | "text";

export const TONE_CLASS: Readonly<Record<Tone, string>> = {
  cyan: "win-text",
  magenta: "loss-text",
  dim: "dim-text",
  text: "",
};

// Lists of matches: cyan from 50 %, below that magenta with at least one win, dim without.
export function winRateTone(percent: number, wins: number): Tone {
  if (percent >= 50) return "cyan";
  return wins > 0 ? "magenta" : "dim";
}

export const percentOf = (part: number, total: number) => (total > 0 ? Math.round((part / total) * 100) : 0);

// --- summary -----------------------------------------------------------------------

export interface ChampionSummary {
  championName: string;
  games: number;
  wins: number;
  winRate: number;
}

export interface MatchSummary {
  total: number;
  wins: number;
  losses: number;
  winRate: number;
  kdaRatio: number;
  isPerfectKda: boolean;
  csPerMinute: number;
  killParticipation: number | null;
  recentForm: { matchId: string; win: boolean }[];
  topChampions: ChampionSummary[];
}

export function summarizeMatches(items: MatchHistoryEntry[]): MatchSummary | null {
  if (items.length === 0) return null;
  let wins = 0, kills = 0, deaths = 0, assists = 0, teamKills = 0, cs = 0, minutes = 0;
  const champions = new Map<string, ChampionSummary>();
  for (const m of items) {
    if (m.win) wins++;
    kills += m.kills;
    deaths += m.deaths;
    assists += m.assists;
    teamKills += m.teamKills;
    cs += m.cs;
    minutes += gameMinutes(m.gameDuration);
    const c = champions.get(m.championName) ?? { championName: m.championName, games: 0, wins: 0, winRate: 0 };
    c.games++;
    if (m.win) c.wins++;
    champions.set(m.championName, c);
  }
  const total = items.length;
  const isPerfectKda = deaths === 0;
  // A stable sort keeps ties in the order of their first appearance.
  const topChampions = [...champions.values()]
    .map((c) => ({ ...c, winRate: percentOf(c.wins, c.games) }))
    .sort((a, b) => b.games - a.games)
    .slice(0, 5);
  return {
    total,
    wins,
    losses: total - wins,
    winRate: percentOf(wins, total),
    kdaRatio: isPerfectKda ? kills + assists : (kills + assists) / deaths,
    isPerfectKda,
    csPerMinute: cs / minutes,
    killParticipation: killParticipation(kills, assists, teamKills),
    recentForm: items.slice(0, 10).map((m) => ({ matchId: m.matchId, win: m.win })),
    topChampions,
  };
}

// --- days (UTC calendar days, whatever the local time zone) ---------------------

const WEEKDAYS = ["dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"];
const MONTHS = [
  "janvier", "février", "mars", "avril", "mai", "juin",
  "juillet", "août", "septembre", "octobre", "novembre", "décembre",
];

const two = (n: number) => String(n).padStart(2, "0");

export function utcDayKey(timeMs: number): string {
  const d = new Date(timeMs);
  return `${d.getUTCFullYear()}-${two(d.getUTCMonth() + 1)}-${two(d.getUTCDate())}`;
}

// "2025-06-03" -> its 00:00 UTC in epoch milliseconds; null when not a day.
export function utcDayStart(isoDate: string): number | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(isoDate);
  if (!m) return null;
  const ms = Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return utcDayKey(ms) === isoDate ? ms : null;
}

// The fromMs/toMs pair of one day's query.
export function utcDayRange(isoDate: string): { fromMs: number; toMs: number } | null {
  const start = utcDayStart(isoDate);
  return start === null ? null : { fromMs: start, toMs: start + DAY_MS };
}

// "mardi 03 juin 2025" for "2025-06-03".
export function frenchDayLabel(isoDate: string): string {
  const start = utcDayStart(isoDate);
  if (start === null) return isoDate;
  const d = new Date(start);
  return `${WEEKDAYS[d.getUTCDay()]} ${two(d.getUTCDate())} ${MONTHS[d.getUTCMonth()]} ${d.getUTCFullYear()}`;
}

export interface DayGroup {
  isoDate: string;
  label: string;
  matches: MatchHistoryEntry[];
  wins: number;
  losses: number;
}

export function groupMatchesByDay(items: MatchHistoryEntry[]): DayGroup[] {
  const groups: DayGroup[] = [];
  const byKey = new Map<string, DayGroup>();
  for (const m of items) {
    const key = utcDayKey(m.gameCreation);
    let g = byKey.get(key);
    if (!g) {
      g = { isoDate: key, label: frenchDayLabel(key).toUpperCase(), matches: [], wins: 0, losses: 0 };
      byKey.set(key, g);
      groups.push(g);
    }
    g.matches.push(m);
    if (m.win) g.wins++;
    else g.losses++;
  }
  return groups;
}

export const partiesWord = (n: number) => (n > 1 ? "parties" : "partie");
