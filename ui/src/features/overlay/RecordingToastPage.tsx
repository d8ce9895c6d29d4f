// The overlay window's whole content: the native side shows the window and
// sends the recording notice; the notice stays 12 s after the last event,
// then (or on "✕") the window hides again.
import { useCallback, useEffect, useRef, useState } from "react";
import { invoke, listen } from "../../api/bridge";
import { RECORDING_TOAST_EVENT, TOAST_MS, toastLook, toastState } from "./toast";
import "./overlay.css";

const hideWindow = () =>
  invoke<null>("plugin:window|hide", {}).catch((reason) => console.warn("plugin:window|hide failed", reason));

export function RecordingToastPage() {
  // Wrapped, so that a state of undefined (an event without one) still counts.
  const [shown, setShown] = useState<{ state: unknown } | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancelTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };

  const hide = useCallback(() => {
    cancelTimer();
    setShown(null);
    void hideWindow();
  }, []);

  // Only the notice shows over the game.
  useEffect(() => {
    const body = document.body;
    const previous = body.style.background;
    body.style.background = "transparent";
    return () => {
      body.style.background = previous;
    };
  }, []);

  useEffect(() => {
    let gone = false;
    let stop: (() => void) | null = null;
    listen<unknown>(RECORDING_TOAST_EVENT, (payload) => {
      setShown({ state: toastState(payload) });
      cancelTimer();
      timer.current = setTimeout(hide, TOAST_MS);
    }).then(
      (unlisten) => (gone ? unlisten() : (stop = unlisten)),
      (reason) => console.warn("recording notices unavailable", reason),
    );
    return () => {
      gone = true;
      cancelTimer();
      stop?.();
    };
  }, [hide]);

  if (!shown) return null;
  const look = toastLook(shown.state);
  return (
    <div className="qv-toast-wrap">
      <div className={`qv-toast is-${look.kind}`} role="status" data-state={look.kind}>
        <span className="qv-toast-glyph mono" aria-hidden="true">
          {look.glyph}
        </span>
        <div className="qv-toast-body">
          <div className="qv-toast-title">{look.title}</div>
          <div className="qv-toast-text">{look.text}</div>
        </div>
        <button type="button" className="qv-toast-close focus-ring" aria-label="Fermer" onClick={hide}>
          ✕
        </button>
      </div>
    </div>
  );
}
