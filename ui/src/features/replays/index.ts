export { ReplayLibraryPage, ReplayCard } from "./ReplayLibraryPage";
export * from "./model";
export { useReplayLibrary, useReplayMatchEntries } from "./useReplayLibrary";
