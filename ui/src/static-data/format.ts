// Text forms shared by every screen.

// Halves go up, as Math.round does for the non-negative values shown here.
const whole = (seconds: number) => Math.round(seconds);
const two = (n: number) => String(n).padStart(2, "0");

// Minutes (never split into hours) and seconds: 3725 -> "62:05".
export function formatDuration(seconds: number): string {
  const s = whole(seconds);
  return `${Math.floor(s / 60)}:${two(s % 60)}`;
}

// A clock: "05:07", or "1:02:05" from an hour on.
export function formatClock(seconds: number): string {
  const s = whole(seconds);
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const rest = s % 60;
  return h > 0 ? `${h}:${two(m)}:${two(rest)}` : `${two(m)}:${two(rest)}`;
}

const BYTE_UNITS = ["B", "KB", "MB", "GB"] as const;

export function formatBytes(bytes: number, fallback = "—"): string {
  if (!(bytes > 0)) return fallback;
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < BYTE_UNITS.length - 1) {
    value /= 1024;
    unit++;
  }
  return `${value.toFixed(1)} ${BYTE_UNITS[unit]}`;
}

const WEEKDAYS = ["Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"];

// "à l'instant", "12 min", "5 h", "Mar · 3 j", "2 mois", "1 an", "3 ans".
export function formatRelativeTime(timeMs: number, nowMs: number = Date.now()): string {
  const e = Math.trunc((nowMs - timeMs) / 1000);
  if (e < 60) return "à l'instant";
  const m = Math.trunc(e / 60);
  if (m < 60) return `${m} min`;
  const h = Math.trunc(m / 60);
  if (h < 24) return `${h} h`;
  const d = Math.trunc(h / 24);
  if (d < 30) return `${WEEKDAYS[new Date(timeMs).getDay()]} · ${d} j`;
  const n = Math.trunc(d / 30);
  if (n < 12) return `${n} mois`;
  return `${Math.trunc(n / 12)} an${n >= 24 ? "s" : ""}`;
}

const POSITION_LABELS: Readonly<Record<string, string>> = {
  TOP: "Top",
  JUNGLE: "Jungle",
  MIDDLE: "Mid",
  MID: "Mid",
  BOTTOM: "Bot",
  BOT: "Bot",
  UTILITY: "Support",
  SUPPORT: "Support",
};

export function positionLabel(position: string | null | undefined): string {
  if (!position) return "—";
  return POSITION_LABELS[position.toUpperCase()] ?? position;
}

const APEX_TIERS = new Set(["MASTER", "GRANDMASTER", "CHALLENGER"]);

// "GOLD II", "MASTER", "" without a tier.
export function formatTier(tier: string | null | undefined, division?: string | null): string {
  if (!tier) return "";
  const upper = tier.toUpperCase();
  if (APEX_TIERS.has(upper) || !division) return upper;
  return `${upper} ${division}`;
}
