export { MatchHistoryPage } from "./MatchHistoryPage";
export { ActivityHeatmap } from "./ActivityHeatmap";
export { ChampionFilterMenu } from "./ChampionFilterMenu";
export * from "./heatmap";
export * from "./model";
