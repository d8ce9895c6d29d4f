import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { Link, useParams } from "react-router";
import * as api from "../../api/commands";
import { failureText } from "../../api/errors";
import { useReplayRowActions } from "../../cache/ReplayButton";
import { seasonKey, useChampionStats } from "../../cache/profile";
import { SeasonSelect } from "../../cache/season";
import { ChampionImage } from "../../static-data";
import { MatchList, QUEUE_SOLO_DUO } from "../match-list";
import { championsHref, ProfileSection, ProfileTabs } from "../profile";
import { AlertLine, ProfileLoading } from "../shared/Skeleton";
import { ChampionDerivedStats } from "./ChampionDerivedStats";
import { CHAMPION_HISTORY_LIMIT, championDisplayName, deriveChampionStats, routeChampionId } from "./model";
import { PROFILE_CHAMPIONS_LIMIT } from "./ProfileChampionsPage";
import { useRouteProfile } from "../shared/useRouteProfile";
import "./champions.css";

export function useChampionMatches(puuid: string | null | undefined, seasonCode: string | null, championId: number | null) {
  const season = seasonKey(seasonCode);
  return useQuery({
    queryKey: ["champion-detail", "matches", puuid, season, championId],
    queryFn: () =>
      api.getMatchHistory(puuid!, season, CHAMPION_HISTORY_LIMIT, null, null, null, QUEUE_SOLO_DUO, null, championId),
    enabled: !!puuid && championId !== null,
    staleTime: 60_000,
  });
}

export function ProfileChampionPage() {
  const { championId: idText = "" } = useParams();
  const { gameName, tagLine, seasonCode, selectorValue, setSeasonCode, profileQuery } = useRouteProfile();
  const championId = routeChampionId(idText);
  const profile = profileQuery.data;
  const stats = useChampionStats(profile?.puuid, seasonCode, PROFILE_CHAMPIONS_LIMIT);
  const matches = useChampionMatches(profile?.puuid, seasonCode, championId);
  const derived = useMemo(() => deriveChampionStats(matches.data ?? []), [matches.data]);
  const ownName = profile?.gameName;
  const ownTag = profile?.tagLine;
  const rowActions = useReplayRowActions(ownName, ownTag);

  // The matches decide what the page says ("Aucune partie…" reads as no
  // games): until they are there the page is loading, profile or not.
  const loading = profileQuery.isPending || (!!profile && championId !== null && matches.isPending);
  if (loading) {
    return (
      <ProfileLoading
        gameName={gameName}
        tagLine={tagLine}
        label="Chargement du champion"
        bars={[[320, 48], [480, 90], ["full", 64, 6]]}
      />
    );
  }
  const error = profileQuery.error ?? matches.error;
  if (error != null || !profile) return <AlertLine text={error != null ? failureText(error) : "Profil introuvable."} />;

  const name = championDisplayName(derived, stats.data, championId, idText);
  return (
    <div className="qv-profile-page">
      <ProfileTabs gameName={profile.gameName} tagLine={profile.tagLine} />
      <div className="qv-page">
        <div className="qv-page-head">
          <div>
            <Link className="qv-back" to={championsHref(gameName, tagLine, selectorValue)}>
              ← TOUS LES CHAMPIONS
            </Link>
            <div className="qv-row">
              <ChampionImage championName={name} size={48} />
              <h1 className="display">{name.toUpperCase()}</h1>
            </div>
            <div className="mono dim-text">
              Statistiques et historique sur {name} · {profile.gameName}#{profile.tagLine}
            </div>
          </div>
          <SeasonSelect value={selectorValue} onChange={(v) => setSeasonCode(v === "all" ? null : v)} />
        </div>
        {derived ? (
          <ChampionDerivedStats stats={derived} />
        ) : (
          <p className="dim-text">Aucune partie sur {name} dans la saison sélectionnée.</p>
        )}
        {/* Without a champion id the list would be the whole history. */}
        {championId !== null && (
          <ProfileSection id="01" title={`HISTORIQUE · ${name.toUpperCase()}`}>
            <MatchList
              puuid={profile.puuid}
              seasonCode={seasonCode}
              filterDay={null}
              groupByDay
              championId={championId}
              renderRowActions={rowActions}
            />
          </ProfileSection>
        )}
      </div>
    </div>
  );
}
