import { describe, expect, it } from "vitest";
import { menuWinRate, wonHalf } from "./model";

describe("the win-rate figure and its colour", () => {
  it.each([
    [0, 0, 0, false],
    [5, 10, 50, true],
    // Rounds to 50 % and still reads as a losing record.
    [124, 250, 50, false],
    [126, 250, 50, true],
    [7, 10, 70, true],
  ])("%i wins of %i: %i %%, half won %s", (wins, games, percent, half) => {
    expect(menuWinRate({ wins, games })).toBe(percent);
    expect(wonHalf(wins, games)).toBe(half);
  });
});
