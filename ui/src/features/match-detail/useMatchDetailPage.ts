// The page's state: everything comes from the address and the request cache.
import { useCallback, useMemo } from "react";
import { useParams, useSearchParams } from "react-router";
import { failureText } from "../../api/errors";
import { useMatchDetail, useMatchTimeline } from "../../static-data";
import { matchEntryFromDetail } from "../match-list";
import {
  formatMatchDate,
  patchLabel,
  rootContext,
  selectedPlayer,
  tabFromParam,
  withPlayer,
  withTab,
  type MatchTab,
} from "./model";
import { timelineEvents } from "./timelineTypes";

export function useMatchDetailPage() {
  const { matchId: rawId } = useParams();
  const matchId = rawId ?? null;
  const [params, setParams] = useSearchParams();
  const detail = useMatchDetail(matchId);
  const timeline = useMatchTimeline(matchId);

  const rootPuuid = params.get("root");
  const tab = tabFromParam(params.get("tab"));
  const match = detail.data ?? null;
  const root = useMemo(() => (match ? rootContext(match, rootPuuid) : null), [match, rootPuuid]);
  const summary = useMemo(
    () => (match && root ? matchEntryFromDetail(match, root.participant, root.team) : null),
    [match, root],
  );

  // Both changes replace the history entry: stepping back leaves the page.
  const selectTab = useCallback(
    (next: MatchTab) => setParams((current) => withTab(current, next), { replace: true }),
    [setParams],
  );
  const selectPlayer = useCallback(
    (puuid: string) => setParams((current) => withPlayer(current, puuid), { replace: true }),
    [setParams],
  );

  return {
    matchId,
    match,
    loading: detail.isPending && !!matchId,
    error: detail.error == null ? null : failureText(detail.error),
    rootPuuid,
    tab,
    selectedPlayer: match ? selectedPlayer(match, params.get("player"), root) : null,
    date: match ? formatMatchDate(match.gameCreation) : "",
    patch: match ? patchLabel(match.gameVersion) : "—",
    rootContext: root,
    summary,
    overviewRootPuuid: rootPuuid,
    timelineEvents: timelineEvents(timeline.data),
    selectTab,
    selectPlayer,
  };
}
