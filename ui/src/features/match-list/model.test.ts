import { afterEach, describe, expect, it } from "vitest";
import type { RosterParticipant } from "../../api/types";
import { entry } from "./fixtures.test-util";
import { groupMatchesByDay, laneMatchup, rowLabels, summarizeMatches, utcDayRange, winRateTone } from "./model";

describe("rowLabels", () => {
  it.each([
    ["no death", { deaths: 0 }, { kdaRatioLabel: "Parfait" }],
    ["a ratio", { kills: 3, deaths: 4, assists: 4 }, { kdaRatioLabel: "1.75" }],
    ["30 s counts as a minute", { gameDuration: 30, cs: 12, visionScore: 3 }, { csPerMinuteLabel: "12.0", visionPerMinuteLabel: "3.0" }],
    ["per minute", { gameDuration: 1500, cs: 180 }, { csPerMinuteLabel: "7.2" }],
    ["two pinks", { controlWardsPlaced: 2 }, { controlWardsLabel: "2 pinks" }],
    ["one pink", { controlWardsPlaced: 1 }, { controlWardsLabel: "1 pink" }],
    ["no pink", { controlWardsPlaced: 0 }, { controlWardsLabel: "0 pink" }],
    ["patch", { gameVersion: "15.10.679.123" }, { patchLabel: "P15.10" }],
    ["version without a dot", { gameVersion: "1510" }, { patchLabel: null }],
    ["no version", { gameVersion: null }, { patchLabel: null }],
    ["kill participation halves up", { kills: 1, assists: 0, teamKills: 8 }, { killParticipation: 13 }],
    ["no team kills", { teamKills: 0 }, { killParticipation: null }],
    ["loss", { win: false }, { resultLabel: "Défaite" }],
    ["trinket and quest slot", { items: [0, 0, 0, 0, 0, 0, 0], roleBoundItem: 3006 }, { trinket: null, questSlot: 3006, mainItems: [0, 0, 0, 0, 0, 0] }],
  ])("%s", (_, over, expected) => {
    expect(rowLabels(entry(over))).toMatchObject(expected);
  });

  it("links to the match, with the encoded root", () => {
    expect(rowLabels(entry({ matchId: "EUW1_9" })).matchHref).toBe("/m/EUW1_9");
    expect(rowLabels(entry({ matchId: "EUW1_9" }), "a/b+c").matchHref).toBe("/m/EUW1_9?root=a%2Fb%2Bc");
  });
});

describe("laneMatchup", () => {
  const r = (championName: string, position: string | null, teamId: number): RosterParticipant => ({ championId: 1, championName, position, teamId });
  const roster = [
    r("Leona", "utility", 100), r("Jinx", "BOTTOM", 100), r("Ahri", "MIDDLE", 100),
    r("Thresh", "UTILITY", 200), r("Kaisa", "BOTTOM", 200), r("Zed", null, 200),
  ];
  it("a support of team 200", () => {
    expect(laneMatchup(roster, "utility", 200)).toEqual({
      ally: [{ championName: "Thresh", position: "UTILITY", isPrimary: true }, { championName: "Kaisa", position: "BOTTOM", isPrimary: false }],
      enemy: [{ championName: "Leona", position: "UTILITY", isPrimary: true }, { championName: "Jinx", position: "BOTTOM", isPrimary: false }],
    });
  });
  it.each([
    ["no opponent at the position", roster.filter((p) => p.championName !== "Leona"), "UTILITY", 200],
    ["unknown team", roster, "UTILITY", 300],
    ["no position", roster, null, 100],
    ["a position without partner", roster, "ARAM", 100],
    ["empty roster", [], "MIDDLE", 100],
  ])("none: %s", (_, list, position, team) => {
    expect(laneMatchup(list, position, team)).toBeNull();
  });
  it("a missing partner leaves one slot", () => {
    expect(laneMatchup([r("Ahri", "MIDDLE", 100), r("Zed", "MIDDLE", 200), r("Lee", "JUNGLE", 200)], "MIDDLE", 100)).toEqual({
      ally: [{ championName: "Ahri", position: "MIDDLE", isPrimary: true }],
      enemy: [{ championName: "Zed", position: "MIDDLE", isPrimary: true }, { championName: "Lee", position: "JUNGLE", isPrimary: false }],
    });
  });
});

