import { describe, expect, it } from "vitest";
import type { ParticipantDetail, TeamDetail } from "../../api/types";
import { BUILD_EXCLUDED_ITEMS, buildPurchaseGroups, gridKeyMove, skillRanks } from "./build";
import { CHART_STATS, chartMax, formatStat } from "./charts";
import { compactNumber, fixed, formatGameTime, formatStatNumber, perMinute } from "./format";
import { patchLabel, rankShortCode, rootContext, selectedPlayer, tabFromParam, withTab } from "./model";
import { dragonBadgeText, dragonSoulName, elderKillCount, matchHighlights, multiKillLabel, objectiveLeaders, pickBest } from "./overview";
import {
  eventKey,
  filterEvents,
  finalGap,
  graphAnnotations,
  interpolateSeries,
  playerLineColor,
  puuidHash,
  rowRevealDelta,
  timeAxis,
  timeScale,
} from "./timeline";
import type { TimelineEvent, TimelineItemEvent } from "./timelineTypes";

const player = (over: Partial<ParticipantDetail>): ParticipantDetail => ({ puuid: "p", kills: 0, deaths: 1, assists: 0, win: false, ...over }) as ParticipantDetail;

describe("number and time texts", () => {
  it.each([
    [999, "999", "999"],
    [1000, "1\u202f000", "1.00k"],
    [1234, "1\u202f234", "1.23k"],
    [9999, "9\u202f999", "10.00k"],
    [10000, "10.0k", "10.0k"],
    [12345, "12.3k", "12.3k"],
  ])("%d: highlight %s, chart %s", (value, compact, stat) => {
    expect(compactNumber(value)).toBe(compact);
    expect(formatStatNumber(value)).toBe(stat);
  });

  it("rounds halves upwards on the decimal value", () => {
    expect([fixed(1.005, 2), fixed(0.25, 1), fixed(2.5, 0), fixed(-0.04, 1)]).toEqual(["1.01", "0.3", "3", "0.0"]);
  });

  it.each([
    [-5000, "0:00"],
    [0, "0:00"],
    [59999, "0:59"],
    [65000, "1:05"],
    [3600000, "60:00"],
  ])("formatGameTime(%d) = %s", (ms, text) => expect(formatGameTime(ms)).toBe(text));

  it("per minute is 0 for a game of no length; an all-zero statistic scales to 1", () => {
    expect(perMinute(300, 0)).toBe(0);
    const csPerMin = CHART_STATS.find((s) => s.key === "csPerMin")!;
    expect(csPerMin.value(player({ totalMinionsKilled: 200, neutralMinionsKilled: 40 }), 0)).toBe(0);
    expect(csPerMin.value(player({ totalMinionsKilled: 200, neutralMinionsKilled: 40 }), 1200)).toBe(12);
    const kills = CHART_STATS.find((s) => s.key === "kills")!;
    expect(formatStat(chartMax([0, 0, 0]), kills.format)).toBe("1");
    expect(formatStat(chartMax([0, 0]), "stat")).toBe("1");
  });

  it("has the 26 statistics, keys unique", () => {
    expect(new Set(CHART_STATS.map((s) => s.key)).size).toBe(26);
  });
});

describe("page frame", () => {
  it.each([
    ["MASTER", null, "MS"],
    ["grandmaster", "I", "GM"],
    ["CHALLENGER", "I", "CH"],
    ["UNRANKED", null, "—"],
    ["GOLD", "II", "G2"],
    ["diamond", "IV", "D4"],
    ["IRON", "V", "I"],
    ["SILVER", null, "S"],
  ])("rankShortCode(%s, %s) = %s", (tier, division, code) => expect(rankShortCode(tier, division)).toBe(code));

  it("reads the tab, writes it back with the other parameters kept", () => {
    expect(["build", "stats", "", null].map((v) => tabFromParam(v))).toEqual(["build", "overview", "overview", "overview"]);
    const q = new URLSearchParams("root=a&tab=build&player=b");
    expect(withTab(q, "overview").toString()).toBe("root=a&player=b");
    expect(withTab(q, "timeline").toString()).toBe("root=a&tab=timeline&player=b");
  });

  it("patch label, root context and selected player", () => {
    expect([patchLabel("14.23.640.1234"), patchLabel(null)]).toEqual(["14.23", "—"]);
    const teams = [
      { teamId: 100, participants: [player({ puuid: "a" }), player({ puuid: "b" })] },
      { teamId: 200, participants: [player({ puuid: "c" })] },
    ] as TeamDetail[];
    const match = { teams } as never;
    const root = rootContext(match, "c");
    expect(root?.team.teamId).toBe(200);
    expect(rootContext(match, "zz")).toBeNull();
    expect(selectedPlayer(match, "b", root)).toBe("b");
    expect(selectedPlayer(match, null, root)).toBe("c");
    expect(selectedPlayer(match, null, null)).toBe("a");
  });
});

