// The Riot ID rules shared by the title bar's search and the home forms:
// a game name of 3 to 16 characters, a tag line of 3 to 5 ASCII letters or
// digits, joined by "#".
export const GAME_NAME_MIN = 3;
export const GAME_NAME_MAX = 16;
export const TAG_LINE_MIN = 3;
export const TAG_LINE_MAX = 5;

const CONTROL = /[\u0000-\u001f\u007f]/;

export function validateGameName(name: string): string | null {
  const t = name.trim();
  if (t === "") return "Nom requis";
  if (t.length < GAME_NAME_MIN) return `Minimum ${GAME_NAME_MIN} caractères`;
  if (t.length > GAME_NAME_MAX) return `Maximum ${GAME_NAME_MAX} caractères`;
  if (/\s{2,}/.test(t)) return "Pas d'espaces consécutifs";
  if (CONTROL.test(t)) return "Caractères de contrôle interdits";
  return null;
}

// Trimmed, one leading "#" removed; the case is kept.
export function normalizeTag(tag: string): string {
  const t = tag.trim();
  return t.startsWith("#") ? t.slice(1) : t;
}

export function validateTagLine(tag: string): string | null {
  const t = normalizeTag(tag);
  if (t === "") return "Tag requis";
  if (t.length < TAG_LINE_MIN) return `Minimum ${TAG_LINE_MIN} caractères`;
  if (t.length > TAG_LINE_MAX) return `Maximum ${TAG_LINE_MAX} caractères`;
  if (!/^[A-Za-z0-9]+$/.test(t)) return "Lettres et chiffres uniquement";
  return null;
}

export interface RiotIdCheck {
  valid: boolean;
  nameError: string | null;
  tagError: string | null;
}

export function validateRiotId(name: string, tag: string): RiotIdCheck {
  const nameError = validateGameName(name);
  const tagError = validateTagLine(tag);
  return { valid: nameError === null && tagError === null, nameError, tagError };
}

export const formatRiotId = (name: string, tag: string) => `${name.trim()}#${normalizeTag(tag).toUpperCase()}`;

// The text before and after the first "#", untrimmed; null without one.
export function splitAtHash(text: string): { name: string; tag: string } | null {
  const at = text.indexOf("#");
  return at < 0 ? null : { name: text.slice(0, at), tag: text.slice(at + 1) };
}

export function parseRiotIdQuery(text: string): { name: string; tag: string } {
  const t = text.trim();
  const parts = splitAtHash(t);
  return parts ? { name: parts.name.trim(), tag: parts.tag.trim() } : { name: t, tag: "" };
}

// "/p/<name>/<TAG>": the path of a player's profile, both parts encoded.
export const profilePath = (gameName: string, tagLine: string) =>
  `/p/${encodeURIComponent(gameName)}/${encodeURIComponent(tagLine)}`;