describe("summarizeMatches", () => {
  it("is none for no match", () => expect(summarizeMatches([])).toBeNull());

  it("sums, keeps 10 of form and 5 champions by games, ties in order of appearance", () => {
    const names = ["A", "B", "B", "C", "D", "E", "F", "F", "A", "G", "H", "E"];
    const items = names.map((championName, i) =>
      entry({ matchId: `M${i}`, championName, win: i % 3 === 0, kills: 2, deaths: 0, assists: 1, teamKills: 10, cs: 100, gameDuration: i === 0 ? 20 : 600 }),
    );
    const s = summarizeMatches(items)!;
    expect([s.total, s.wins, s.losses, s.winRate]).toEqual([12, 4, 8, 33]);
    expect([s.isPerfectKda, s.kdaRatio, s.killParticipation]).toEqual([true, 36, 30]);
    expect(s.csPerMinute).toBeCloseTo(1200 / 111, 6);
    expect(s.recentForm.map((f) => f.matchId)).toEqual(["M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9"]);
    expect(s.topChampions.map((c) => [c.championName, c.games, c.wins, c.winRate])).toEqual([
      ["A", 2, 1, 50], ["B", 2, 0, 0], ["E", 2, 0, 0], ["F", 2, 1, 50], ["C", 1, 1, 100],
    ]);
  });

  it("a ratio with deaths, no kill participation without team kills", () => {
    const s = summarizeMatches([entry({ kills: 4, deaths: 3, assists: 5, teamKills: 0 })])!;
    expect([s.isPerfectKda, s.kdaRatio, s.killParticipation]).toEqual([false, 3, null]);
  });
});

describe("winRateTone", () => {
  it.each([
    [50, 1, "cyan"], [49, 3, "magenta"], [0, 0, "dim"], [100, 2, "cyan"],
  ])("%i%% with %i wins -> %s", (p, w, tone) => expect(winRateTone(p, w)).toBe(tone));
});

// The day of a game is its UTC calendar day, whatever zone the page runs in.
// Node reads TZ again on every change; the page's types do not know `process`.
const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
describe.each(["UTC", "Europe/Paris", "America/New_York", "Pacific/Auckland"])("days under TZ=%s", (zone) => {
  const saved = env.TZ;
  afterEach(() => {
    env.TZ = saved;
  });

  it("groups by UTC day, newest first, across a clock change", () => {
    env.TZ = zone;
    const at = (y: number, m: number, d: number, h: number, min = 0) => Date.UTC(y, m - 1, d, h, min);
    const items = [
      entry({ matchId: "a", gameCreation: at(2025, 6, 2, 23, 30), win: true }),
      entry({ matchId: "b", gameCreation: at(2025, 6, 2, 0, 10), win: false }),
      entry({ matchId: "c", gameCreation: at(2025, 6, 1, 23, 59), win: false }),
      entry({ matchId: "d", gameCreation: at(2025, 3, 30, 1, 30), win: true }),
      entry({ matchId: "e", gameCreation: at(2025, 3, 29, 23, 0), win: true }),
    ];
    expect(groupMatchesByDay(items).map((g) => [g.isoDate, g.label, g.matches.map((m) => m.matchId).join(""), g.wins, g.losses])).toEqual([
      ["2025-06-02", "LUNDI 02 JUIN 2025", "ab", 1, 1],
      ["2025-06-01", "DIMANCHE 01 JUIN 2025", "c", 0, 1],
      ["2025-03-30", "DIMANCHE 30 MARS 2025", "d", 1, 0],
      ["2025-03-29", "SAMEDI 29 MARS 2025", "e", 1, 0],
    ]);
    // A day query runs from that day's 00:00 UTC to the next one's.
    expect(utcDayRange("2025-06-02")).toEqual({ fromMs: at(2025, 6, 2, 0), toMs: at(2025, 6, 3, 0) });
    expect(utcDayRange("2025-03-30")).toEqual({ fromMs: at(2025, 3, 30, 0), toMs: at(2025, 3, 31, 0) });
    expect(utcDayRange("2025-02-30")).toBeNull();
  });
});
