// The root player's history entry for the result row, built from the detail.
import type { MatchDetail, MatchHistoryEntry, ParticipantDetail, TeamDetail } from "../../api/types";

const zeroed = (list: readonly (number | null | undefined)[] | null | undefined) => (list ?? []).map((v) => v ?? 0);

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
      t.participants.map((q) => ({ championId: q.championId, championName: q.championName, position: q.position, teamId: q.teamId })),
    ),
  };
}
