// The pure side of the profile overview: the tab matchers, the role
// selection, the KPI tiles, and the texts of times.
import type { AggregateStats, RoleStat } from "../../api/types";
import { profilePath } from "../../riot-id/riotId";

export interface ProfileTab {
  label: string;
  segment: string;
  matcher: (pathname: string) => boolean;
}

export const PROFILE_TABS: readonly ProfileTab[] = [
  { label: "APERÇU", segment: "", matcher: (p) => /^\/p\/[^/]+\/[^/]+\/?$/.test(p) },
  { label: "CHAMPIONS", segment: "/champions", matcher: (p) => /\/champions(\/[^/]+)?$/.test(p) },
  { label: "HISTORIQUE", segment: "/lp-gains", matcher: (p) => p.endsWith("/lp-gains") },
  { label: "CO-JOUEURS", segment: "/coplayers", matcher: (p) => /\/coplayers(\/[^/]+)?$/.test(p) },
  { label: "EN DIRECT", segment: "/live", matcher: (p) => p.endsWith("/live") },
];

// Links of the profile screens always carry the season ("all" for none).
export const seasonQuery = (selectorValue: string) => `?season=${encodeURIComponent(selectorValue)}`;
export const championsHref = (gameName: string, tagLine: string, selectorValue: string) =>
  `${profilePath(gameName, tagLine)}/champions${seasonQuery(selectorValue)}`;
export const championHref = (gameName: string, tagLine: string, championId: number, selectorValue: string) =>
  `${profilePath(gameName, tagLine)}/champions/${championId}${seasonQuery(selectorValue)}`;
export const historyHref = (gameName: string, tagLine: string, selectorValue: string) =>
  `${profilePath(gameName, tagLine)}/lp-gains${seasonQuery(selectorValue)}`;

// --- roles --------------------------------------------------------------------------

export const ROLE_ORDER = ["TOP", "JUNGLE", "MIDDLE", "BOTTOM", "UTILITY"] as const;
export const ALL_ROLES = "all";

// The `role` parameter when a row of the player's role statistics has that
// position (compared in upper case); "all" otherwise.
export function selectedRole(param: string | null, roles: RoleStat[] | undefined): string {
  const wanted = (param ?? ALL_ROLES).toUpperCase();
  return roles?.some((r) => r.position.toUpperCase() === wanted) ? wanted : ALL_ROLES;
}

// An unknown position sorts before TOP.
export function sortRoles(roles: RoleStat[]): RoleStat[] {
  const rank = (r: RoleStat) => ROLE_ORDER.indexOf(r.position.toUpperCase() as (typeof ROLE_ORDER)[number]);
  return [...roles].sort((a, b) => rank(a) - rank(b));
}

export function roleStatAsAggregate(r: RoleStat): AggregateStats {
  const ka = r.kills + r.assists;
  return {
    gamesCount: r.games,
    wins: r.wins,
    losses: r.games - r.wins,
    avgKda: r.deaths > 0 ? ka / r.deaths : ka,
    avgCsPerMin: r.avgCsPerMin,
    avgVisionScore: r.avgVisionScore,
    topChampions: [],
  };
}

export interface KpiTile {
  label: string;
  value: string;
  suffix?: string;
  hint?: string;
}

export function seasonKpiTiles(a: AggregateStats, killParticipation: number | null | undefined): KpiTile[] {
  const p = a.gamesCount > 0 ? (a.wins / a.gamesCount) * 100 : 0;
  const k = killParticipation == null ? null : Math.round(killParticipation * 100);
  return [
    { label: "PARTIES", value: String(a.gamesCount), hint: `${a.wins}V ${a.losses}D` },
    { label: "TAUX DE VICTOIRE", value: p.toFixed(0), suffix: "%" },
    { label: "KDA MOY", value: a.avgKda.toFixed(2) },
    { label: "CS/MIN", value: a.avgCsPerMin.toFixed(1) },
    { label: "VISION/PARTIE", value: a.avgVisionScore.toFixed(0) },
    { label: "PARTICIPATION", value: k === null ? "—" : String(k), suffix: k === null ? undefined : "%" },
  ];
}

// --- times ---------------------------------------------------------------------------

export function formatUpdatedAgo(timeMs: number, nowMs: number = Date.now()): string {
  const minutes = Math.trunc((nowMs - timeMs) / 60_000);
  if (minutes < 1) return "À L'INSTANT";
  if (minutes < 60) return `${minutes} MIN`;
  const hours = Math.trunc(minutes / 60);
  if (hours < 24) return `${hours}H`;
  return `${Math.trunc(hours / 24)}J`;
}

// The time a live game has run: the larger of the time since its start (none
// or 0: now) and the length the service gave, as minutes:seconds.
export function liveElapsed(gameStartTime: number | null | undefined, gameLength: number, nowMs: number = Date.now()): string {
  const sinceStart = gameStartTime ? Math.max(Math.trunc((nowMs - gameStartTime) / 1000), 0) : 0;
  const shown = Math.max(sinceStart, Math.trunc(gameLength || 0));
  return `${Math.floor(shown / 60)}:${String(shown % 60).padStart(2, "0")}`;
}
