import { describe, expect, it } from "vitest";
import type { RoleStat } from "../../api/types";
import { PROFILE_TABS, formatUpdatedAgo, liveElapsed, roleStatAsAggregate, seasonKpiTiles, selectedRole, sortRoles } from "./model";

const role = (position: string, games = 10): RoleStat => ({
  position, games, wins: 6, kills: 20, deaths: 0, assists: 30,
  avgCsPerMin: 6.44, avgVisionScore: 20.5, avgDamagePerMinute: 500, avgKillParticipation: 0.555,
});

describe("PROFILE_TABS", () => {
  const active = (path: string) => PROFILE_TABS.filter((t) => t.matcher(path)).map((t) => t.label);
  it.each([
    ["/p/x/y", ["APERÇU"]],
    ["/p/x/y/", ["APERÇU"]],
    ["/p/x/y/champions", ["CHAMPIONS"]],
    ["/p/x/y/champions/17", ["CHAMPIONS"]],
    ["/p/x/y/champions/17/z", []],
    ["/p/x/y/lp-gains", ["HISTORIQUE"]],
    ["/p/x/y/coplayers/abc", ["CO-JOUEURS"]],
    ["/p/x/y/live", ["EN DIRECT"]],
  ])("%s -> %j", (path, labels) => {
    expect(active(path)).toEqual(labels);
  });
});

describe("selectedRole", () => {
  const roles = [role("MIDDLE"), role("JUNGLE")];
  it.each([
    ["jungle", roles, "JUNGLE"],
    ["JUNGLE", roles, "JUNGLE"],
    ["ALL", roles, "all"],
    [null, roles, "all"],
    ["jungle", [], "all"],
    ["jungle", undefined, "all"],
    ["TOP", roles, "all"],
  ] as const)("%s over %j -> %s", (param, list, expected) => {
    expect(selectedRole(param, list as RoleStat[] | undefined)).toBe(expected);
  });

  it("sorts by lane, an unknown position first", () => {
    expect(sortRoles([role("utility"), role("TOP"), role("ARAM"), role("middle")]).map((r) => r.position)).toEqual([
      "ARAM", "TOP", "middle", "utility",
    ]);
  });
});

describe("season KPIs", () => {
  it("a role row of 10 games, 6 wins, no death", () => {
    const tiles = seasonKpiTiles(roleStatAsAggregate(role("JUNGLE")), 0.555);
    expect(tiles.map((t) => [t.label, t.value, t.suffix ?? "", t.hint ?? ""])).toEqual([
      ["PARTIES", "10", "", "6V 4D"],
      ["TAUX DE VICTOIRE", "60", "%", ""],
      ["KDA MOY", "50.00", "", ""],
      ["CS/MIN", "6.4", "", ""],
      ["VISION/PARTIE", "21", "", ""],
      ["PARTICIPATION", "56", "%", ""],
    ]);
  });

  it("no games and no kill participation", () => {
    const tiles = seasonKpiTiles({ gamesCount: 0, wins: 0, losses: 0, avgKda: 0, avgCsPerMin: 0, avgVisionScore: 0, topChampions: [] }, null);
    expect(tiles[1].value).toBe("0");
    expect([tiles[5].value, tiles[5].suffix]).toEqual(["—", undefined]);
  });
});

describe("times", () => {
  const now = 1_750_000_000_000;
  it.each([
    [59_000, "À L'INSTANT"],
    [5 * 60_000, "5 MIN"],
    [90 * 60_000, "1H"],
    [50 * 3_600_000, "2J"],
  ])("updated %i ms ago -> %s", (ago, text) => {
    expect(formatUpdatedAgo(now - ago, now)).toBe(text);
  });

  it.each([
    [0, 0, "0:00"],
    [0, 754, "12:34"],
    [now - 100_500, 30, "1:40"],
    [now - 10_000, 754, "12:34"],
  ])("live start %i, length %i -> %s", (start, length, text) => {
    expect(liveElapsed(start, length, now)).toBe(text);
  });
});
