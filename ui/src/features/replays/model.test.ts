import { describe, expect, it } from "vitest";
import type { ReplayRowModel } from "../match-list";
import {
  formatDownloadedAgo,
  formatReplaySize,
  groupListId,
  groupReplaysByPerspective,
  isLeagueClientUnavailableError,
  replayExpiry,
} from "./model";

const DAY = 86_400_000;
const NOW = 1_800_000_000_000;

const card = (gameId: number, gameName: string, tagLine: string): ReplayRowModel => ({
  local: { gameId, sizeBytes: 1, modifiedAtMs: NOW },
  entry: null,
  perspective: { gameName, tagLine },
});

describe("replay groups", () => {
  it("puts the account first, then bigger groups, then labels in order; merges case variants", () => {
    const cards = [
      card(1, "zed", "euw"),
      card(2, "Zed", "EUW"),
      card(3, "Zed", "euw"),
      card(4, "Me", "Tag"),
      card(5, "beta", "B"),
      card(6, "alpha", "A"),
      card(7, "Beta", "b"),
      card(8, "Alpha", "a"),
      card(9, "", ""),
    ];
    const groups = groupReplaysByPerspective(cards, { gameName: "me", tagLine: "TAG" });
    expect(groups.map((g) => [g.label, g.isOwn, g.cards.map((c) => c.local.gameId)])).toEqual([
      ["ME#TAG", true, [4]],
      ["ZED#EUW", false, [1, 2, 3]],
      ["ALPHA#A", false, [6, 8]],
      ["BETA#B", false, [5, 7]],
    ]);
    expect(groupReplaysByPerspective([card(1, "", "")], null)).toEqual([]);
  });

  it("gives each group a list id of safe characters", () => {
    expect(groupListId("héllo wörld#EUW")).toBe("replay-group-h_llo_w_rld_EUW");
  });
});

describe("replay labels", () => {
  it.each([
    [14 * DAY + 1000, "Expiré", "magenta", true],
    [13.5 * DAY, "Expire dans <1j", "magenta", true],
    [12 * DAY, "Expire dans 2j", "amber", true],
    [10 * DAY, "4j restants", "cyan", false],
  ])("a file %d ms old reads %s", (age, text, tone, urgent) => {
    expect(replayExpiry(NOW - age, NOW)).toEqual({ text, tone, urgent });
  });

  it.each([
    [1_048_575, "1024 KB"],
    [1_048_576, "1.0 MB"],
    [52_428_800, "50.0 MB"],
  ])("%d bytes read %s", (bytes, text) => expect(formatReplaySize(bytes)).toBe(text));

  it.each([
    [30_000, "à l'instant"],
    [59 * 60_000, "il y a 59 min"],
    [5 * 3_600_000, "il y a 5 h"],
    [3 * DAY + 1, "il y a 3 j"],
  ])("downloaded %d ms ago reads %s", (age, text) => expect(formatDownloadedAgo(NOW - age, NOW)).toBe(text));

  it.each([
    ["infrastructure failure: anything at all", true],
    ["Client LoL non détecté", true],
    ["LCU answered 503", true],
    ["something lcu-ish", true],
    ["invalid argument: gameId", false],
  ])("%s names an unavailable client: %s", (text, expected) => {
    expect(isLeagueClientUnavailableError(text)).toBe(expected);
  });
});
