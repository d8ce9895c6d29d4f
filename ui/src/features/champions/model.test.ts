import { describe, expect, it } from "vitest";
import type { ChampionListEntry } from "../../static-data";
import { entry } from "../match-list/fixtures.test-util";
import { deriveChampionStats, derivedTiles, formatStreak, routeChampionId, searchCodex } from "./model";

// Matches one hour apart, the first of the list the newest.
const played = (...over: Parameters<typeof entry>[0][]) =>
  over.map((o, i) => entry({ matchId: `M${i}`, gameCreation: 1_000_000_000 - i * 3_600_000, ...o }));
const tile = (d: ReturnType<typeof deriveChampionStats>, label: string) => derivedTiles(d!).find((t) => t.label === label)!.value;

describe("deriveChampionStats", () => {
  it("is none without a match", () => {
    expect(deriveChampionStats([])).toBeNull();
  });

  it.each([
    ["loss, loss, win", [false, false, true], -2, "série de 2 défaites", 3],
    ["twelve wins", Array(12).fill(true), 12, "série de 12 victoires", 10],
    ["one win", [true], 1, "série de 1 victoire", 1],
  ])("streak after %s", (_c, wins, streak, text, recent) => {
    // Given oldest first, to show the order is by time and not by position.
    const d = deriveChampionStats(played(...(wins as boolean[]).map((win) => ({ win }))).reverse());
    expect(d!.streak).toBe(streak);
    expect(formatStreak(d!.streak)).toBe(text);
    expect(d!.recent).toHaveLength(recent);
  });

  it("keeps the newest of equal best KDAs", () => {
    const d = deriveChampionStats(played({ kills: 1, deaths: 1, assists: 0 }, { kills: 6, deaths: 2, assists: 0 }, { kills: 3, deaths: 1, assists: 0 }));
    expect(d!.bestGame!.matchId).toBe("M1");
    expect(d!.maxKda).toBe(3);
  });

  it("counts a 0 s game and a game without team kills in the means", () => {
    const d = deriveChampionStats(
      played({ cs: 300, gameDuration: 1800, kills: 5, assists: 5, teamKills: 20 }, { cs: 50, gameDuration: 0, kills: 5, assists: 5, teamKills: 0 }),
    );
    expect(d!.csPerMin).toBe(5); // (10 + nothing) / 2
    expect(d!.kpPercent).toBe(25); // (50 % + 0 %) / 2
    expect(tile(d, "CS / MIN")).toBe("5.0");
    expect(tile(d, "KP")).toBe("25%");
  });

  it("buckets by exact position", () => {
    const d = deriveChampionStats(
      played({ position: "MID", win: true }, { position: null, win: false }, { position: "UTILITY", win: true }, { position: "middle", win: true }),
    );
    expect(d!.roleSplit.map((b) => [b.key, b.label, b.games, b.wins])).toEqual([
      ["UNKNOWN", "Inconnu", 3, 2],
      ["UTILITY", "Support", 1, 1],
    ]);
  });

  it.each([
    [21_499, "21k"],
    [21_500, "22k"],
  ])("writes %s damage per game as %s", (damage, text) => {
    expect(tile(deriveChampionStats(played({ totalDamageDealtToChampions: damage })), "DMG / PARTIE")).toBe(text);
  });

  it("gives an empty streak text for none", () => {
    expect(formatStreak(0)).toBe("");
  });
});

describe("route champion id", () => {
  it.each([
    ["103", 103],
    ["abc", null],
    ["", null],
    [undefined, null],
    ["12x", null],
  ])("%s", (text, id) => {
    expect(routeChampionId(text)).toBe(id);
  });
});

describe("codex search", () => {
  const list = ["Ashe", "Akshan", "Shaco", "Lux", "Sion"].map((name) => ({ key: name, name }) as ChampionListEntry);
  it.each([
    ["sh", ["Ashe", "Akshan", "Shaco"]],
    ["  SH ", ["Ashe", "Akshan", "Shaco"]],
    ["", ["Ashe", "Akshan", "Shaco", "Lux", "Sion"]],
    ["zz", []],
  ])("for %j", (search, names) => {
    expect(searchCodex(list, search).map((c) => c.name)).toEqual(names);
  });
});
