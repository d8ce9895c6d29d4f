import { describe, expect, it } from "vitest";
import type { MatchDetail, ParticipantDetail } from "../../api/types";
import { findParticipantByRiotId } from "./entries";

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
