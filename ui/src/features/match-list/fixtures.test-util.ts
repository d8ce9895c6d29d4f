import type { MatchHistoryEntry } from "../../api/types";

// A history entry with plain values; tests change what they look at.
export function entry(over: Partial<MatchHistoryEntry> = {}): MatchHistoryEntry {
  return {
    matchId: "EUW1_1", queueId: 420, gameCreation: Date.UTC(2025, 5, 3, 12), gameDuration: 1800,
    gameVersion: "15.10.679.123", championId: 103, championName: "Ahri", position: "MIDDLE", win: true,
    kills: 5, deaths: 2, assists: 7, cs: 200, goldEarned: 10000, totalDamageDealtToChampions: 20000,
    visionScore: 30, controlWardsPlaced: 1, items: [1, 2, 3, 4, 5, 6, 3340], summonerSpells: [4, 14],
    primaryStyle: 8100, subStyle: 8300, primaryQuorvane: 8112, roleBoundItem: null, teamKills: 24, teamId: 100,
    roster: [],
    ...over,
  };
}
