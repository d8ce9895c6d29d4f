export { ProfileOverviewPage } from "./ProfileOverviewPage";
export { ProfileTabs } from "./ProfileTabs";
export { LiveGameBanner, useLiveGame } from "./LiveGameBanner";
export * from "./model";
export * from "./parts";
export { useProfileOverview } from "./useProfileOverview";
