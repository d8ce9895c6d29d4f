// Local files for the page: the shell's native file dialogs (each answers
// the chosen path, or null when closed without a choice) and media addresses.
import { invoke } from "./bridge";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export const VIDEO_OPEN_FILTER: DialogFilter = { name: "Vidéo", extensions: ["mp4", "mkv", "mov"] };
export const MP4_SAVE_FILTER: DialogFilter = { name: "Vidéo MP4", extensions: ["mp4"] };

const onePath = (answer: unknown) => (typeof answer === "string" && answer !== "" ? answer : null);

export async function openFileDialog(filters: DialogFilter[]): Promise<string | null> {
  return onePath(await invoke<unknown>("plugin:dialog|open", { options: { multiple: false, directory: false, filters } }));
}

export async function saveFileDialog(defaultPath: string, filters: DialogFilter[]): Promise<string | null> {
  return onePath(await invoke<unknown>("plugin:dialog|save", { options: { defaultPath, filters } }));
}

// The address a media element plays a local file from: the shell's loopback
// media server (which answers Range requests, so seeking works). Null when
// the shell gave no server.
export function assetUrl(absolutePath: string): string | null {
  const base = typeof window === "undefined" ? undefined : window.__QUORVANE__?.assetBase;
  return base ? base + encodeURIComponent(absolutePath) : null;
}
