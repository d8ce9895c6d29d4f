// Which look the replay button takes, and the texts of each look.
import type { ReplayConfig, ReplayStatus, ReplayUiState } from "../api/types";
import { patchOf } from "./ids";

export type ReplayLookKind = "loading" | "clientClosed" | "expired" | "downloaded" | "downloading" | "download";
export type ReplayIcon = "arc" | "crossed" | "play" | "arrow";

export interface ReplayLook {
  kind: ReplayLookKind;
  disabled: boolean;
  icon: ReplayIcon;
  short: string;
  long: string;
  // Border and text colour.
  tone: { border: string; text: string };
  title: string;
  label: string;
}

export interface ReplayButtonInputs {
  configLoading: boolean;
  config: ReplayConfig | null;
  gameVersion: string | null | undefined;
  info: ReplayStatus | null;
  pending: boolean;
  onDisk: boolean;
}

// The active button's state: the client's answer, else downloading while a
// request is out, else downloaded when the file is on disk.
export function activeState(i: Pick<ReplayButtonInputs, "info" | "pending" | "onDisk">): ReplayUiState | null {
  if (i.info?.uiState) return i.info.uiState;
  if (i.pending) return "downloading";
  if (i.onDisk) return "downloaded";
  return null;
}

const LONG_DOWNLOAD = "Télécharger la rediffusion";
const FAINT = { border: "var(--line)", text: "var(--faint)" };
const mix = (token: string, percent: number) => `color-mix(in srgb, var(--${token}) ${percent}%, transparent)`;

export function replayLook(i: ReplayButtonInputs): ReplayLook {
  if (i.configLoading) {
    return {
      kind: "loading", disabled: true, icon: "arc", short: "Chargement…", long: LONG_DOWNLOAD, tone: FAINT,
      title: "Vérification du patch courant LCU", label: "Chargement de la configuration replay",
    };
  }
  if (!i.config) {
    return {
      kind: "clientClosed", disabled: true, icon: "crossed", short: "Expiré", long: LONG_DOWNLOAD, tone: FAINT,
      title: "Client LoL non détecté — lance League pour activer le téléchargement",
      label: "Replay indisponible : client LoL fermé",
    };
  }
  const matchPatch = patchOf(i.gameVersion);
  const state = activeState(i);
  if ((matchPatch !== null && matchPatch !== patchOf(i.config.gameVersion)) || state === "unavailable") {
    return {
      kind: "expired", disabled: true, icon: "crossed", short: "Expiré", long: LONG_DOWNLOAD, tone: FAINT,
      title: "Replay expiré côté Riot (patch antérieur)",
      label: "Replay indisponible : patch antérieur, expiré côté Riot",
    };
  }
  if (state === "downloaded") {
    return {
      kind: "downloaded", disabled: false, icon: "play", short: "Visionner", long: "Visionner la rediffusion",
      tone: { border: mix("cyan", 60), text: "var(--cyan)" },
      title: "Lancer le replay en spectateur dans le client LoL", label: "Visionner le replay",
    };
  }
  if (state === "downloading") {
    const progress = i.info?.downloadProgress ?? 0;
    return {
      kind: "downloading", disabled: true, icon: "arc",
      short: progress > 0 ? `${progress} %` : "Téléchargement…", long: LONG_DOWNLOAD,
      tone: { border: mix("amber", 40), text: "var(--amber)" },
      title: `Téléchargement du replay en cours (${progress} %)`, label: "Téléchargement du replay en cours",
    };
  }
  return {
    kind: "download", disabled: false, icon: "arrow", short: "Télécharger", long: LONG_DOWNLOAD,
    tone: { border: mix("cyan", 40), text: "var(--cyan)" },
    title: "Télécharger le replay depuis Riot", label: "Télécharger le replay",
  };
}

export const withError = (title: string, error: string | null) =>
  error ? `${title} — erreur LCU : ${error}` : title;
