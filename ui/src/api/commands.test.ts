import { afterEach, describe, expect, it, vi } from "vitest";
import * as c from "./commands";
import type { CurrentSummonerInfo, StudioSettings } from "./types";

// The messages the wrappers post to the shell, in order, with their keys in
// the order they were sent (a key sent as undefined shows, rather than
// vanishing as JSON text would drop it).
function recordShell() {
  const sent: string[] = [];
  vi.stubGlobal("window", {
    webkit: {
      messageHandlers: {
        quorvane: {
          postMessage: async (m: { cmd: string; args: unknown }) => {
            sent.push(JSON.stringify(m, (_key, value: unknown) => (value === undefined ? "<undefined>" : value)));
            return '{"ok":null}';
          },
        },
      },
    },
  });
  return sent;
}

afterEach(() => vi.unstubAllGlobals());

const summoner: CurrentSummonerInfo = { puuid: "p", gameName: "G", tagLine: "T", summonerLevel: 1, profileIconId: 2 };
const settings = { encoder: "auto" } as StudioSettings;

// [call, command, args exactly as sent (key order matters)]
const CASES: [string, () => Promise<unknown>, string, object][] = [
  ["getSeasons", () => c.getSeasons(), "get_seasons", {}],
  ["getRecentTargets()", () => c.getRecentTargets(), "get_recent_targets", {}],
  ["getRecentTargets(3)", () => c.getRecentTargets(3), "get_recent_targets", { limit: 3 }],
  ["getProfile", () => c.getProfile("p"), "get_profile", { puuid: "p", seasonCode: null }],
  ["getProfileByRiotId", () => c.getProfileByRiotId("A#B", "S1"), "get_profile_by_riot_id", { riotId: "A#B", seasonCode: "S1" }],
  ["getCoplayers()", () => c.getCoplayers("p"), "get_coplayers", { puuid: "p", seasonCode: null }],
  ["getCoplayers(limit)", () => c.getCoplayers("p", "S", 5), "get_coplayers", { puuid: "p", seasonCode: "S", limit: 5 }],
  ["getCoplayerMatches", () => c.getCoplayerMatches("r", "o"), "get_coplayer_matches", { rootPuuid: "r", otherPuuid: "o", seasonCode: null }],
  ["getMatchDetail", () => c.getMatchDetail("EUW1_1"), "get_match_detail", { matchId: "EUW1_1" }],
  ["getMatchHistory(puuid, limit)", () => c.getMatchHistory("p", undefined, 50), "get_match_history",
    { puuid: "p", seasonCode: null, limit: 50, beforeMs: null, fromMs: null, toMs: null, queueId: null, position: null, championId: null }],
  ["getMatchHistory(all)", () => c.getMatchHistory("p", "S", undefined, 1, 2, 3, 420, "TOP", 7), "get_match_history",
    { puuid: "p", seasonCode: "S", beforeMs: 1, fromMs: 2, toMs: 3, queueId: 420, position: "TOP", championId: 7 }],
  ["getRoleStats", () => c.getRoleStats("p"), "get_role_stats", { puuid: "p", seasonCode: null }],
  ["getChampionStats", () => c.getChampionStats("p", null, 10), "get_champion_stats", { puuid: "p", seasonCode: null, limit: 10 }],
  ["getPerformanceStats", () => c.getPerformanceStats("p", "S"), "get_performance_stats", { puuid: "p", seasonCode: "S" }],
  ["getActivityTimeline", () => c.getActivityTimeline("p"), "get_activity_timeline", { puuid: "p", seasonCode: null }],
  ["getSynergies()", () => c.getSynergies("p"), "get_synergies", { puuid: "p", seasonCode: null }],
  ["getSynergies(sizes)", () => c.getSynergies("p", null, 3, 9), "get_synergies", { puuid: "p", seasonCode: null, minGames: 3, limit: 9 }],
  ["getCurrentSummoner", () => c.getCurrentSummoner(), "get_current_summoner", {}],
  ["loadCachedSummoner", () => c.loadCachedSummoner(), "load_cached_summoner", {}],
  ["saveCachedSummoner", () => c.saveCachedSummoner(summoner), "save_cached_summoner", { summoner }],
  ["getReplayConfig", () => c.getReplayConfig(), "get_replay_config", {}],
  ["getReplayMetadata", () => c.getReplayMetadata(9), "get_replay_metadata", { gameId: 9 }],
  ["downloadReplay", () => c.downloadReplay(9), "download_replay", { gameId: 9 }],
  ["watchReplay", () => c.watchReplay(9), "watch_replay", { gameId: 9 }],
  ["listLocalReplays", () => c.listLocalReplays(), "list_local_replays", {}],
  ["deleteReplay", () => c.deleteReplay(9), "delete_replay", { gameId: 9 }],
  ["saveReplayPerspective", () => c.saveReplayPerspective(9, "G", "T"), "save_replay_perspective", { gameId: 9, gameName: "G", tagLine: "T" }],
  ["getReplayPerspectives", () => c.getReplayPerspectives(), "get_replay_perspectives", {}],
  ["studioGetSettings", () => c.studioGetSettings(), "studio_get_settings", {}],
  ["studioSetSettings", () => c.studioSetSettings(settings), "studio_set_settings", { settings }],
  ["studioGetCapabilities", () => c.studioGetCapabilities(), "studio_get_capabilities", {}],
  ["studioListMonitors", () => c.studioListMonitors(), "studio_list_monitors", {}],
  ["studioGetRecordingState", () => c.studioGetRecordingState(), "studio_get_recording_state", {}],
  ["studioListClips", () => c.studioListClips(), "studio_list_clips", {}],
  ["studioDeleteClip", () => c.studioDeleteClip("m"), "studio_delete_clip", { matchId: "m" }],
  ["studioSetFavorite", () => c.studioSetFavorite("m", true), "studio_set_favorite", { matchId: "m", favorite: true }],
  ["studioOpenClipFolder", () => c.studioOpenClipFolder("m"), "studio_open_clip_folder", { matchId: "m" }],
  ["studioPlayClip", () => c.studioPlayClip("m"), "studio_play_clip", { matchId: "m" }],
  ["studioStartRecording", () => c.studioStartRecording("m"), "studio_start_recording", { matchId: "m" }],
  ["studioStopRecording()", () => c.studioStopRecording(), "studio_stop_recording", { gameId: null }],
  ["studioStopRecording(id)", () => c.studioStopRecording(4), "studio_stop_recording", { gameId: 4 }],
  ["studioWriteBookmark", () => c.studioWriteBookmark(), "studio_write_bookmark", {}],
  ["studioStorageSize", () => c.studioStorageSize(), "studio_storage_size", {}],
  ["studioPurgeStorage", () => c.studioPurgeStorage(), "studio_purge_storage", {}],
  ["studioClipAbsolutePath", () => c.studioClipAbsolutePath("m"), "studio_clip_absolute_path", { matchId: "m", relativeFile: null }],
  ["studioExportClip", () => c.studioExportClip("m", "/dest", "a.mp4"), "studio_export_clip", { matchId: "m", relativeFile: "a.mp4", destination: "/dest" }],
  ["studioExportEvent", () => c.studioExportEvent("m", 2, "/d"), "studio_export_event", { matchId: "m", eventIndex: 2, destination: "/d" }],
  ["studioExportRange", () => c.studioExportRange("m", 1.5, 9, "/d"), "studio_export_range", { matchId: "m", startS: 1.5, endS: 9, destination: "/d" }],
  ["studioImportClip", () => c.studioImportClip("/v.mp4"), "studio_import_clip", { source: "/v.mp4" }],
];

describe("command wrappers", () => {
  it.each(CASES)("%s sends its command with its keys in order", async (_name, call, cmd, args) => {
    const sent = recordShell();
    await call();
    expect(sent).toEqual([JSON.stringify({ cmd, args })]);
  });

  it("cover every command of the table once", () => {
    const commands = new Set(CASES.map(([, , cmd]) => cmd));
    expect(commands.size).toBe(44);
  });

  it("hand a failure text on unchanged", async () => {
    vi.stubGlobal("window", {
      webkit: { messageHandlers: { quorvane: { postMessage: async () => '{"error":"infrastructure failure: client LoL non détecté"}' } } },
    });
    await expect(c.getReplayConfig()).rejects.toBe("infrastructure failure: client LoL non détecté");
  });
});
