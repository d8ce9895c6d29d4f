// The state of the profile overview: the profile and its statistics for the
// route's player and season, the selected role, and the refresh.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useState } from "react";
import { useLocation, useNavigate, useSearchParams } from "react-router";
import { failureText } from "../../api/errors";
import { refreshProfile } from "../../api/service";
import {
  useActivityTimeline,
  useChampionStats,
  usePerformanceStats,
  useRoleStats,
  useSeasons,
} from "../../cache/profile";
import { profilePath } from "../../riot-id/riotId";
import { ALL_ROLES, roleStatAsAggregate, selectedRole } from "./model";
import { useRouteProfile } from "../shared/useRouteProfile";

export const TOP_CHAMPIONS_LIMIT = 15;
export const ALL_SEASONS_LABEL = "TOUTES SAISONS";

export function useProfileOverview() {
  const [params, setParams] = useSearchParams();
  const { search } = useLocation();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const { gameName, tagLine, riotId, seasonCode, selectorValue, setSeasonCode, profileQuery } = useRouteProfile();
  const seasons = useSeasons();
  const profile = profileQuery.data;
  const puuid = profile?.puuid ?? null;
  const roles = useRoleStats(puuid, seasonCode);
  const champions = useChampionStats(puuid, seasonCode, TOP_CHAMPIONS_LIMIT);
  const performance = usePerformanceStats(puuid, seasonCode);
  const activity = useActivityTimeline(puuid, seasonCode);

  const [crawling, setCrawling] = useState(false);
  const [refreshError, setRefreshError] = useState<string | null>(null);
  useEffect(() => setRefreshError(null), [gameName, tagLine, seasonCode]);

  const role = selectedRole(params.get("role"), roles.data);
  const setRole = useCallback(
    (next: string) =>
      setParams(
        (current) => {
          const out = new URLSearchParams(current);
          if (next === ALL_ROLES) out.delete("role");
          else out.set("role", next);
          return out;
        },
        { replace: true },
      ),
    [setParams],
  );

  const roleRow = role === ALL_ROLES ? undefined : roles.data?.find((r) => r.position.toUpperCase() === role);
  const kpiAggregate = roleRow ? roleStatAsAggregate(roleRow) : profile?.aggregate;
  const kpiKillParticipation = roleRow ? roleRow.avgKillParticipation : performance.data?.avgKillParticipation;

  // After a refresh every answer about the player is old: all are marked
  // stale (an unmounted one is read again when a screen next shows it), and
  // those the screen shows are read again at once.
  const readShownAgain = useCallback(async () => {
    await queryClient.invalidateQueries({ queryKey: ["profile"], refetchType: "none" });
    await queryClient.invalidateQueries({ queryKey: ["match", "history"], refetchType: "none" });
    // An answer already on its way is the new one: it is awaited, not asked twice.
    await Promise.all([
      queryClient.refetchQueries({ queryKey: ["profile"], type: "active" }, { cancelRefetch: false }),
      queryClient.refetchQueries({ queryKey: ["match", "history"], type: "active" }, { cancelRefetch: false }),
    ]);
  }, [queryClient]);

  // The Riot ID the refresh moved to. Its screen keeps what the screen left
  // had mounted under the same puuid (statistics, history): being mounted
  // already, those are not read again by mounting, so they are read again
  // once the new spelling is the one shown, and the screen left, unmounted
  // by then, asks for nothing more.
  const [movedTo, setMovedTo] = useState<string | null>(null);
  useEffect(() => {
    if (movedTo === null || movedTo !== riotId) return;
    setMovedTo(null);
    void readShownAgain();
  }, [movedTo, riotId, readShownAgain]);

  const recrawl = useCallback(async () => {
    if (!gameName || !tagLine) return;
    setCrawling(true);
    setRefreshError(null);
    try {
      const report = await refreshProfile(`${gameName}#${tagLine}`, seasonCode);
      if (report.gameName !== gameName || report.tagLine !== tagLine) {
        // The service spells the player otherwise: move to its own spelling.
        setMovedTo(`${report.gameName}#${report.tagLine}`);
        navigate(profilePath(report.gameName, report.tagLine) + search, { replace: true });
      } else {
        await readShownAgain();
      }
    } catch (reason) {
      setRefreshError(failureText(reason));
    } finally {
      setCrawling(false);
    }
  }, [gameName, tagLine, seasonCode, search, navigate, readShownAgain]);

  const seasonLabel = seasons.find((s) => s.code === seasonCode)?.label ?? ALL_SEASONS_LABEL;

  return {
    gameName,
    tagLine,
    seasonCode,
    selectorValue,
    setSeasonCode,
    seasonLabel,
    profileQuery,
    profile,
    neverCrawled: profile ? profile.lastCrawledAt === null : false,
    roles: roles.data ?? [],
    role,
    setRole,
    champions,
    kpiAggregate,
    kpiKillParticipation,
    refetching: roles.isFetching || champions.isFetching || performance.isFetching || activity.isFetching,
    crawling,
    refreshError,
    recrawl,
  };
}
