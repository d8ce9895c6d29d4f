export {
  StudioLibraryPage,
  ClipCard,
  ClipList,
  EmptyClipLibrary,
  ImportClipButton,
  RecordingStatusPanel,
  StorageGauge,
} from "./StudioLibraryPage";
export * from "./model";
