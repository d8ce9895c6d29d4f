import { useParams } from "react-router";

import { useProfileByRiotId } from "../../cache/profile";
import { useSeasonParam } from "../../cache/season";

// The player of a profile route (/p/:gameName/:tagLine/...) and the season
// chosen in its address: the Riot ID, the season selector's state and the
// profile's query, as every profile screen starts.
export function useRouteProfile() {
  const { gameName = "", tagLine = "" } = useParams();
  const { seasonCode, selectorValue, setSeasonCode } = useSeasonParam();
  const riotId = gameName && tagLine ? `${gameName}#${tagLine}` : null;
  const profileQuery = useProfileByRiotId(riotId, seasonCode);
  return { gameName, tagLine, riotId, seasonCode, selectorValue, setSeasonCode, profileQuery };
}
