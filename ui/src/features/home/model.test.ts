import { describe, expect, it } from "vitest";
import type { CurrentSummonerInfo } from "../../api/types";
import { formatRiotId, parseRiotIdQuery, validateRiotId } from "../../riot-id/riotId";
import { parseDismissed, recentWinRate, refreshOutcome } from "./model";

const me: CurrentSummonerInfo = { puuid: "p1", gameName: "Zéphyr", tagLine: "euw", summonerLevel: 30, profileIconId: 1 };

describe("refreshOutcome", () => {
  it.each([
    ["the same player in another case", me, { gameName: "zéphyr", tagLine: "#EUW" }, "S1", { stay: true }],
    ["another player, no season", me, { gameName: "Nox Ω", tagLine: " euw " }, null, { stay: false, to: "/p/Nox%20%CE%A9/EUW?season=all" }],
    ["another player, a season", me, { gameName: "Other", tagLine: "EUW" }, "S 2", { stay: false, to: "/p/Other/EUW?season=S%202" }],
    ["no detected player", null, { gameName: "Zéphyr", tagLine: "EUW" }, null, { stay: false, to: "/p/Z%C3%A9phyr/EUW?season=all" }],
  ])("%s", (_, summoner, report, season, expected) => {
    expect(refreshOutcome(summoner, report, season)).toEqual(expected);
  });
});

describe("parseDismissed", () => {
  it.each([
    [null, []],
    ["", []],
    ["x", []],
    ["{}", []],
    ['"a"', []],
    ['["a"]', ["a"]],
    ['["a", 3, null, "b", "a"]', ["a", "b"]],
  ])("%j -> %j", (raw, expected) => {
    expect([...parseDismissed(raw)]).toEqual(expected);
  });
});

describe("recentWinRate", () => {
  it.each([
    [7, 3, 70, "cyan"],
    [0, 0, 0, "magenta"],
    [1, 1, 50, "text"],
    [9, 11, 45, "text"],
    [4, 6, 40, "magenta"],
    [11, 9, 55, "cyan"],
  ])("%i/%i -> %i %s", (wins, losses, percent, tone) => {
    expect(recentWinRate(wins, losses)).toEqual({ percent, tone });
  });
});

describe("Riot ID rules", () => {
  it.each([
    ["Zéphyr", "euw", true, null, null],
    ["ab", "EUW", false, "Minimum 3 caractères", null],
    ["a".repeat(17), "#EUW", false, "Maximum 16 caractères", null],
    ["two  spaces", "EUW", false, "Pas d'espaces consécutifs", null],
    ["bad\u0007", "EUW", false, "Caractères de contrôle interdits", null],
    ["  ", "EU", false, "Nom requis", "Minimum 3 caractères"],
    ["Name", "EU-W", false, null, "Lettres et chiffres uniquement"],
    ["Name", "#", false, null, "Tag requis"],
  ])("%j # %j", (name, tag, valid, nameError, tagError) => {
    expect(validateRiotId(name, tag)).toEqual({ valid, nameError, tagError });
  });

  it("formats and parses", () => {
    expect(formatRiotId("  Mid Main ", " #euw1")).toBe("Mid Main#EUW1");
    expect(parseRiotIdQuery("  Mid Main  #  euw ")).toEqual({ name: "Mid Main", tag: "euw" });
    expect(parseRiotIdQuery("solo")).toEqual({ name: "solo", tag: "" });
  });
});
