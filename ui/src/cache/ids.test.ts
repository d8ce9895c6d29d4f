import { describe, expect, it } from "vitest";
import { matchIdToGameId, patchOf } from "./ids";

describe("matchIdToGameId", () => {
  it.each([
    ["EUW1_7212345678", 7212345678],
    ["NA1_BR_42", 42],
    ["EUW1_9007199254740991", 9007199254740991],
    ["EUW1_9007199254740992", null],
    ["EUW1_0", null],
    ["EUW1_", null],
    ["7212345678", null],
    ["EUW1_0x10", null],
    ["EUW1_1e3", null],
    ["EUW1_+5", null],
    ["EUW1_ 5", null],
    ["EUW1_5.0", null],
    ["", null],
    [null, null],
  ])("%j -> %j", (matchId, gameId) => {
    expect(matchIdToGameId(matchId)).toBe(gameId);
  });
});

describe("patchOf", () => {
  it.each([
    ["14.23.632.1234", "14.23"],
    ["15.1", "15.1"],
    ["15", null],
    ["", null],
    [null, null],
    [undefined, null],
  ])("%j -> %j", (version, patch) => {
    expect(patchOf(version)).toBe(patch);
  });
});
