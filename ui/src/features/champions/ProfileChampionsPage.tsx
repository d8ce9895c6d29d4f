import { useMemo, useState } from "react";
import { failureText } from "../../api/errors";
import { useChampionStats } from "../../cache/profile";
import { SeasonSelect } from "../../cache/season";
import { ChampionStatsTable } from "../../static-data";
import { championHref, ProfileTabs } from "../profile";
import { AlertLine, ProfileListHead, ProfileLoading } from "../shared/Skeleton";
import { searchChampionRows } from "./model";
import { useRouteProfile } from "../shared/useRouteProfile";
import "./champions.css";

export const PROFILE_CHAMPIONS_LIMIT = 200;

export function ProfileChampionsPage() {
  const { gameName, tagLine, selectorValue, seasonCode, setSeasonCode, profileQuery } = useRouteProfile();
  const profile = profileQuery.data;
  const stats = useChampionStats(profile?.puuid, seasonCode, PROFILE_CHAMPIONS_LIMIT);
  const [search, setSearch] = useState("");
  const kept = useMemo(() => searchChampionRows(stats.data ?? [], search), [stats.data, search]);

  const loading = profileQuery.isPending || (!!profile && stats.isPending);
  if (loading && !stats.data) {
    return (
      <ProfileLoading
        gameName={gameName}
        tagLine={tagLine}
        label="Chargement des champions"
        bars={[[320, 56], [200, 18], ["full", 40, 8]]}
      />
    );
  }
  const error = profileQuery.error ?? stats.error;
  if (error != null) return <AlertLine text={failureText(error)} />;

  return (
    <div className="qv-profile-page">
      <ProfileTabs gameName={gameName} tagLine={tagLine} />
      <div className="qv-page">
        <ProfileListHead
          gameName={gameName}
          tagLine={tagLine}
          selectorValue={selectorValue}
          title="TOUS LES CHAMPIONS"
          line={
            <div className="mono dim-text" data-testid="champions-count">
              {stats.data?.length ?? 0} champions joués
              {profile && profile.championsPlayed > 0 && <span className="faint-text"> · {profile.championsPlayed} au global (toutes saisons)</span>}
              {profile && profile.masteryScore > 0 && (
                <span className="faint-text"> · score de maîtrise {profile.masteryScore.toLocaleString()}</span>
              )}
            </div>
          }
          right={
            <div className="qv-row">
              <input
                className="qv-search-field focus-ring"
                type="search"
                name="Rechercher un champion"
                placeholder="Rechercher un champion"
                aria-label="Rechercher un champion"
                value={search}
                onChange={(e) => setSearch(e.target.value)}
              />
              <SeasonSelect value={selectorValue} onChange={(v) => setSeasonCode(v === "all" ? null : v)} />
            </div>
          }
        />
        {kept.length === 0 && search.trim() !== "" ? (
          <p className="dim-text">Aucun champion ne correspond à « {search} ».</p>
        ) : (
          <ChampionStatsTable stats={kept} championHref={(id) => championHref(gameName, tagLine, id, selectorValue)} />
        )}
      </div>
    </div>
  );
}
