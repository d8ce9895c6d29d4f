export { RecordingSettingsPage, ChoiceButtons, SettingField, EncoderPanel, StudioSettingsForm } from "./RecordingSettingsPage";
export { HotkeyField } from "./HotkeyField";
export * from "./model";
export { useMonitors, useStudioSettings } from "./useStudioSettings";
