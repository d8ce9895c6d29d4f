// Game ids and patches as the replay controls need them.

// "14.23.632.1234" -> "14.23"; null without two dot-separated parts.
export function patchOf(version: string | null | undefined): string | null {
  if (!version) return null;
  const parts = version.split(".");
  if (parts.length < 2) return null;
  return `${parts[0]}.${parts[1]}`;
}

// "EUW1_7212345678" -> 7212345678: the digits after the last "_", when they
// make a whole number from 1 to the largest exact double. Only plain digits
// count: "0x10", "1e3", " 5" or "+5" are not game ids.
export function matchIdToGameId(matchId: string | null | undefined): number | null {
  if (!matchId) return null;
  const at = matchId.lastIndexOf("_");
  if (at < 0) return null;
  const digits = matchId.slice(at + 1);
  if (!/^[0-9]+$/.test(digits)) return null;
  const id = Number(digits);
  if (!Number.isSafeInteger(id) || id < 1) return null;
  return id;
}
