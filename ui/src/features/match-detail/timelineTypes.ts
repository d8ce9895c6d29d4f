// The timeline answer as the match tabs read it. The service's answer is
// taken as it arrives; these are the fields the tabs look at.
import type { MatchTimeline } from "../../api/types";

export interface TimelineFrameParticipant {
  puuid: string;
  totalGold: number;
  xp: number;
  minionsKilled: number;
  jungleMinionsKilled: number;
  totalDamageDoneToChampions: number;
  totalDamageTaken: number;
}

export interface TimelineFrame {
  timestampMs: number;
  participants: TimelineFrameParticipant[];
}

export interface TimelineEvent {
  kind: string;
  timestampMs: number;
  killerPuuid?: string | null;
  victimPuuid?: string | null;
  assistPuuids?: string[];
  positionX?: number | null;
  positionY?: number | null;
  killerTeamId?: number | null;
  teamId?: number | null;
  monsterType?: string | null;
  monsterSubType?: string | null;
  buildingType?: string | null;
  towerType?: string | null;
  laneType?: string | null;
  killType?: string | null;
}

export interface TimelineItemEvent {
  kind: string;
  itemId: number;
  timestampMs: number;
  beforeId?: number | null;
}

export interface TimelineSkillLevel {
  championLevel: number;
  skillSlot: number;
}

export interface TimelineParticipant {
  puuid: string;
  itemEvents: TimelineItemEvent[];
  skillLevels: TimelineSkillLevel[];
}

export const timelineEvents = (t: MatchTimeline | null) => (t ? (t.events as unknown as TimelineEvent[]) : null);
export const timelineFrames = (t: MatchTimeline) => (t.frames ?? []) as unknown as TimelineFrame[];
export const timelineParticipants = (t: MatchTimeline) => (t.participants ?? []) as unknown as TimelineParticipant[];
