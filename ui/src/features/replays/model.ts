// The replay library's arithmetic: groups by perspective, expiry, sizes and ages.
import type { ReplayRowModel, RiotIdParts } from "../match-list";

export const REPLAY_RETENTION_DAYS = 14;
const DAY_MS = 86_400_000;

export interface ReplayGroup {
  key: string;
  label: string;
  isOwn: boolean;
  cards: ReplayRowModel[];
}

export const perspectiveKey = (p: RiotIdParts) => `${p.gameName.toLowerCase()}#${p.tagLine.toUpperCase()}`;

// Both sides normalised: a perspective saved as "name#euw" is the account "Name#EUW".
export function sameRiotId(a: RiotIdParts, b: RiotIdParts): boolean {
  return a.gameName.toLowerCase() === b.gameName.toLowerCase() && a.tagLine.toUpperCase() === b.tagLine.toUpperCase();
}

export function groupReplaysByPerspective(cards: ReplayRowModel[], current: RiotIdParts | null): ReplayGroup[] {
  const groups = new Map<string, ReplayGroup>();
  for (const card of cards) {
    const p = card.perspective;
    if (p.gameName === "") continue;
    const key = perspectiveKey(p);
    let group = groups.get(key);
    if (!group) {
      group = {
        key,
        label: `${p.gameName.toUpperCase()}#${p.tagLine.toUpperCase()}`,
        isOwn: current !== null && sameRiotId(current, p),
        cards: [],
      };
      groups.set(key, group);
    }
    group.cards.push(card);
  }
  return [...groups.values()].sort(
    (a, b) =>
      Number(b.isOwn) - Number(a.isOwn) || b.cards.length - a.cards.length || a.label.localeCompare(b.label),
  );
}

export type ExpiryTone = "magenta" | "amber" | "cyan";
export interface ExpiryLabel {
  text: string;
  tone: ExpiryTone;
  urgent: boolean;
}

export function replayExpiry(modifiedAtMs: number, nowMs: number = Date.now()): ExpiryLabel {
  const days = (modifiedAtMs + REPLAY_RETENTION_DAYS * DAY_MS - nowMs) / DAY_MS;
  if (days < 0) return { text: "Expiré", tone: "magenta", urgent: true };
  if (days < 1) return { text: "Expire dans <1j", tone: "magenta", urgent: true };
  if (days < 3) return { text: `Expire dans ${Math.floor(days)}j`, tone: "amber", urgent: true };
  return { text: `${Math.floor(days)}j restants`, tone: "cyan", urgent: false };
}

export function formatReplaySize(bytes: number): string {
  const mb = bytes / 1_048_576;
  return mb >= 1 ? `${mb.toFixed(1)} MB` : `${(bytes / 1024).toFixed(0)} KB`;
}

export function formatDownloadedAgo(modifiedAtMs: number, nowMs: number = Date.now()): string {
  const minutes = Math.floor((nowMs - modifiedAtMs) / 60_000);
  if (minutes < 1) return "à l'instant";
  if (minutes < 60) return `il y a ${minutes} min`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `il y a ${hours} h`;
  return `il y a ${Math.floor(hours / 24)} j`;
}

export function isLeagueClientUnavailableError(text: string): boolean {
  const t = text.toLowerCase();
  return ["client lol non détecté", "client lol non detecte", "lcu", "infrastructure failure"].some((n) => t.includes(n));
}

export const groupListId = (key: string) => `replay-group-${key.replace(/[^A-Za-z0-9_-]/g, "_")}`;

export const replaysWord = (n: number) => `${n} replay${n > 1 ? "s" : ""}`;
