// The rules of the co-player table and of the shared matches.
import type { CoPlayer, CoplayerMatch } from "../../api/types";
import { profilePath } from "../../riot-id/riotId";
import { seasonQuery } from "../profile/model";

export const COPLAYERS_PAGE_SIZE = 20;
export type CoplayerSortKey = "totalGames" | "gamesWith" | "gamesVs" | "winrateWith" | "winrateVs";
export type CoplayerSide = "all" | "with" | "vs";

// A side never played sorts after every rate, even 0 %.
export function coplayerSortValue(p: CoPlayer, key: CoplayerSortKey): number {
  switch (key) {
    case "winrateWith":
      return p.gamesWith > 0 ? p.winsWith / p.gamesWith : -1;
    case "winrateVs":
      return p.gamesVs > 0 ? p.winsVs / p.gamesVs : -1;
    default:
      return p[key];
  }
}

export function filterCoplayers(list: readonly CoPlayer[], search: string): CoPlayer[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return [...list];
  return list.filter(
    (p) => `${p.gameName ?? ""}#${p.tagLine ?? ""}`.toLowerCase().includes(needle) || p.puuid.toLowerCase().includes(needle),
  );
}

// Largest first; the sort is stable, so ties keep the service's order.
export const sortCoplayers = (list: readonly CoPlayer[], key: CoplayerSortKey) =>
  [...list].sort((a, b) => coplayerSortValue(b, key) - coplayerSortValue(a, key));

export const pageCount = (rows: number) => Math.max(1, Math.ceil(rows / COPLAYERS_PAGE_SIZE));

export function pageRows<T>(rows: readonly T[], page: number): T[] {
  return rows.slice(page * COPLAYERS_PAGE_SIZE, (page + 1) * COPLAYERS_PAGE_SIZE);
}

export const shortPuuid = (puuid: string) => `${puuid.slice(0, 12)}…`;

export const riotIdOf = (p: Pick<CoPlayer, "gameName" | "tagLine"> | undefined) =>
  p?.gameName && p.tagLine ? { gameName: p.gameName, tagLine: p.tagLine } : null;

export const coplayersHref = (gameName: string, tagLine: string, selectorValue: string) =>
  `${profilePath(gameName, tagLine)}/coplayers${seasonQuery(selectorValue)}`;
export const coplayerMatchesHref = (gameName: string, tagLine: string, puuid: string, selectorValue: string) =>
  `${profilePath(gameName, tagLine)}/coplayers/${encodeURIComponent(puuid)}${seasonQuery(selectorValue)}`;

export function sideOf(param: string | null): CoplayerSide {
  return param === "with" || param === "vs" ? param : "all";
}

export function splitShared(matches: readonly CoplayerMatch[], side: CoplayerSide) {
  const withCount = matches.filter((m) => m.playedWith).length;
  const shown = side === "all" ? [...matches] : matches.filter((m) => m.playedWith === (side === "with"));
  return { total: matches.length, withCount, vsCount: matches.length - withCount, shown };
}

export function rateCell(games: number, wins: number) {
  if (games <= 0) return null;
  const p = Math.round((wins / games) * 100);
  // On the ratio, not the rounded figure: 49.6 % is below half.
  return { record: `${wins}-${games - wins}`, percent: `${p}%`, win: wins * 2 >= games };
}
