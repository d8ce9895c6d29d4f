// Written by tools/ts_records.cpp from the native field tables; do not edit.
// Run `ninja -C build ui_records` after changing a table.

// --- statistics records ---

export interface MatchDetail {
  matchId: string;
  queueId: number;
  gameCreation: number;
  gameDuration: number;
  gameVersion: string | null;
  teams: TeamDetail[];
}

export interface TeamDetail {
  teamId: number;
  win: boolean;
  participants: ParticipantDetail[];
  objectives: TeamObjectives;
  bans: TeamBan[];
}

export interface TeamObjectives {
  championKills: ObjectiveStat;
  towers: ObjectiveStat;
  inhibitors: ObjectiveStat;
  dragons: ObjectiveStat;
  barons: ObjectiveStat;
  heralds: ObjectiveStat;
  hordes: ObjectiveStat;
  atakhan: ObjectiveStat;
}

export interface ObjectiveStat {
  first: boolean;
  kills: number;
}

export interface PingCounts {
  allIn: number;
  assistMe: number;
  basic: number;
  command: number;
  danger: number;
  enemyMissing: number;
  enemyVision: number;
  getBack: number;
  hold: number;
  needVision: number;
  onMyWay: number;
  push: number;
  retreat: number;
  visionCleared: number;
}

export interface Season {
  code: string;
  label: string;
  startAt: number;
  endAt: number | null;
  isCurrent: boolean;
}

export interface TeamBan {
  championId: number;
  pickTurn: number;
}

export interface ParticipantDetail {
  puuid: string;
  gameName: string | null;
  tagLine: string | null;
  teamId: number;
  win: boolean;
  championId: number;
  championName: string;
  position: string | null;
  kills: number;
  deaths: number;
  assists: number;
  goldEarned: number;
  totalDamageDealtToChampions: number;
  totalMinionsKilled: number;
  neutralMinionsKilled: number;
  visionScore: number;
  wardsPlaced: number;
  items: number[];
  summonerSpells: number[];
  primaryStyle: number | null;
  subStyle: number | null;
  primaryQuorvane: number | null;
  roleBoundItem: number | null;
  champLevel: number;
  doubleKills: number;
  tripleKills: number;
  quadraKills: number;
  pentaKills: number;
  firstBloodKill: boolean;
  firstTowerKill: boolean;
  totalDamageTaken: number;
  damageSelfMitigated: number;
  damageDealtToObjectives: number;
  damageDealtToTurrets: number;
  physicalDamageToChampions: number;
  magicDamageToChampions: number;
  trueDamageToChampions: number;
  timeCCingOthers: number;
  controlWardsPlaced: number;
  wardsKilled: number;
  goldSpent: number;
  largestKillingSpree: number;
  largestMultiKill: number;
  largestCriticalStrike: number;
  totalHealsOnTeammates: number;
  totalDamageShieldedOnTeammates: number;
  teamKills: number;
  championTransform: number;
  profileIcon: number;
  tier: string | null;
  division: string | null;
  leaguePoints: number | null;
  runes: CompleteRunes | null;
  spell1Casts: number;
  spell2Casts: number;
  spell3Casts: number;
  spell4Casts: number;
  summoner1Casts: number;
  summoner2Casts: number;
  pings: PingCounts;
}

export interface CompleteRunes {
  primaryStyle: number;
  primaryPerks: number[];
  subStyle: number;
  subPerks: number[];
  statOffense: number;
  statFlex: number;
  statDefense: number;
}

export interface PlayerProfile {
  puuid: string;
  gameName: string;
  tagLine: string;
  region: string;
  summonerLevel: number;
  profileIconId: number;
  lastCrawledAt: number | null;
  ranks: RankEntry[];
  topMasteries: MasteryEntry[];
  aggregate: AggregateStats;
  masteryScore: number;
  championsPlayed: number;
}

export interface RankEntry {
  queueType: string;
  tier: string;
  division: string | null;
  leaguePoints: number;
  wins: number;
  losses: number;
  hotStreak: boolean;
}

export interface MasteryEntry {
  championId: number;
  championLevel: number;
  championPoints: number;
  lastPlayTime: number | null;
}

export interface AggregateStats {
  gamesCount: number;
  wins: number;
  losses: number;
  avgKda: number;
  avgCsPerMin: number;
  avgVisionScore: number;
  topChampions: ChampionAggregate[];
}

export interface PerformanceStats {
  gamesCount: number;
  pentaKills: number;
  quadraKills: number;
  tripleKills: number;
  doubleKills: number;
  firstBloodKills: number;
  firstBloodAssists: number;
  firstTowerKills: number;
  avgKillParticipation: number;
  avgSoloKills: number;
  avgDamagePerMinute: number;
  avgGoldPerMinute: number;
  magicDamageShare: number;
  physicalDamageShare: number;
  trueDamageShare: number;
  avgPings: number;
  avgControlWards: number;
}

export interface ChampionStat {
  championId: number;
  championName: string;
  games: number;
  wins: number;
  kills: number;
  deaths: number;
  assists: number;
  avgCsPerMin: number;
  avgDamage: number;
  avgVision: number;
  avgKillParticipation: number;
}

