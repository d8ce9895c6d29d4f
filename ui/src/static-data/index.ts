export * from "./format";
export * from "./hooks";
export * from "./loaders";
export * from "./tables";
export * from "./urls";
export { ChampionIconById, ChampionImage } from "./ChampionImage";
export { ChampionStatsTable, kda } from "./ChampionStatsTable";
export { RankTile, winPercent } from "./RankTile";
