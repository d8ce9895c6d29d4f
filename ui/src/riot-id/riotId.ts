// The Riot ID rules shared by the title bar's search and the home screen's
// forms. Lengths count Unicode code points, as the native identifiers do, so
// both sides agree on names made of astral characters.

export const GAME_NAME_MIN = 3;
export const GAME_NAME_MAX = 16;
export const TAG_LINE_MIN = 3;
export const TAG_LINE_MAX = 5;

const length = (text: string) => [...text].length;

// U+0000 to U+001F and U+007F.
// eslint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u001f\u007f]/;

// The first rule the name breaks, in this order, or null.
export function validateGameName(name: string): string | null {
  const text = name.trim();
  if (text === "") return "Nom requis";
  if (length(text) < GAME_NAME_MIN) return `Minimum ${GAME_NAME_MIN} caractères`;
  if (length(text) > GAME_NAME_MAX) return `Maximum ${GAME_NAME_MAX} caractères`;
  if (/\s{2,}/.test(text)) return "Pas d'espaces consécutifs";
  if (CONTROL.test(text)) return "Caractères de contrôle interdits";
  return null;
}

// Trimmed, one leading "#" removed; the case is kept.
export function normalizeTag(tag: string): string {
  const text = tag.trim();
  return text.startsWith("#") ? text.slice(1) : text;
}

export function validateTagLine(tag: string): string | null {
  const text = normalizeTag(tag);
  if (text === "") return "Tag requis";
  if (length(text) < TAG_LINE_MIN) return `Minimum ${TAG_LINE_MIN} caractères`;
  if (length(text) > TAG_LINE_MAX) return `Maximum ${TAG_LINE_MAX} caractères`;
  if (!/^[A-Za-z0-9]+$/.test(text)) return "Lettres et chiffres uniquement";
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

// "Name#TAG": the trimmed name and the normalized tag in upper case.
export function formatRiotId(name: string, tag: string): string {
  return `${name.trim()}#${normalizeTag(tag).toUpperCase()}`;
}

// The two sides of the first "#", untrimmed; null without one.
export function splitAtHash(text: string): { name: string; tag: string } | null {
  const at = text.indexOf("#");
  if (at < 0) return null;
  return { name: text.slice(0, at), tag: text.slice(at + 1) };
}

// What the search box holds, as a name and a tag (empty without "#").
export function parseRiotIdQuery(text: string): { name: string; tag: string } {
  const trimmed = text.trim();
  const parts = splitAtHash(trimmed);
  if (!parts) return { name: trimmed, tag: "" };
  return { name: parts.name.trim(), tag: parts.tag.trim() };
}

// The profile path of a Riot ID as given: each part encoded as a URI
// component, nothing else changed, so a link leads to the spelling the
// service answered with.
export function profilePath(name: string, tag: string): string {
  return `/p/${encodeURIComponent(name)}/${encodeURIComponent(tag)}`;
}

// The path of what the user typed: the trimmed name and the normalized tag in
// upper case, as the search and the home forms send them.
export function typedProfilePath(name: string, tag: string): string {
  return profilePath(name.trim(), normalizeTag(tag).toUpperCase());
}