export interface SynergyEntry {
  puuid: string;
  gameName: string | null;
  tagLine: string | null;
  gamesWith: number;
  winsWith: number;
  wrWith: number;
  wrBaseline: number;
  synergyDelta: number;
}

export interface RecentTarget {
  puuid: string;
  gameName: string;
  tagLine: string;
  lastCrawledAt: number;
  gamesIndexed: number;
  wins: number;
  losses: number;
  soloRank: RankEntry | null;
}

export interface CoPlayer {
  puuid: string;
  gameName: string | null;
  tagLine: string | null;
  totalGames: number;
  gamesWith: number;
  winsWith: number;
  gamesVs: number;
  winsVs: number;
  lastMatchId: string;
  lastPlayedAt: number;
  lastCrawledAt: number | null;
}

export interface ChampionAggregate {
  championId: number;
  championName: string;
  games: number;
  wins: number;
  kills: number;
  deaths: number;
  assists: number;
}

export interface CoplayerMatch {
  entry: MatchHistoryEntry;
  playedWith: boolean;
  otherChampionName: string;
}

export interface RosterParticipant {
  championId: number;
  championName: string;
  position: string | null;
  teamId: number;
}

export interface MatchHistoryEntry {
  matchId: string;
  queueId: number;
  gameCreation: number;
  gameDuration: number;
  gameVersion: string | null;
  championId: number;
  championName: string;
  position: string | null;
  win: boolean;
  kills: number;
  deaths: number;
  assists: number;
  cs: number;
  goldEarned: number;
  totalDamageDealtToChampions: number;
  visionScore: number;
  controlWardsPlaced: number;
  items: number[];
  summonerSpells: number[];
  primaryStyle: number | null;
  subStyle: number | null;
  primaryQuorvane: number | null;
  roleBoundItem: number | null;
  teamKills: number;
  teamId: number;
  roster: RosterParticipant[];
}

export interface RoleStat {
  position: string;
  games: number;
  wins: number;
  kills: number;
  deaths: number;
  assists: number;
  avgCsPerMin: number;
  avgVisionScore: number;
  avgDamagePerMinute: number;
  avgKillParticipation: number;
}

export interface ActivityTimeline {
  heatmap: HeatmapCell[];
  currentStreak: StreakInfo;
  lpHistory: LpPoint[];
  totalPlaySeconds: number;
  dailyPlaySeconds: DailyPlay[];
}

export interface HeatmapCell {
  dayOfWeek: number;
  hour: number;
  games: number;
}

export interface StreakInfo {
  isWinStreak: boolean;
  length: number;
}

export interface LpPoint {
  queueType: string;
  snapshotAt: number;
  tier: string;
  division: string | null;
  leaguePoints: number;
  wins: number;
  losses: number;
}

export interface DailyPlay {
  date: string;
  seconds: number;
  games: number;
  wins: number;
}

// --- League client records ---

export interface CurrentSummonerInfo {
  puuid: string;
  gameName: string;
  tagLine: string;
  summonerLevel: number;
  profileIconId: number;
}

export interface ReplayConfig {
  gameVersion: string;
  isReplaysEnabled: boolean;
  isPlayingGame: boolean;
  isPlayingReplay: boolean;
  minutesUntilLost: number;
}

export interface LocalReplay {
  gameId: number;
  sizeBytes: number;
  modifiedAtMs: number;
}

export interface ReplayPerspective {
  gameId: number;
  gameName: string;
  tagLine: string;
}

// --- studio records ---

export interface StudioSettings {
  encoder: "auto" | "nvenc" | "amf" | "qsv" | "x264";
  resolution: "p720" | "p1080" | "p1440";
  bitrate: "low" | "medium" | "high";
  fps: "fps30" | "fps60";
  outputDir: string;
  hotkeyBookmark: string;
  storageCapGb: number;
  gameMonitor: number;
}

export interface ClipEvent {
  kind: "kill" | "death" | "assist" | "double_kill" | "triple_kill" | "quadra_kill" | "penta_kill" | "first_blood" | "ace" | "dragon" | "baron" | "herald" | "voidgrubs" | "turret" | "inhibitor" | "bookmark";
  tag: string;
  label: string;
  videoOffsetS: number;
  clipFile: string;
  stolen: boolean;
}

export interface ClipMetadata {
  matchId: string;
  gameId: number | null;
  startedAt: number;
  endedAt: number;
  durationS: number;
  sizeBytes: number;
  encoder: "nvenc" | "amf" | "qsv" | "x264";
  resolution: "p720" | "p1080" | "p1440";
  fps: "fps30" | "fps60";
  source: "recorded" | "imported";
  favorite: boolean;
  events: ClipEvent[];
}

export interface RecordingState {
  running: boolean;
  matchId: string | null;
  startedAt: number | null;
  durationS: number;
  sizeBytes: number;
  encoder: "nvenc" | "amf" | "qsv" | "x264" | null;
}

export interface EncoderCapabilities {
  nvenc: boolean;
  amf: boolean;
  qsv: boolean;
  x264: boolean;
}
