import { describe, expect, it } from "vitest";
import { formatBytes, formatClock, formatDuration, formatRelativeTime, formatTier, positionLabel } from "./format";
import { championClassLabel, formatQueueLabel, tierColor } from "./tables";

describe("durations", () => {
  it.each([
    [1865, "31:05", "31:05"],
    [3725, "62:05", "1:02:05"],
    [3600, "60:00", "1:00:00"],
    [59.6, "1:00", "01:00"],
    [307, "5:07", "05:07"],
    [0.5, "0:01", "00:01"],
    [0, "0:00", "00:00"],
  ])("%s s", (seconds, duration, clock) => {
    expect(formatDuration(seconds)).toBe(duration);
    expect(formatClock(seconds)).toBe(clock);
  });
});

describe("formatBytes", () => {
  it.each([
    [512, undefined, "512.0 B"],
    [1536, undefined, "1.5 KB"],
    [5 * 1024 ** 4, undefined, "5120.0 GB"],
    [3 * 1024 ** 2, undefined, "3.0 MB"],
    [0, undefined, "—"],
    [-1, undefined, "—"],
    [0, "0 B", "0 B"],
  ])("%s", (bytes, fallback, text) => {
    expect(formatBytes(bytes, fallback)).toBe(text);
  });
});

describe("formatRelativeTime", () => {
  const now = new Date(2025, 5, 20, 12, 0, 0).getTime(); // a Friday
  const ago = (s: number) => now - s * 1000;
  it.each([
    [ago(-30), "à l'instant"],
    [ago(59), "à l'instant"],
    [ago(60), "1 min"],
    [ago(12 * 60), "12 min"],
    [ago(5 * 3600), "5 h"],
    [ago(3 * 86400), "Mar · 3 j"],
    [ago(29 * 86400), `${["Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"][new Date(ago(29 * 86400)).getDay()]} · 29 j`],
    [ago(45 * 86400), "1 mois"],
    [ago(400 * 86400), "1 an"],
    [ago(720 * 86400), "2 ans"],
  ])("%s", (time, text) => {
    expect(formatRelativeTime(time, now)).toBe(text);
  });
});

describe("tiers, positions, queues, classes", () => {
  it.each([
    ["gold", "II", "GOLD II"],
    ["MASTER", "I", "MASTER"],
    ["grandmaster", "I", "GRANDMASTER"],
    ["Gold", "", "GOLD"],
    ["Gold", null, "GOLD"],
    [null, "I", ""],
  ])("formatTier(%j, %j)", (tier, division, text) => {
    expect(formatTier(tier, division)).toBe(text);
  });

  it("colours tiers, faint outside the table", () => {
    expect(tierColor("emerald")).toBe("#1fa28a");
    expect(tierColor("UNRANKED")).toBe("#757d94");
    expect(tierColor(null)).toBe("#757d94");
  });

  it.each([
    [null, "—"], ["", "—"], ["top", "Top"], ["MID", "Mid"], ["MIDDLE", "Mid"], ["bot", "Bot"],
    ["UTILITY", "Support"], ["support", "Support"], ["JUNGLE", "Jungle"], ["NONE", "NONE"],
  ])("positionLabel(%j)", (position, label) => {
    expect(positionLabel(position)).toBe(label);
  });

  it("labels queues and classes", () => {
    expect([420, 440, 450, 400, 700, 0, 1700].map(formatQueueLabel)).toEqual([
      "Solo/Duo", "Flex", "ARAM", "Draft", "Clash", "Queue 0", "Queue 1700",
    ]);
    expect(["Fighter", "Marksman", "Support", "Specialist"].map(championClassLabel)).toEqual([
      "Combattant", "Tireur", "Support", "Specialist",
    ]);
  });
});
