export { CoplayersPage } from "./CoplayersPage";
export { CoplayerMatchesPage } from "./CoplayerMatchesPage";
export * from "./model";
