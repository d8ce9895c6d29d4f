// The three requests that the page sends to the statistics service itself:
// profile refresh, live game, match timeline. They go to the installation's
// service base URL; none sets a time limit or retries by itself.
import { installationSettings } from "./settings";
import type { LiveGame, MatchTimeline, ProfileRefreshReport } from "./types";

export const MISSING_TOKEN_TEXT =
  "Jeton serveur absent de ce build : le jeton d'écriture (writeToken) doit être configuré " +
  "dans installation.json de l'installation.";

// A puuid or match id inside a path: letters, digits and - _ . ! ~ * ' ( )
// stay, everything else becomes its UTF-8 bytes in upper-case %XX.
export const pathSegment = (value: string) => encodeURIComponent(value);

function serviceUrl(path: string): string {
  return installationSettings().serviceBaseUrl + path;
}

// A status outside 200..299 fails with "API returned <status>: <body text>";
// a 2xx answer is read as JSON (its reader's error when it is not).
async function answerOf<T>(response: Response): Promise<T> {
  if (response.status < 200 || response.status > 299) {
    let body = "";
    try {
      body = await response.text();
    } catch {
      body = "";
    }
    throw new Error(`API returned ${response.status}: ${body}`);
  }
  return (await response.json()) as T;
}

export async function refreshProfile(riotId: string, seasonCode?: string | null): Promise<ProfileRefreshReport> {
  const [gameName, tagLine] = riotId.split("#");
  if (!gameName || !tagLine) throw new Error(`Riot ID invalide : ${riotId}`);
  const token = installationSettings().writeToken.trim();
  if (!token) throw new Error(MISSING_TOKEN_TEXT);
  const response = await fetch(serviceUrl("/v1/profile/refresh"), {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
    body: JSON.stringify({ gameName, tagLine, seasonCode: seasonCode ?? null }),
  });
  return answerOf<ProfileRefreshReport>(response);
}

export async function getLiveGame(puuid: string, rootPuuid?: string | null): Promise<LiveGame> {
  let path = `/v1/spectator/by-puuid/${pathSegment(puuid)}`;
  if (rootPuuid) path += `?root=${encodeURIComponent(rootPuuid)}`;
  return answerOf<LiveGame>(await fetch(serviceUrl(path)));
}

export async function getMatchTimeline(matchId: string): Promise<MatchTimeline> {
  return answerOf<MatchTimeline>(await fetch(serviceUrl(`/v1/matches/${pathSegment(matchId)}/timeline`)));
}
