// Typed access to the program's 44 native commands. `Commands` is the table:
// each command's JSON argument keys with their types, and its result. The
// wrappers below send exactly those keys, in that order; they neither retry
// nor translate (a failure rejects with the native text unchanged).
//
// Argument conventions: the optional values (seasonCode, beforeMs, fromMs,
// toMs, queueId, position, championId, relativeFile, and studio_stop_recording's
// gameId) are sent as null when the caller gives none; the size arguments
// `limit` and `minGames` are left out when the caller gives none, so the
// command's own default applies.
import { invoke } from "./bridge";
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
  MonitorEntry,
  PerformanceStats,
  PlayerProfile,
  RecentTarget,
  RecordingState,
  ReplayConfig,
  ReplayPerspective,
  ReplayStatus,
  RoleStat,
  Season,
  StudioSettings,
  SynergyEntry,
} from "./types";

type Nullable<T> = T | null;
type NoArgs = Record<string, never>;

export interface Commands {
  get_seasons: { args: NoArgs; result: Season[] };
  get_recent_targets: { args: { limit?: number }; result: RecentTarget[] };
  get_profile: { args: { puuid: string; seasonCode: Nullable<string> }; result: PlayerProfile };
  get_profile_by_riot_id: { args: { riotId: string; seasonCode: Nullable<string> }; result: PlayerProfile };
  get_coplayers: { args: { puuid: string; seasonCode: Nullable<string>; limit?: number }; result: CoPlayer[] };
  get_coplayer_matches: {
    args: { rootPuuid: string; otherPuuid: string; seasonCode: Nullable<string> };
    result: CoplayerMatch[];
  };
  get_match_detail: { args: { matchId: string }; result: MatchDetail };
  get_match_history: {
    args: {
      puuid: string;
      seasonCode: Nullable<string>;
      limit?: number;
      beforeMs: Nullable<number>;
      fromMs: Nullable<number>;
      toMs: Nullable<number>;
      queueId: Nullable<number>;
      position: Nullable<string>;
      championId: Nullable<number>;
    };
    result: MatchHistoryEntry[];
  };
  get_role_stats: { args: { puuid: string; seasonCode: Nullable<string> }; result: RoleStat[] };
  get_champion_stats: { args: { puuid: string; seasonCode: Nullable<string>; limit?: number }; result: ChampionStat[] };
  get_performance_stats: { args: { puuid: string; seasonCode: Nullable<string> }; result: PerformanceStats };
  get_activity_timeline: { args: { puuid: string; seasonCode: Nullable<string> }; result: ActivityTimeline };
  get_synergies: {
    args: { puuid: string; seasonCode: Nullable<string>; minGames?: number; limit?: number };
    result: SynergyEntry[];
  };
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
  studio_get_settings: { args: NoArgs; result: StudioSettings };
  studio_set_settings: { args: { settings: StudioSettings }; result: null };
  studio_get_capabilities: { args: NoArgs; result: EncoderCapabilities };
  studio_list_monitors: { args: NoArgs; result: MonitorEntry[] };
  studio_get_recording_state: { args: NoArgs; result: RecordingState };
  studio_list_clips: { args: NoArgs; result: ClipMetadata[] };
  studio_delete_clip: { args: { matchId: string }; result: null };
  studio_set_favorite: { args: { matchId: string; favorite: boolean }; result: null };
  studio_open_clip_folder: { args: { matchId: string }; result: null };
  studio_play_clip: { args: { matchId: string }; result: null };
  studio_start_recording: { args: { matchId: string }; result: null };
  studio_stop_recording: { args: { gameId: Nullable<number> }; result: ClipMetadata | null };
  studio_write_bookmark: { args: NoArgs; result: unknown };
  studio_storage_size: { args: NoArgs; result: number };
  studio_purge_storage: { args: NoArgs; result: string[] };
  studio_clip_absolute_path: { args: { matchId: string; relativeFile: Nullable<string> }; result: string };
  studio_export_clip: { args: { matchId: string; relativeFile: Nullable<string>; destination: string }; result: unknown };
  studio_export_event: { args: { matchId: string; eventIndex: number; destination: string }; result: unknown };
  studio_export_range: {
    args: { matchId: string; startS: number; endS: number; destination: string };
    result: unknown;
  };
  studio_import_clip: { args: { source: string }; result: ClipMetadata };
}

export type CommandName = keyof Commands;
export type CommandArgs<N extends CommandName> = Commands[N]["args"];
export type CommandResult<N extends CommandName> = Commands[N]["result"];

export function command<N extends CommandName>(name: N, args: CommandArgs<N>): Promise<CommandResult<N>> {
  return invoke<CommandResult<N>>(name, args as Record<string, unknown>);
}

// A size argument goes in only when the caller gave one.
function sized<T extends object>(args: T, sizes: Record<string, number | undefined>): T {
  const out: Record<string, unknown> = { ...(args as Record<string, unknown>) };
  for (const [key, value] of Object.entries(sizes)) if (value !== undefined) out[key] = value;
  return out as T;
}

const orNull = <T>(value: T | null | undefined): T | null => (value === undefined ? null : value);

const none = {} as NoArgs;

// --- statistics ---------------------------------------------------------------

export const getSeasons = () => command("get_seasons", none);
export const getRecentTargets = (limit?: number) => command("get_recent_targets", sized({}, { limit }));
export const getProfile = (puuid: string, seasonCode?: string | null) =>
  command("get_profile", { puuid, seasonCode: orNull(seasonCode) });
