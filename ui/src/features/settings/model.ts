// The recording settings' tables and the hotkey and storage-cap rules.
import type { EncoderCapabilities, MonitorEntry, StudioSettings } from "../../api/types";

export type EncoderPreference = StudioSettings["encoder"];
export type ResolvedEncoder = Exclude<EncoderPreference, "auto">;

export const ENCODER_PREFERENCE_LABELS: Readonly<Record<EncoderPreference, string>> = {
  auto: "Automatique",
  nvenc: "NVIDIA NVENC",
  amf: "AMD AMF",
  qsv: "Intel QuickSync",
  x264: "x264 (CPU)",
};
export const ENCODER_LABELS: Readonly<Record<ResolvedEncoder, string>> = {
  nvenc: "NVIDIA NVENC",
  amf: "AMD AMF",
  qsv: "Intel QuickSync",
  x264: "x264 (CPU)",
};
export const RESOLUTION_LABELS: Readonly<Record<StudioSettings["resolution"], string>> = {
  p720: "720p",
  p1080: "1080p",
  p1440: "1440p",
};
export const FRAME_RATE_LABELS: Readonly<Record<StudioSettings["fps"], string>> = { fps30: "30 fps", fps60: "60 fps" };
export const BITRATE_LABELS: Readonly<Record<StudioSettings["bitrate"], string>> = {
  low: "Faible",
  medium: "Moyen",
  high: "Élevé",
};

export const STORAGE_CAP_MIN_GB = 5;
export const STORAGE_CAP_MAX_GB = 500;

export function encoderChoices(caps: EncoderCapabilities | null): EncoderPreference[] {
  const hardware = (["nvenc", "amf", "qsv"] as const).filter((e) => caps?.[e] === true);
  return ["auto", ...hardware, "x264"];
}

// The leading base-10 integer of the text, brought into 5 .. 500; the
// fallback (the loaded cap) when the text starts with none.
export function clampStorageCap(text: string, fallback: number): number {
  const match = /^\s*([+-]?\d+)/.exec(text);
  if (!match) return fallback;
  return Math.min(STORAGE_CAP_MAX_GB, Math.max(STORAGE_CAP_MIN_GB, parseInt(match[1], 10)));
}

// From the physical key code, so the key at a given place records the same
// name whatever the keyboard layout.
export function acceleratorKeyName(code: string): string | null {
  let m = /^Key([A-Z])$/.exec(code);
  if (m) return m[1];
  m = /^Digit([0-9])$/.exec(code);
  if (m) return m[1];
  m = /^F([1-9]|1[0-9]|2[0-4])$/.exec(code);
  if (m) return `F${m[1]}`;
  return null;
}

export interface KeyPress {
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export function acceleratorFromKeyEvent(e: KeyPress): string | null {
  const key = acceleratorKeyName(e.code);
  if (key === null) return null;
  const modifiers = [e.ctrlKey || e.metaKey ? "CmdOrCtrl" : null, e.altKey ? "Alt" : null, e.shiftKey ? "Shift" : null];
  const held = modifiers.filter((m): m is string => m !== null);
  if (held.length === 0) return null;
  return [...held, key].join("+");
}

const PART_LABELS: Readonly<Record<string, string>> = { CmdOrCtrl: "Ctrl", Shift: "Maj", Alt: "Alt" };

export function formatAccelerator(accelerator: string): string {
  if (accelerator === "") return "Aucun";
  return accelerator
    .split("+")
    .map((part) => PART_LABELS[part] ?? part)
    .join(" + ");
}

export const LONE_MODIFIERS: ReadonlySet<string> = new Set(["Control", "Shift", "Alt", "Meta"]);

export const HOTKEY_MESSAGES = {
  listening: "Appuie sur la combinaison souhaitée…",
  addKey: "Ajoute une touche…",
  refused: "Combine au moins un modificateur (Ctrl/Alt/Maj) + une touche A-Z, 0-9 ou F1-F24",
} as const;

// What one key press does to the listening hotkey field.
export type HotkeyStep =
  | { kind: "message"; message: string }
  | { kind: "cancel" }
  | { kind: "accept"; accelerator: string };

export function hotkeyStep(e: KeyPress & { key: string }): HotkeyStep {
  if (LONE_MODIFIERS.has(e.key)) return { kind: "message", message: HOTKEY_MESSAGES.addKey };
  if (e.key === "Escape") return { kind: "cancel" };
  const accelerator = acceleratorFromKeyEvent(e);
  return accelerator === null ? { kind: "message", message: HOTKEY_MESSAGES.refused } : { kind: "accept", accelerator };
}

export interface MonitorButton {
  index: number;
  label: string;
  size: string;
}

export function monitorButtons(monitors: MonitorEntry[]): MonitorButton[] {
  if (monitors.length <= 1) return [];
  return monitors.map((m) => ({
    index: m.index,
    label: `Écran ${m.index + 1}${m.isPrimary ? " ★" : ""}`,
    size: `${m.width}×${m.height}`,
  }));
}
