// The pure side of the home screen: the dismissed recent profiles, what a
// successful refresh leads to, and the win-rate tones of the home cards.
import { create } from "zustand";
import type { CurrentSummonerInfo, ProfileRefreshReport } from "../../api/types";
import type { Tone } from "../match-list/model";
import { normalizeTag, typedProfilePath } from "../../riot-id/riotId";

export const DISMISSED_KEY = "quorvane.dismissed-recents";

// Anything but a JSON array gives an empty set; only its texts count.
export function parseDismissed(raw: string | null | undefined): Set<string> {
  if (!raw) return new Set();
  try {
    const value: unknown = JSON.parse(raw);
    return Array.isArray(value) ? new Set(value.filter((v): v is string => typeof v === "string")) : new Set();
  } catch {
    return new Set();
  }
}

function readDismissed(): Set<string> {
  try {
    return parseDismissed(window.localStorage.getItem(DISMISSED_KEY));
  } catch {
    return new Set();
  }
}

interface DismissedStore {
  dismissed: ReadonlySet<string>;
  dismiss: (puuids: string[]) => void;
}

// Read once when the interface starts; entries are only ever added, and the
// whole set is written after each change.
export const useDismissedRecents = create<DismissedStore>((set, get) => ({
  dismissed: readDismissed(),
  dismiss: (puuids) => {
    const next = new Set(get().dismissed);
    for (const p of puuids) next.add(p);
    set({ dismissed: next });
    try {
      window.localStorage.setItem(DISMISSED_KEY, JSON.stringify([...next]));
    } catch {
      // Storage full or refused: the set still holds for this run.
    }
  },
}));

// A refresh of the detected player himself (the service may spell him in
// another case) stays on the dashboard; any other player opens his profile.
export function refreshOutcome(
  summoner: CurrentSummonerInfo | null,
  report: ProfileRefreshReport,
  seasonSent: string | null,
): { stay: true } | { stay: false; to: string } {
  const same =
    !!summoner &&
    summoner.gameName.toLowerCase() === report.gameName.toLowerCase() &&
    summoner.tagLine.toLowerCase() === normalizeTag(report.tagLine).toLowerCase();
  if (same) return { stay: true };
  const to = `${typedProfilePath(report.gameName, report.tagLine)}?season=${encodeURIComponent(seasonSent ?? "all")}`;
  return { stay: false, to };
}

// The home cards: cyan from 55 %, magenta below 45 %, the text colour between.
export const homeRateTone = (percent: number): Tone => (percent >= 55 ? "cyan" : percent < 45 ? "magenta" : "text");

export function recentWinRate(wins: number, losses: number): { percent: number; tone: Tone } {
  const games = wins + losses;
  const percent = games > 0 ? Math.round((wins * 100) / games) : 0;
  return { percent, tone: homeRateTone(percent) };
}
