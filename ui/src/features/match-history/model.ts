// The filters of the match history screen and the champion menu's rules.
import type { ChampionStat } from "../../api/types";

export const ROLE_FILTERS = [
  { value: "TOP", label: "TOP" },
  { value: "JUNGLE", label: "JGL" },
  { value: "MIDDLE", label: "MID" },
  { value: "BOTTOM", label: "ADC" },
  { value: "UTILITY", label: "SUP" },
] as const;

export const ALL_CHAMPIONS = "ALL";

export interface GamesWins {
  games: number;
  wins: number;
}

export interface ChampionMaps {
  statsByName: Map<string, GamesWins>;
  idByName: Map<string, number>;
  nameById: Map<number, string>;
  names: string[];
}

export function championMaps(rows: readonly ChampionStat[] | undefined): ChampionMaps {
  const statsByName = new Map<string, GamesWins>();
  const idByName = new Map<string, number>();
  const nameById = new Map<number, string>();
  for (const r of rows ?? []) {
    statsByName.set(r.championName, { games: r.games, wins: r.wins });
    idByName.set(r.championName, r.championId);
    nameById.set(r.championId, r.championName);
  }
  return { statsByName, idByName, nameById, names: [...idByName.keys()] };
}

// A 0-game row reads 0 %, never NaN.
export const menuWinRate = (s: GamesWins) => Math.round((100 * s.wins) / Math.max(1, s.games));

// Cyan from half the games won: on the ratio itself, as 49.6 % would round
// to 50 %.
export const wonHalf = (wins: number, games: number) => games > 0 && wins * 2 >= games;

// Most games first, ties by name.
export function orderChampionNames(names: readonly string[], stats: ReadonlyMap<string, GamesWins>): string[] {
  const games = (n: string) => stats.get(n)?.games ?? 0;
  return [...names].sort((a, b) => games(b) - games(a) || a.localeCompare(b));
}
