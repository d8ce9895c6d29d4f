// Every record the commands and the service requests hand to the interface.
// The records with native field tables come from records.generated.ts and
// commands.generated.ts; the ones below are answers of the service requests
// that the page sends itself.
export * from "./records.generated";

export type { MonitorEntry, ReplayStatus } from "./commands.generated";
import type { ReplayStatus } from "./commands.generated";

export type ReplayUiState = ReplayStatus["uiState"];

// The answer of the profile refresh; other keys are not read.
export interface ProfileRefreshReport {
  gameName: string;
  tagLine: string;
  [key: string]: unknown;
}

export interface LiveGameParticipant {
  puuid: string | null;
  gameName: string | null;
  tagLine: string | null;
  teamId: number;
  championId: number;
  lastCrawledAt: number | null;
}

// The answer of the live game request. `gameStartTime` 0 or absent means now.
export interface LiveGame {
  gameStartTime?: number;
  gameLength: number;
  queueId?: number;
  participants: LiveGameParticipant[];
}

export interface MatchTimelineEvent {
  kind: string;
  timestampMs: number;
  [key: string]: unknown;
}

export interface MatchTimelineParticipant {
  puuid: string;
  [key: string]: unknown;
}

// The answer of the timeline request; the match screens read the parts of
// the frames and events that they show.
export interface MatchTimeline {
  frames: Record<string, unknown>[];
  events: MatchTimelineEvent[];
  participants: MatchTimelineParticipant[];
}
