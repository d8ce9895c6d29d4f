// Typed access to the program's 44 native commands. `Commands`, the table of
// each command's JSON argument keys with their types and its result, is
// written from the native command table (commands.generated.ts), so a wrapper
// below that disagrees with the native side fails the type check. The
// wrappers send exactly those keys, in that order; they neither retry nor
// translate (a failure rejects with the native text unchanged).
//
// Argument conventions: the optional values (seasonCode, beforeMs, fromMs,
// toMs, queueId, position, championId, relativeFile, and studio_stop_recording's
// gameId) are sent as null when the caller gives none; the size arguments
// `limit` and `minGames` are left out when the caller gives none, so the
// command's own default applies.
import { invoke } from "./bridge";
import type { Commands, NoArgs } from "./commands.generated";
import type { CurrentSummonerInfo, StudioSettings } from "./types";

export type { Commands, NoArgs } from "./commands.generated";
export type CommandName = keyof Commands;
export type CommandArgs<N extends CommandName> = Commands[N]["args"];
export type CommandResult<N extends CommandName> = Commands[N]["result"];

// A key whose value is undefined (a size the caller did not give) is left
// out; the others go in the order the caller wrote them.
export function command<N extends CommandName>(name: N, args: CommandArgs<N>): Promise<CommandResult<N>> {
  const sent: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) if (value !== undefined) sent[key] = value;
  return invoke<CommandResult<N>>(name, sent);
}

const orNull = <T>(value: T | null | undefined): T | null => (value === undefined ? null : value);

const none = {} as NoArgs;

// --- statistics ---------------------------------------------------------------

export const getSeasons = () => command("get_seasons", none);
export const getRecentTargets = (limit?: number) => command("get_recent_targets", { limit });
export const getProfile = (puuid: string, seasonCode?: string | null) =>
  command("get_profile", { puuid, seasonCode: orNull(seasonCode) });
export const getProfileByRiotId = (riotId: string, seasonCode?: string | null) =>
  command("get_profile_by_riot_id", { riotId, seasonCode: orNull(seasonCode) });
export const getCoplayers = (puuid: string, seasonCode?: string | null, limit?: number) =>
  command("get_coplayers", { puuid, seasonCode: orNull(seasonCode), limit });
export const getCoplayerMatches = (rootPuuid: string, otherPuuid: string, seasonCode?: string | null) =>
  command("get_coplayer_matches", { rootPuuid, otherPuuid, seasonCode: orNull(seasonCode) });
export const getMatchDetail = (matchId: string) => command("get_match_detail", { matchId });

export const getMatchHistory = (
  puuid: string,
  seasonCode?: string | null,
  limit?: number,
  beforeMs?: number | null,
  fromMs?: number | null,
  toMs?: number | null,
  queueId?: number | null,
  position?: string | null,
  championId?: number | null,
) =>
  command("get_match_history", {
    puuid,
    seasonCode: orNull(seasonCode),
    limit,
    beforeMs: orNull(beforeMs),
    fromMs: orNull(fromMs),
    toMs: orNull(toMs),
    queueId: orNull(queueId),
    position: orNull(position),
    championId: orNull(championId),
  });

export const getRoleStats = (puuid: string, seasonCode?: string | null) =>
  command("get_role_stats", { puuid, seasonCode: orNull(seasonCode) });
export const getChampionStats = (puuid: string, seasonCode?: string | null, limit?: number) =>
  command("get_champion_stats", { puuid, seasonCode: orNull(seasonCode), limit });
export const getPerformanceStats = (puuid: string, seasonCode?: string | null) =>
  command("get_performance_stats", { puuid, seasonCode: orNull(seasonCode) });
export const getActivityTimeline = (puuid: string, seasonCode?: string | null) =>
  command("get_activity_timeline", { puuid, seasonCode: orNull(seasonCode) });
export const getSynergies = (puuid: string, seasonCode?: string | null, minGames?: number, limit?: number) =>
  command("get_synergies", { puuid, seasonCode: orNull(seasonCode), minGames, limit });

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