describe("overview", () => {
  it("pickBest keeps the earlier of a tie; the MVP falls back to everybody without winners", () => {
    const a = player({ puuid: "a", totalDamageDealtToChampions: 500, kills: 3, deaths: 1 });
    const b = player({ puuid: "b", totalDamageDealtToChampions: 500, kills: 9, deaths: 1 });
    expect(pickBest([a, b], (p) => p.totalDamageDealtToChampions)?.puuid).toBe("a");
    expect(matchHighlights([a, b]).mvp?.puuid).toBe("b");
    expect(matchHighlights([a, { ...b, win: false }, { ...a, puuid: "w", win: true }]).mvp?.puuid).toBe("w");
    expect(pickBest([], () => 0)).toBeNull();
  });

  it.each([
    [3, 3, null],
    [0, 0, null],
    [4, 3, 100],
    [1, 2, 200],
  ])("barons %d vs %d: leader %s", (blue, red, leader) => {
    const team = (teamId: number, kills: number) => ({ teamId, objectives: { barons: { kills } } }) as unknown as TeamDetail;
    expect(objectiveLeaders([team(100, blue), team(200, red)]).barons).toBe(leader);
  });

  const dragon = (sub: string, team = 100): TimelineEvent => ({
    kind: "ELITE_MONSTER_KILL", timestampMs: 0, monsterType: "DRAGON", monsterSubType: sub, killerTeamId: team,
  });
  it.each([
    [["FIRE_DRAGON", "AIR_DRAGON", "FIRE_DRAGON", "WATER_DRAGON"], "ÂME OCÉANS"],
    [["FIRE_DRAGON", "AIR_DRAGON", "ELDER_DRAGON", "FIRE_DRAGON", "WATER_DRAGON", "ELDER_DRAGON"], "ÂME OCÉANS · + 2× ANCESTRAL"],
    [["ELDER_DRAGON"], "+ ANCESTRAL"],
    [["FIRE_DRAGON", "AIR_DRAGON", "FIRE_DRAGON", "SHADOW_DRAGON"], "ÂME ÂME"],
    [["FIRE_DRAGON", "AIR_DRAGON", "FIRE_DRAGON"], null],
  ])("dragons %j give the badge %s", (subs, badge) => {
    const events = [...subs.map((s) => dragon(s)), dragon("EARTH_DRAGON", 200)];
    expect(dragonBadgeText(dragonSoulName(events, 100), elderKillCount(events, 100))).toBe(badge);
  });

  it("no timeline events: no soul, no elders", () => {
    expect([dragonSoulName(null, 100), elderKillCount(null, 100)]).toEqual([null, 0]);
  });

  it.each([
    [0, "—"], [1, "—"], [2, "DOUBLE"], [3, "TRIPLE"], [4, "QUADRA"], [5, "PENTA"], [6, "×6"],
  ])("multiKillLabel(%d) = %s", (n, label) => expect(multiKillLabel(n)).toBe(label));
});

