import { describe, expect, it } from "vitest";
import type { MatchDetail, ParticipantDetail } from "../../api/types";
import { clipServiceMatchId, findParticipantByRiotId } from "./entries";

const participant = (gameName: string | null, tagLine: string | null, championName: string) =>
  ({ gameName, tagLine, championName }) as unknown as ParticipantDetail;

const DETAIL = {
  matchId: "EUW1_1",
  teams: [
    { teamId: 100, participants: [participant("Zed Main", "euw", "Zed"), participant(null, null, "Ahri")] },
    { teamId: 200, participants: [participant("other", "EUW", "Lux")] },
  ],
} as unknown as MatchDetail;

describe("findParticipantByRiotId", () => {
  it.each([
    ["zed main", "EUW", "Zed"],
    ["ZED MAIN", "euw", "Zed"],
    ["Other", "eUw", "Lux"],
    ["nobody", "EUW", null],
  ])("%s#%s finds %s whatever the case on either side", (name, tag, champion) => {
    expect(findParticipantByRiotId(DETAIL, name, tag)?.participant.championName ?? null).toBe(champion);
  });
});

describe("clipServiceMatchId", () => {
  it.each([
    ["EUW1_42", 42, "EUW1_42"],
    ["EUW1_42-2", 42, "EUW1_42"],
    ["EUW1_42-13", 42, "EUW1_42"],
    ["MANUAL-1700000000123", 7301, "EUW1_7301"],
    ["EUW1_42", 7, "EUW1_7"],
    ["EUW1_42-2", null, "EUW1_42"],
    ["EUW1_7212345678", null, "EUW1_7212345678"],
    ["EUW1_42-1", null, null],
    ["EUW1_42-02", null, null],
    ["EUW1_42-x", null, null],
    ["EUW1_", null, null],
    ["IMPORT-1700000000", null, null],
    ["MANUAL-1700000000123", null, null],
    ["AUTO-1700000000", null, null],
    ["EUW1_42", 0, null],
    ["EUW1_42", -3, null],
  ])("%s with game id %s looks the match up as %s", (matchId, gameId, expected) => {
    expect(clipServiceMatchId({ matchId, gameId })).toBe(expected);
  });
});
