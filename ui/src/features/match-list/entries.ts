// History entries built from a match detail, for the replay library and the
// clip studio, which hold a match id but no history entry.
import type { ClipMetadata, LocalReplay, MatchDetail, MatchHistoryEntry, ParticipantDetail, TeamDetail } from "../../api/types";
import { useCurrentSummoner } from "../../cache/summoner";
import { useMatchDetail } from "../../static-data";

export function findParticipantByRiotId(
  detail: MatchDetail,
  gameName: string,
  tagLine: string,
): { participant: ParticipantDetail; team: TeamDetail } | null {
  const name = gameName.toLowerCase();
  const tag = tagLine.toUpperCase();
  for (const team of detail.teams) {
    for (const p of team.participants) {
      if (p.gameName == null || p.tagLine == null) continue;
      if (p.gameName.toLowerCase() === name && p.tagLine.toUpperCase() === tag) return { participant: p, team };
    }
  }
  return null;
}

const zeroed = (list: (number | null | undefined)[] | null | undefined) => (list ?? []).map((v) => v ?? 0);

export function matchEntryFromDetail(detail: MatchDetail, p: ParticipantDetail, team: TeamDetail): MatchHistoryEntry {
  return {
    matchId: detail.matchId,
    queueId: detail.queueId,
    gameCreation: detail.gameCreation,
    gameDuration: detail.gameDuration,
    gameVersion: detail.gameVersion,
    championId: p.championId,
    championName: p.championName,
    position: p.position,
    win: p.win,
    kills: p.kills,
    deaths: p.deaths,
    assists: p.assists,
    cs: p.totalMinionsKilled + p.neutralMinionsKilled,
    goldEarned: p.goldEarned,
    totalDamageDealtToChampions: p.totalDamageDealtToChampions,
    visionScore: p.visionScore,
    controlWardsPlaced: p.controlWardsPlaced,
    items: zeroed(p.items),
    summonerSpells: zeroed(p.summonerSpells),
    primaryStyle: p.primaryStyle,
    subStyle: p.subStyle,
    primaryQuorvane: p.primaryQuorvane,
    roleBoundItem: p.roleBoundItem,
    teamKills: team.participants.reduce((sum, q) => sum + q.kills, 0),
    teamId: p.teamId,
    roster: detail.teams.flatMap((t) =>
      t.participants.map((q) => ({
        championId: q.championId,
        championName: q.championName,
        position: q.position,
        teamId: q.teamId,
      })),
    ),
  };
}

export interface RiotIdParts {
  gameName: string;
  tagLine: string;
}

export interface ReplayRowModel {
  local: LocalReplay;
  entry: MatchHistoryEntry | null;
  perspective: RiotIdParts;
}

export function replayRowModel(
  local: LocalReplay,
  entries: ReadonlyMap<number, MatchHistoryEntry>,
  perspectives: ReadonlyMap<number, RiotIdParts>,
  current: RiotIdParts | null,
): ReplayRowModel {
  return {
    local,
    entry: entries.get(local.gameId) ?? null,
    perspective: perspectives.get(local.gameId) ?? current ?? { gameName: "", tagLine: "" },
  };
}

// Only matches of this platform have a detail on the service; an imported
// clip ("IMPORT-…") never asks.
const SERVICE_MATCH_PREFIX = "EUW1_";
// The ids the recorder gives a match's clips: "EUW1_<gameId>" for the first,
// "EUW1_<gameId>-2", "-3", … for the rest of the match after a reconnect.
const MATCH_CLIP_ID = /^EUW1_([0-9]+)(?:-(?:[2-9]|[1-9][0-9]+))?$/;

// The service's id of the match a clip shows: "EUW1_" + its game id. The clip
// id is not the match id (a part of a match has one of its own); only a clip
// saved without a game id falls back on the game id its id names. Null when
// neither tells the match (an import, a test capture).
export function clipServiceMatchId(clip: Pick<ClipMetadata, "matchId" | "gameId">): string | null {
  if (clip.gameId != null) {
    return Number.isSafeInteger(clip.gameId) && clip.gameId > 0 ? `${SERVICE_MATCH_PREFIX}${clip.gameId}` : null;
  }
  const named = MATCH_CLIP_ID.exec(clip.matchId);
  return named ? `${SERVICE_MATCH_PREFIX}${named[1]}` : null;
}

export function useClipMatchSummary(clip: Pick<ClipMetadata, "matchId" | "gameId">) {
  const matchId = clipServiceMatchId(clip);
  const known = matchId !== null;
  const detail = useMatchDetail(matchId);
  const { summoner } = useCurrentSummoner();
  if (!known) return { entry: null, loading: false, unavailable: true };
  if (detail.isPending) return { entry: null, loading: true, unavailable: false };
  if (detail.error || !detail.data || !summoner) return { entry: null, loading: false, unavailable: true };
  const found = findParticipantByRiotId(detail.data, summoner.gameName, summoner.tagLine);
  if (!found) return { entry: null, loading: false, unavailable: true };
  return { entry: matchEntryFromDetail(detail.data, found.participant, found.team), loading: false, unavailable: false };
}