describe("build order and skill order", () => {
  const buy = (itemId: number, s: number): TimelineItemEvent => ({ kind: "PURCHASE", itemId, timestampMs: s * 1000 });
  const undo = (beforeId: number, s: number): TimelineItemEvent => ({ kind: "UNDO", itemId: 0, beforeId, timestampMs: s * 1000 });
  const shape = (events: TimelineItemEvent[]) =>
    buildPurchaseGroups(events).map((g) => [formatGameTime(g.firstMs), ...g.items.map((i) => i.itemId)]);

  it.each([
    ["a chain each within 30 s is one group", [buy(1055, 10), buy(2031, 35), buy(1001, 64)], [["0:10", 1055, 2031, 1001]]],
    ["31 s opens a new group", [buy(1055, 64), buy(3006, 95)], [["1:04", 1055], ["1:35", 3006]]],
    ["exactly 30 s stays in the group", [buy(1055, 10), buy(3006, 40)], [["0:10", 1055, 3006]]],
    ["an undo of the same item leaves no trace", [buy(1055, 10), undo(1055, 12)], []],
    ["an undo matching nothing removes nothing", [buy(1055, 10), undo(3006, 12)], [["0:10", 1055]]],
    ["the undo takes back the later purchase", [buy(1036, 10), buy(1055, 11), buy(1036, 12), undo(1036, 13), buy(3006, 90)], [["0:10", 1036, 1055], ["1:30", 3006]]],
    ["only excluded items", [buy(2003, 10), buy(3340, 11)], []],
    ["events sorted by time first", [buy(3006, 95), buy(1055, 10)], [["0:10", 1055], ["1:35", 3006]]],
  ])("%s", (_, events, groups) => expect(shape(events)).toEqual(groups));

  it("excludes the consumables and trinkets", () => {
    expect([...BUILD_EXCLUDED_ITEMS].sort()).toEqual([2003, 2010, 2055, 2056, 2138, 2139, 2140, 3340, 3363, 3364, 3513]);
  });

  it("ranks levels per slot; a later entry for a level replaces the earlier", () => {
    const ranks = skillRanks([
      { championLevel: 1, skillSlot: 1 },
      { championLevel: 2, skillSlot: 2 },
      { championLevel: 3, skillSlot: 1 },
      { championLevel: 6, skillSlot: 4 },
      { championLevel: 6, skillSlot: 1 },
    ]);
    expect(ranks[0].slice(0, 6)).toEqual([1, 0, 2, 0, 0, 3]);
    expect(ranks[1].slice(0, 3)).toEqual([0, 1, 0]);
    expect(ranks[3].every((r) => r === 0)).toBe(true);
  });

  it.each([
    [{ row: 0, col: 0 }, "ArrowLeft", { row: 0, col: 0 }],
    [{ row: 0, col: 0 }, "ArrowUp", { row: 0, col: 0 }],
    [{ row: 3, col: 17 }, "ArrowRight", { row: 3, col: 17 }],
    [{ row: 3, col: 17 }, "ArrowDown", { row: 3, col: 17 }],
    [{ row: 1, col: 5 }, "ArrowRight", { row: 1, col: 6 }],
    [{ row: 1, col: 5 }, "ArrowDown", { row: 2, col: 5 }],
    [{ row: 2, col: 9 }, "Home", { row: 2, col: 0 }],
    [{ row: 2, col: 9 }, "End", { row: 2, col: 17 }],
    [{ row: 2, col: 9 }, "Tab", null],
    [{ row: 2, col: 9 }, "a", null],
  ])("from %j the key %s goes to %j", (pos, key, next) => expect(gridKeyMove(pos, key)).toEqual(next));
});

