// Written by tools/ts_commands.cpp from the native command table; do not edit.
// Run `ninja -C build ui_commands` after changing a command.

import type {
  ActivityTimeline,
  ChampionStat,
  ClipMetadata,
  CoPlayer,
  CoplayerMatch,
  CurrentSummonerInfo,
  EncoderCapabilities,
  LocalReplay,
  MatchDetail,
  MatchHistoryEntry,
  PerformanceStats,
  PlayerProfile,
  RecentTarget,
  RecordingState,
  ReplayConfig,
  ReplayPerspective,
  RoleStat,
  Season,
  StudioSettings,
  SynergyEntry,
} from "./records.generated";

// --- records of the commands ---

export interface ReplayStatus {
  gameId: number;
  uiState: "downloaded" | "available" | "downloading" | "unavailable";
  downloadProgress: number;
}

export interface MonitorEntry {
  index: number;
  name: string;
  width: number;
  height: number;
  x: number;
  y: number;
  isPrimary: boolean;
}

// --- the commands ---
// Each command's JSON argument keys with their types, and what it answers.
// An optional argument may be left out or sent as null.

export type NoArgs = Record<string, never>;

export interface Commands {
  get_current_summoner: { args: NoArgs; result: CurrentSummonerInfo | null };
  load_cached_summoner: { args: NoArgs; result: CurrentSummonerInfo | null };
  save_cached_summoner: { args: { summoner: CurrentSummonerInfo }; result: null };
  get_replay_config: { args: NoArgs; result: ReplayConfig };
  get_replay_metadata: { args: { gameId: number }; result: ReplayStatus };
  download_replay: { args: { gameId: number }; result: null };
  watch_replay: { args: { gameId: number }; result: null };
  list_local_replays: { args: NoArgs; result: LocalReplay[] };
  delete_replay: { args: { gameId: number }; result: null };
  save_replay_perspective: { args: { gameId: number; gameName: string; tagLine: string }; result: null };
  get_replay_perspectives: { args: NoArgs; result: ReplayPerspective[] };
  studio_start_recording: { args: { matchId: string }; result: null };
  studio_stop_recording: { args: { gameId?: number | null }; result: ClipMetadata | null };
  studio_write_bookmark: { args: NoArgs; result: number | null };
  studio_get_recording_state: { args: NoArgs; result: RecordingState };
  studio_get_capabilities: { args: NoArgs; result: EncoderCapabilities };
  studio_purge_storage: { args: NoArgs; result: string[] };
  studio_storage_size: { args: NoArgs; result: number };
  studio_set_favorite: { args: { matchId: string; favorite: boolean }; result: null };
  studio_delete_clip: { args: { matchId: string }; result: null };
  studio_list_clips: { args: NoArgs; result: ClipMetadata[] };
  studio_list_monitors: { args: NoArgs; result: MonitorEntry[] };
  studio_set_settings: { args: { settings: StudioSettings }; result: null };
  studio_get_settings: { args: NoArgs; result: StudioSettings };
  studio_import_clip: { args: { source: string }; result: ClipMetadata };
  studio_export_event: { args: { matchId: string; eventIndex: number; destination: string }; result: null };
  studio_export_clip: { args: { matchId: string; relativeFile?: string | null; destination: string }; result: null };
  studio_clip_absolute_path: { args: { matchId: string; relativeFile?: string | null }; result: string };
  studio_play_clip: { args: { matchId: string }; result: null };
  studio_open_clip_folder: { args: { matchId: string }; result: null };
  studio_export_range: { args: { matchId: string; startS: number; endS: number; destination: string }; result: null };
  get_seasons: { args: NoArgs; result: Season[] };
  get_recent_targets: { args: { limit?: number | null }; result: RecentTarget[] };
  get_profile: { args: { puuid: string; seasonCode?: string | null }; result: PlayerProfile };
  get_profile_by_riot_id: { args: { riotId: string; seasonCode?: string | null }; result: PlayerProfile };
  get_coplayers: { args: { puuid: string; seasonCode?: string | null; limit?: number | null }; result: CoPlayer[] };
  get_coplayer_matches: { args: { rootPuuid: string; otherPuuid: string; seasonCode?: string | null }; result: CoplayerMatch[] };
  get_match_history: { args: { puuid: string; seasonCode?: string | null; limit?: number | null; beforeMs?: number | null; fromMs?: number | null; toMs?: number | null; queueId?: number | null; position?: string | null; championId?: number | null }; result: MatchHistoryEntry[] };
  get_role_stats: { args: { puuid: string; seasonCode?: string | null }; result: RoleStat[] };
  get_champion_stats: { args: { puuid: string; seasonCode?: string | null; limit?: number | null }; result: ChampionStat[] };
  get_performance_stats: { args: { puuid: string; seasonCode?: string | null }; result: PerformanceStats };
  get_activity_timeline: { args: { puuid: string; seasonCode?: string | null }; result: ActivityTimeline };
  get_synergies: { args: { puuid: string; seasonCode?: string | null; minGames?: number | null; limit?: number | null }; result: SynergyEntry[] };
  get_match_detail: { args: { matchId: string }; result: MatchDetail };
}
