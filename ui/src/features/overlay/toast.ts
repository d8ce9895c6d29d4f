// The recording notice of the overlay window.
export const RECORDING_TOAST_EVENT = "studio://recording-toast";
export const TOAST_MS = 12_000;

export interface ToastLook {
  kind: "started" | "stopped";
  glyph: string;
  title: string;
  text: string;
}

// Anything but "started" is the end notice.
export function toastLook(state: unknown): ToastLook {
  if (state === "started") {
    return { kind: "started", glyph: "●", title: "Enregistrement démarré", text: "La partie est en cours de capture." };
  }
  return { kind: "stopped", glyph: "■", title: "Enregistrement terminé", text: "Le clip est disponible dans Captures." };
}

export function toastState(payload: unknown): unknown {
  return payload && typeof payload === "object" ? (payload as { state?: unknown }).state : undefined;
}