export const getProfileByRiotId = (riotId: string, seasonCode?: string | null) =>
  command("get_profile_by_riot_id", { riotId, seasonCode: orNull(seasonCode) });
export const getCoplayers = (puuid: string, seasonCode?: string | null, limit?: number) =>
  command("get_coplayers", sized({ puuid, seasonCode: orNull(seasonCode) }, { limit }));
export const getCoplayerMatches = (rootPuuid: string, otherPuuid: string, seasonCode?: string | null) =>
  command("get_coplayer_matches", { rootPuuid, otherPuuid, seasonCode: orNull(seasonCode) });
export const getMatchDetail = (matchId: string) => command("get_match_detail", { matchId });

export function getMatchHistory(
  puuid: string,
  seasonCode?: string | null,
  limit?: number,
  beforeMs?: number | null,
  fromMs?: number | null,
  toMs?: number | null,
  queueId?: number | null,
  position?: string | null,
  championId?: number | null,
) {
  // Built key by key: `limit` sits between seasonCode and beforeMs.
  const args: Record<string, unknown> = { puuid, seasonCode: orNull(seasonCode) };
  if (limit !== undefined) args.limit = limit;
  Object.assign(args, {
    beforeMs: orNull(beforeMs),
    fromMs: orNull(fromMs),
    toMs: orNull(toMs),
    queueId: orNull(queueId),
    position: orNull(position),
    championId: orNull(championId),
  });
  return command("get_match_history", args as CommandArgs<"get_match_history">);
}

export const getRoleStats = (puuid: string, seasonCode?: string | null) =>
  command("get_role_stats", { puuid, seasonCode: orNull(seasonCode) });
export const getChampionStats = (puuid: string, seasonCode?: string | null, limit?: number) =>
  command("get_champion_stats", sized({ puuid, seasonCode: orNull(seasonCode) }, { limit }));
export const getPerformanceStats = (puuid: string, seasonCode?: string | null) =>
  command("get_performance_stats", { puuid, seasonCode: orNull(seasonCode) });
export const getActivityTimeline = (puuid: string, seasonCode?: string | null) =>
  command("get_activity_timeline", { puuid, seasonCode: orNull(seasonCode) });
export const getSynergies = (puuid: string, seasonCode?: string | null, minGames?: number, limit?: number) =>
  command("get_synergies", sized({ puuid, seasonCode: orNull(seasonCode) }, { minGames, limit }));

// --- League client --------------------------------------------------------------

export const getCurrentSummoner = () => command("get_current_summoner", none);
export const loadCachedSummoner = () => command("load_cached_summoner", none);
export const saveCachedSummoner = (summoner: CurrentSummonerInfo) => command("save_cached_summoner", { summoner });
export const getReplayConfig = () => command("get_replay_config", none);
export const getReplayMetadata = (gameId: number) => command("get_replay_metadata", { gameId });
export const downloadReplay = (gameId: number) => command("download_replay", { gameId });
export const watchReplay = (gameId: number) => command("watch_replay", { gameId });
export const listLocalReplays = () => command("list_local_replays", none);
export const deleteReplay = (gameId: number) => command("delete_replay", { gameId });
export const saveReplayPerspective = (gameId: number, gameName: string, tagLine: string) =>
  command("save_replay_perspective", { gameId, gameName, tagLine });
export const getReplayPerspectives = () => command("get_replay_perspectives", none);

// --- studio ---------------------------------------------------------------------

export const studioGetSettings = () => command("studio_get_settings", none);
export const studioSetSettings = (settings: StudioSettings) => command("studio_set_settings", { settings });
export const studioGetCapabilities = () => command("studio_get_capabilities", none);
export const studioListMonitors = () => command("studio_list_monitors", none);
export const studioGetRecordingState = () => command("studio_get_recording_state", none);
export const studioListClips = () => command("studio_list_clips", none);
export const studioDeleteClip = (matchId: string) => command("studio_delete_clip", { matchId });
export const studioSetFavorite = (matchId: string, favorite: boolean) =>
  command("studio_set_favorite", { matchId, favorite });
export const studioOpenClipFolder = (matchId: string) => command("studio_open_clip_folder", { matchId });
export const studioPlayClip = (matchId: string) => command("studio_play_clip", { matchId });
export const studioStartRecording = (matchId: string) => command("studio_start_recording", { matchId });
export const studioStopRecording = (gameId?: number | null) =>
  command("studio_stop_recording", { gameId: orNull(gameId) });
export const studioWriteBookmark = () => command("studio_write_bookmark", none);
export const studioStorageSize = () => command("studio_storage_size", none);
export const studioPurgeStorage = () => command("studio_purge_storage", none);
export const studioClipAbsolutePath = (matchId: string, relativeFile?: string | null) =>
  command("studio_clip_absolute_path", { matchId, relativeFile: orNull(relativeFile) });
// The destination comes second here, while the JSON object lists relativeFile first.
export const studioExportClip = (matchId: string, destination: string, relativeFile?: string | null) =>
  command("studio_export_clip", { matchId, relativeFile: orNull(relativeFile), destination });
export const studioExportEvent = (matchId: string, eventIndex: number, destination: string) =>
  command("studio_export_event", { matchId, eventIndex, destination });
export const studioExportRange = (matchId: string, startS: number, endS: number, destination: string) =>
  command("studio_export_range", { matchId, startS, endS, destination });
export const studioImportClip = (source: string) => command("studio_import_clip", { source });
