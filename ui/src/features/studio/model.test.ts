import { describe, expect, it } from "vitest";
import type { ClipMetadata } from "../../api/types";
import { clipPage, formatClipDate, gaugeFill, purgeNotice, testCaptureMatchId } from "./model";

const clip = (i: number, favorite = false, events = 0): ClipMetadata => ({
  matchId: `M${i}`,
  gameId: null,
  startedAt: i,
  endedAt: i,
  durationS: 60,
  sizeBytes: 1,
  encoder: "x264",
  resolution: "p720",
  fps: "fps30",
  source: "recorded",
  favorite,
  events: Array.from({ length: events }, () => ({ kind: "kill", tag: "k", label: "Kill", videoOffsetS: 1, clipFile: "", stolen: false })),
});

const ids = (p: { clips: ClipMetadata[] }) => p.clips.map((c) => c.matchId);
const THIRTEEN = Array.from({ length: 13 }, (_, i) => clip(i, i === 2 || i === 12, i % 3 === 0 ? 1 : 0));

describe("clip paging and filters", () => {
  it.each([
    ["all", 0, 13, 2, 0, 12],
    ["all", 1, 13, 2, 1, 1],
    ["all", 5, 13, 2, 1, 1],
    ["favorites", 0, 2, 1, 0, 2],
    ["favorites", 1, 2, 1, 0, 2],
    ["with-events", 0, 5, 1, 0, 5],
  ] as const)("%s page %d keeps %d over %d pages, shows page %d with %d", (filter, page, kept, pageCount, shown, count) => {
    const p = clipPage(THIRTEEN, filter, page);
    expect([p.kept, p.pageCount, p.page, p.clips.length]).toEqual([kept, pageCount, shown, count]);
  });

  it("cuts the page when the last clip of the last page goes, and shows one empty page without clips", () => {
    expect(ids(clipPage(THIRTEEN.slice(0, 12), "all", 1))).toEqual(ids(clipPage(THIRTEEN, "all", 0)));
    expect(clipPage([], "all", 3)).toEqual({ kept: 0, pageCount: 1, page: 0, clips: [] });
  });
});

describe("studio labels", () => {
  const GIB = 1024 ** 3;
  it.each([
    [60 * GIB, 50, 1, true],
    [25 * GIB, 50, 0.5, false],
    [0, 50, 0, false],
    [GIB, 0, 0, true],
  ])("%d bytes against a cap of %d GiB", (bytes, cap, share, over) => {
    expect(gaugeFill(bytes, cap)).toEqual({ share, over });
  });

  const NOW = Date.UTC(2026, 2, 20, 12);
  it.each([
    [NOW - 3600_000, "Aujourd'hui"],
    [NOW + 3600_000, "Aujourd'hui"],
    [NOW - 86_400_000, "Hier"],
    [NOW - 3 * 86_400_000, "il y a 3j"],
    [NOW - 7 * 86_400_000, "13 mars 2026"],
  ])("a clip started at %d reads %s", (at, text) => expect(formatClipDate(at, NOW)).toBe(text));

  it("words the purge and names the test capture", () => {
    expect([purgeNotice(0), purgeNotice(1), purgeNotice(4)]).toEqual(["Rien à purger.", "1 clip purgé.", "4 clips purgés."]);
    expect(testCaptureMatchId(1_766_000_000_123)).toBe("MANUAL-1766000000123");
  });
});