describe("timeline", () => {
  const kill = (killer: string, victim: string, assists: string[] = [], at = 1000): TimelineEvent => ({
    kind: "CHAMPION_KILL", timestampMs: at, killerPuuid: killer, victimPuuid: victim, assistPuuids: assists, positionX: 10, positionY: 20,
  });

  it("filters by player: an assist counts, two players give the union", () => {
    const events = [kill("a", "b"), kill("c", "d", ["e"]), kill("f", "g")];
    expect(filterEvents(events, "kills", new Set(["e"]))).toEqual([events[1]]);
    expect(filterEvents(events, "kills", new Set(["b", "g"]))).toEqual([events[0], events[2]]);
    expect(filterEvents(events, "objectives", new Set())).toEqual([]);
  });

  it.each([
    ["in view", { top: 120, bottom: 160 }, 0],
    ["touching both edges", { top: 100, bottom: 300 }, 0],
    ["partly above", { top: 90, bottom: 130 }, -10],
    ["far above", { top: -400, bottom: -360 }, -500],
    ["partly below", { top: 280, bottom: 320 }, 20],
    ["far below", { top: 900, bottom: 940 }, 640],
    ["taller than the view", { top: 250, bottom: 600 }, 150],
  ])("the list's scroll to show a row %s", (_, row, delta) => expect(rowRevealDelta(row, { top: 100, bottom: 300 })).toBe(delta));

  it("two alike events share one key", () => {
    expect(eventKey(kill("a", "b"))).toBe(eventKey(kill("a", "b", ["x"])));
    expect(eventKey({ kind: "BUILDING_KILL", timestampMs: 5 })).toBe("BUILDING_KILL|5|||0|0");
    expect(eventKey(kill("a", "b"))).not.toBe(eventKey(kill("a", "b", [], 1001)));
  });

  it.each([
    [25 * 60000, ["0'", "5'", "10'", "15'", "20'", "25'"]],
    [30 * 60000, ["0'", "5'", "10'", "15'", "20'", "25'", "30'"]],
    [31 * 60000, ["0'", "10'", "20'", "30'"]],
    [30 * 60000 + 1, ["0'", "10'", "20'", "30'"]],
  ])("time axis for a last frame at %d ms", (T, labels) => expect(timeAxis(T).map((l) => l.label)).toEqual(labels));

  it("no usable time scale for no frames or one frame at 0", () => {
    expect(timeScale([])).toBeNull();
    expect(timeScale([{ timestampMs: 0, participants: [] }])).toBeNull();
    expect(timeScale([{ timestampMs: 0, participants: [] }, { timestampMs: 60000, participants: [] }])).toBe(60000);
  });

  it("final gap both ways", () => {
    expect(finalGap([[0, 0], [1, 52300]], [[0, 0], [1, 48900]])).toEqual({ blueAhead: true, amount: "+3.4k" });
    expect(finalGap([[1, 48900]], [[1, 52300]])).toEqual({ blueAhead: false, amount: "3.4k" });
    expect(finalGap([[1, 100]], [[1, 100]])).toEqual({ blueAhead: true, amount: "+0" });
  });

  it.each([
    [[], 500, 0],
    [[[1000, 10], [2000, 30]], 1500, 20],
    [[[1000, 10], [2000, 30]], 0, 10],
    [[[1000, 10], [2000, 30]], 9999, 30],
    [[[1000, 10], [2000, 30], [3000, 0]], 2000, 30],
  ] as [[number, number][], number, number][])("interpolateSeries(%j, %d) = %d", (series, t, v) =>
    expect(interpolateSeries(series, t)).toBe(v));

  it("annotations: the first first blood only, every ace, no void grubs, inhibitors to the other team", () => {
    const ev = (e: Partial<TimelineEvent>): TimelineEvent => ({ kind: "CHAMPION_SPECIAL_KILL", timestampMs: 1, ...e });
    const out = graphAnnotations([
      ev({ killType: "KILL_FIRST_BLOOD" }),
      ev({ killType: "KILL_FIRST_BLOOD" }),
      ev({ killType: "KILL_ACE" }),
      ev({ killType: "KILL_ACE" }),
      ev({ killType: "KILL_MULTI" }),
      ev({ kind: "ELITE_MONSTER_KILL", monsterType: "HORDE", killerTeamId: 100 }),
      ev({ kind: "ELITE_MONSTER_KILL", monsterType: "DRAGON", monsterSubType: "HEXTECH_DRAGON", killerTeamId: 200 }),
      ev({ kind: "ELITE_MONSTER_KILL", monsterType: "DRAGON", monsterSubType: "ELDER_DRAGON", killerTeamId: null }),
      ev({ kind: "ELITE_MONSTER_KILL", monsterType: "BARON_NASHOR", killerTeamId: 100 }),
      ev({ kind: "BUILDING_KILL", buildingType: "INHIBITOR_BUILDING", teamId: 100 }),
      ev({ kind: "BUILDING_KILL", buildingType: "TOWER_BUILDING", teamId: 100 }),
    ]);
    expect(out.map((a) => [a.glyph, a.label, a.color])).toEqual([
      ["F", "Premier sang", "var(--amber)"],
      ["★", "Ace", "var(--amber)"],
      ["★", "Ace", "var(--amber)"],
      ["D", "Dragon Hextech", "var(--magenta)"],
      ["E", "Dragon ancestral", "var(--amber)"],
      ["B", "Baron Nashor", "var(--cyan)"],
      ["I", "Inhibiteur", "var(--magenta)"],
    ]);
  });

  it("puuidHash wraps to 32 bits and takes the wide absolute value", () => {
    // "polygenelubricants" hashes to -2^31 with the 31-multiplier string hash.
    expect(puuidHash("polygenelubricants")).toBe(2147483648);
    expect(playerLineColor(100, "polygenelubricants")).toBe("#0098b8");
    expect(playerLineColor(200, "polygenelubricants")).toBe("#c41878");
    expect(puuidHash("")).toBe(0);
    expect(puuidHash("a")).toBe(97);
  });
});
