// The studio library's filters, paging, storage gauge and dates.
import type { ClipMetadata } from "../../api/types";

export type ClipFilter = "all" | "favorites" | "with-events";

export const CLIP_FILTERS: readonly { value: ClipFilter; label: string; keep: (c: ClipMetadata) => boolean }[] = [
  { value: "all", label: "Tous", keep: () => true },
  { value: "favorites", label: "★ Favoris", keep: (c) => c.favorite },
  { value: "with-events", label: "Avec moments", keep: (c) => c.events.length > 0 },
];

export const CLIPS_PAGE_SIZE = 12;

export interface ClipPage {
  kept: number;
  pageCount: number;
  page: number;
  clips: ClipMetadata[];
}

// The page asked for is cut to the last one, so a deletion that empties the
// last page shows the one before.
export function clipPage(clips: ClipMetadata[], filter: ClipFilter, page: number): ClipPage {
  const keep = CLIP_FILTERS.find((f) => f.value === filter)!.keep;
  const kept = clips.filter(keep);
  const pageCount = Math.max(1, Math.ceil(kept.length / CLIPS_PAGE_SIZE));
  const shown = Math.min(page, pageCount - 1);
  return {
    kept: kept.length,
    pageCount,
    page: shown,
    clips: kept.slice(shown * CLIPS_PAGE_SIZE, (shown + 1) * CLIPS_PAGE_SIZE),
  };
}

const GIB = 1024 * 1024 * 1024;

export function gaugeFill(bytes: number, capGb: number): { share: number; over: boolean } {
  const cap = capGb * GIB;
  return { share: cap > 0 ? Math.min(1, bytes / cap) : 0, over: bytes > cap };
}

const DAY_MS = 86_400_000;
const DATE_FORMAT = new Intl.DateTimeFormat("fr-FR", { day: "2-digit", month: "short", year: "numeric" });

export function formatClipDate(startedAt: number, nowMs: number = Date.now()): string {
  const days = Math.floor((nowMs - startedAt) / DAY_MS);
  if (days <= 0) return "Aujourd'hui";
  if (days === 1) return "Hier";
  if (days < 7) return `il y a ${days}j`;
  return DATE_FORMAT.format(new Date(startedAt));
}

export const plural = (n: number, word: string) => `${n} ${word}${n > 1 ? "s" : ""}`;

export function purgeNotice(removed: number): string {
  return removed === 0 ? "Rien à purger." : `${plural(removed, "clip")} purgé${removed > 1 ? "s" : ""}.`;
}

export const testCaptureMatchId = (nowMs: number) => `MANUAL-${nowMs}`;
