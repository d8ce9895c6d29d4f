import { describe, expect, it } from "vitest";
import type { CoPlayer, CoplayerMatch } from "../../api/types";
import { entry } from "../match-list/fixtures.test-util";
import { filterCoplayers, pageCount, pageRows, rateCell, sideOf, sortCoplayers, splitShared } from "./model";

const co = (puuid: string, over: Partial<CoPlayer> = {}): CoPlayer => ({
  puuid, gameName: `N${puuid}`, tagLine: "EUW", totalGames: 1, gamesWith: 0, winsWith: 0, gamesVs: 0, winsVs: 0,
  lastMatchId: "", lastPlayedAt: 0, lastCrawledAt: null, ...over,
});

describe("co-player table", () => {
  it("sorts a 0 % side before players never met there, keeping the service's order among those", () => {
    const list = [co("a"), co("b", { gamesWith: 2, winsWith: 0 }), co("c"), co("d", { gamesWith: 4, winsWith: 3 })];
    expect(sortCoplayers(list, "winrateWith").map((p) => p.puuid)).toEqual(["d", "b", "a", "c"]);
    expect(sortCoplayers(list, "gamesWith").map((p) => p.puuid)).toEqual(["d", "b", "a", "c"]);
  });

  it.each([
    ["euw", ["a", "b"]],
    ["  EuW1 ", ["b"]],
    ["7f3a-", ["c-7F3A-90"]],
    ["", ["a", "b", "c-7F3A-90"]],
  ])("search %j", (search, kept) => {
    const list = [co("a"), co("b", { tagLine: "euw1" }), co("c-7F3A-90", { gameName: null, tagLine: null })];
    expect(filterCoplayers(list, search).map((p) => p.puuid)).toEqual(kept);
  });

  it.each([
    [0, 1, 0],
    [20, 1, 20],
    [41, 3, 1],
  ])("%s players make %s pages, the last with %s rows", (n, pages, last) => {
    const rows = Array.from({ length: n }, (_, i) => i);
    expect(pageCount(n)).toBe(pages);
    expect(pageRows(rows, pages - 1)).toHaveLength(last);
  });
});

describe("shared matches", () => {
  const m = (playedWith: boolean, i: number): CoplayerMatch => ({ entry: entry({ matchId: `M${i}` }), playedWith, otherChampionName: "Lux" });
  it.each([
    ["vs", "vs", [true, true], 0],
    ["with", "with", [true, false, true], 2],
    ["odd", "all", [true, false], 2],
    [null, "all", [], 0],
  ])("side %j", (param, side, sides, shown) => {
    expect(sideOf(param)).toBe(side);
    const split = splitShared(sides.map(m), sideOf(param));
    expect(split.shown).toHaveLength(shown);
    expect(split.withCount + split.vsCount).toBe(sides.length);
  });
});

describe("rateCell", () => {
  it.each([
    [0, 0, null],
    [10, 5, { record: "5-5", percent: "50%", win: true }],
    // 49.6 % rounds to 50 % but is below half.
    [250, 124, { record: "124-126", percent: "50%", win: false }],
    [3, 1, { record: "1-2", percent: "33%", win: false }],
  ])("%i games, %i wins", (games, wins, cell) => expect(rateCell(games, wins)).toEqual(cell));
});
