// Number and time texts of the match screens. Fixed decimals round halves
// upwards on the decimal value itself (1.005 -> "1.01"), not on its binary
// approximation as toFixed does.

export function fixed(value: number, decimals: number): string {
  if (!Number.isFinite(value)) return (0).toFixed(decimals);
  const scaled = Math.round(Number(`${value}e${decimals}`));
  const rounded = Number(`${scaled}e-${decimals}`);
  const text = (Number.isFinite(rounded) ? rounded : value).toFixed(decimals);
  return text === `-${(0).toFixed(decimals)}` ? (0).toFixed(decimals) : text;
}

// Nearest whole number, halves upwards.
export const rounded = (value: number) => fixed(value, 0);

const NARROW_NBSP = "\u202f";

// The whole number in fr-FR grouping: 9999 -> "9 999" with U+202F. Written
// by hand so the text does not depend on the web view's ICU data.
export function frenchGroup(value: number): string {
  const text = rounded(value);
  const negative = text.startsWith("-");
  const digits = negative ? text.slice(1) : text;
  const groups: string[] = [];
  for (let end = digits.length; end > 0; end -= 3) groups.unshift(digits.slice(Math.max(0, end - 3), end));
  return (negative ? "-" : "") + groups.join(NARROW_NBSP);
}

// Game time from milliseconds: "0:00", "1:05", "42:17"; never negative.
export function formatGameTime(ms: number): string {
  const s = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

// A count per minute of game, or 0 when the game has no length.
export function perMinute(count: number, gameDurationSeconds: number): number {
  return gameDurationSeconds > 0 ? count / (gameDurationSeconds / 60) : 0;
}

// 12345 -> "12.3k"; below 10000 in French grouping.
export function compactNumber(value: number): string {
  return value >= 10000 ? `${fixed(value / 1000, 1)}k` : frenchGroup(value);
}

// 10000 or more "10.0k", 1000 or more "1.23k", below French grouping.
export function formatStatNumber(value: number): string {
  if (value >= 10000) return `${fixed(value / 1000, 1)}k`;
  if (value >= 1000) return `${fixed(value / 1000, 2)}k`;
  return frenchGroup(value);
}

// The graphs' axis and tooltip values: "3.4k", or the rounded number.
export function formatK(value: number): string {
  return value >= 1000 ? `${fixed(value / 1000, 1)}k` : rounded(value);
}
