import { afterAll, describe, expect, it } from "vitest";
import type { DailyPlay, Season } from "../../api/types";
import {
  EMPTY_DAY_COLOR,
  LEGEND_POINTS,
  buildHeatmapGrid,
  comparisonDefaults,
  dayLabel,
  heatmapWindow,
  legendColor,
  localDateText,
  windowDayCount,
  winRateColor,
  type HeatmapGrid,
} from "./heatmap";

// The zone of the Date functions follows TZ, read again whenever it is set.
const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
const ORIGINAL_TZ = env.TZ;
afterAll(() => {
  env.TZ = ORIGINAL_TZ;
});

const days = (g: HeatmapGrid) => g.months.flatMap((m) => m.weeks.flatMap((w) => w.slots.filter((s) => s !== null)));
const season = (code: string, startAt: number, endAt: number | null): Season => ({ code, label: code, startAt, endAt, isCurrent: endAt === null });
const local = (y: number, m: number, d: number, h = 12) => new Date(y, m, d, h).getTime();

// Every case under UTC and under a zone that changes to and from summer time.
describe.each(["UTC", "Europe/Paris"])("heatmap days under TZ=%s", (zone) => {
  env.TZ = zone;
  const setZone = () => {
    env.TZ = zone;
  };

  it.each([
    // [case, now, seasons, code, day count, squares]
    ["empty season list", [2025, 3, 15], [], null, 120, 121],
    ["empty list across the autumn change", [2025, 11, 1], [], null, 120, 121],
    ["a season ending in the future stops today", [2025, 3, 15], [season("S", local(2025, 3, 5), local(2025, 4, 5))], "S", 30, 11],
    ["a one-day season", [2025, 3, 15], [season("S", local(2025, 2, 30, 1), local(2025, 2, 30, 23))], "S", 1, 1],
  ] as const)("%s", (_case, [y, m, d], seasons, code, count, squares) => {
    setZone();
    const now = local(y, m, d);
    const w = heatmapWindow(seasons, code, now);
    expect(windowDayCount(w)).toBe(count);
    const grid = days(buildHeatmapGrid([], w.start, w.end, now));
    expect(grid).toHaveLength(squares);
    expect(new Set(grid.map((g) => g.date)).size).toBe(squares);
    expect(grid[grid.length - 1].date).toBe(localDateText(Math.min(w.end, now)));
  });

  it("walks a month with a summer-time change day by day", () => {
    setZone();
    const grid = buildHeatmapGrid([], local(2025, 2, 1), local(2025, 2, 31), local(2025, 5, 1));
    expect(days(grid).map((d) => d.date)).toEqual(Array.from({ length: 31 }, (_, i) => `2025-03-${String(i + 1).padStart(2, "0")}`));
  });

  it("splits the week across a month ending on a Wednesday", () => {
    setZone();
    // April 2025 ends on Wednesday the 30th.
    const records: DailyPlay[] = [
      { date: "2025-04-30", seconds: 3600, games: 3, wins: 2 },
      { date: "2025-05-02", seconds: 1800, games: 1, wins: 0 },
      { date: "2025-06-01", seconds: 999, games: 9, wins: 9 },
    ];
    const grid = buildHeatmapGrid(records, local(2025, 3, 1), local(2025, 4, 10), local(2025, 6, 1));
    const [april, may] = grid.months;
    expect([april.label, may.label]).toEqual(["Avr", "Mai"]);
    const lastApril = april.weeks[april.weeks.length - 1];
    expect(lastApril.slots.map((s) => s?.date ?? null)).toEqual(["2025-04-28", "2025-04-29", "2025-04-30", null, null, null, null]);
    const firstMay = may.weeks[0];
    expect(firstMay.slots.map((s) => s?.date ?? null)).toEqual([null, null, null, "2025-05-01", "2025-05-02", "2025-05-03", "2025-05-04"]);
    // April 1st is a Tuesday: five columns from column 2, one gap, then May.
    expect(april.firstColumn).toBe(2);
    expect(lastApril.column).toBe(6);
    expect(may.firstColumn).toBe(8);
    expect(grid.columnCount).toBe(may.weeks[may.weeks.length - 1].column - 1);
    expect(firstMay.slots[4]?.record?.games).toBe(1);
    // Only the window's days count.
    expect(grid.totals).toEqual({ games: 4, wins: 2, seconds: 5400 });
  });
});

describe("winRateColor", () => {
  it.each([
    [0, "rgb(255, 61, 138)"],
    [0.25, "rgb(178, 81, 124)"],
    [0.5, "rgb(100, 100, 110)"],
    [0.75, "rgb(50, 159, 183)"],
    [1, "rgb(0, 217, 255)"],
  ])("at %s", (r, colour) => {
    expect(legendColor(r)).toBe(colour);
    expect(winRateColor({ games: 4, wins: 4 * r })).toBe(colour);
  });

  it("draws a day without games like a day without record", () => {
    expect(LEGEND_POINTS).toHaveLength(5);
    expect(winRateColor({ games: 0, wins: 0 })).toBe(EMPTY_DAY_COLOR);
    expect(winRateColor(null)).toBe(EMPTY_DAY_COLOR);
    const day = (record: DailyPlay | null) => ({ midnight: 0, date: "2025-03-03", record });
    expect(dayLabel(day({ date: "2025-03-03", seconds: 0, games: 0, wins: 0 }), "x")).toBe(dayLabel(day(null), "x"));
    expect(dayLabel(day(null), "2025-03-03")).toBe("lun. 03 mars · aujourd'hui · pas de game");
    expect(dayLabel(day({ date: "2025-03-03", seconds: 60, games: 3, wins: 2 }), "x")).toBe("lun. 03 mars · 3 games · 2W 1L · 67% WR");
  });
});

describe("comparison defaults", () => {
  const list = [season("A", 1, 2), season("B", 3, 4), season("C", 5, null)];
  it.each([
    [null, "A", "B"],
    ["B", "B", "A"],
    ["C", "C", "A"],
  ])("with %s selected", (code, left, right) => {
    expect(comparisonDefaults(list, code)).toEqual({ left, right });
  });
});
