import { useMemo, useState } from "react";
import { Link, useParams } from "react-router";
import { failureText } from "../../api/errors";
import { useChampionStats, useProfileByRiotId } from "../../cache/profile";
import { SeasonSelect, useSeasonParam } from "../../cache/season";
import { profilePath } from "../../shell/riotId";
import { ChampionStatsTable } from "../../static-data";
import { championHref, ProfileTabs, seasonQuery } from "../profile";
import { AlertLine, LoadingBlock } from "../shared/Skeleton";
import { searchChampionRows } from "./model";
import "../shared/shared.css";
import "./champions.css";

export const PROFILE_CHAMPIONS_LIMIT = 200;

export function ProfileChampionsPage() {
  const { gameName = "", tagLine = "" } = useParams();
  const { seasonCode, selectorValue, setSeasonCode } = useSeasonParam();
  const riotId = gameName && tagLine ? `${gameName}#${tagLine}` : null;
  const profileQuery = useProfileByRiotId(riotId, seasonCode);
  const profile = profileQuery.data;
  const stats = useChampionStats(profile?.puuid, seasonCode, PROFILE_CHAMPIONS_LIMIT);
  const [search, setSearch] = useState("");
  const kept = useMemo(() => searchChampionRows(stats.data ?? [], search), [stats.data, search]);

  const loading = profileQuery.isPending || (!!profile && stats.isPending);
  if (loading && !stats.data) {
    return (
      <div className="qv-profile-page">
        <ProfileTabs gameName={gameName} tagLine={tagLine} />
        <LoadingBlock label="Chargement des champions" bars={[[320, 56], [200, 18], ["full", 40, 8]]} />
      </div>
    );
  }
  const error = profileQuery.error ?? stats.error;
  if (error != null) return <AlertLine text={failureText(error)} />;

  return (
    <div className="qv-profile-page">
      <ProfileTabs gameName={gameName} tagLine={tagLine} />
      <div className="qv-page">
        <div className="qv-page-head">
          <div>
            <Link className="qv-back" to={profilePath(gameName, tagLine) + seasonQuery(selectorValue)}>
              ← {gameName}#{tagLine}
            </Link>
            <h1 className="display">TOUS LES CHAMPIONS</h1>
            <div className="mono dim-text" data-testid="champions-count">
              {kept.length} champions joués
              {profile && profile.championsPlayed > 0 && <span className="faint-text"> · {profile.championsPlayed} au global (toutes saisons)</span>}
              {profile && profile.masteryScore > 0 && (
                <span className="faint-text"> · score de maîtrise {profile.masteryScore.toLocaleString()}</span>
              )}
            </div>
          </div>
          <div className="qv-row">
            <input
              className="qv-search focus-ring"
              type="search"
              name="Rechercher un champion"
              placeholder="Rechercher un champion"
              aria-label="Rechercher un champion"
              value={search}
              onChange={(e) => setSearch(e.target.value)}
            />
            <SeasonSelect value={selectorValue} onChange={(v) => setSeasonCode(v === "all" ? null : v)} />
          </div>
        </div>
        {kept.length === 0 && search.trim() !== "" ? (
          <p className="dim-text">Aucun champion ne correspond à « {search} ».</p>
        ) : (
          <ChampionStatsTable stats={kept} championHref={(id) => championHref(gameName, tagLine, id, selectorValue)} />
        )}
      </div>
    </div>
  );
}
