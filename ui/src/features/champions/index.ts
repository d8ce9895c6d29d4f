export { ProfileChampionsPage } from "./ProfileChampionsPage";
export { ProfileChampionPage } from "./ProfileChampionPage";
export { ChampionCodexPage } from "./ChampionCodexPage";
export { ChampionPage } from "./ChampionPage";
export { ChampionDerivedStats } from "./ChampionDerivedStats";
export * from "./model";
