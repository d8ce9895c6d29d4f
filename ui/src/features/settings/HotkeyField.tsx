import { useState, type KeyboardEvent } from "react";
import { formatAccelerator, hotkeyStep, HOTKEY_MESSAGES } from "./model";

export interface HotkeyFieldProps {
  value: string;
  onChange: (accelerator: string) => void;
}

// Records the pressed key by its physical position (KeyboardEvent.code), the
// same key the native hotkey layer grabs.
export function HotkeyField({ value, onChange }: HotkeyFieldProps) {
  const [listening, setListening] = useState(false);
  const [message, setMessage] = useState<string | null>(null);

  const stop = () => {
    setListening(false);
    setMessage(null);
  };

  // The accessible name carries what the button shows, without its glyph.
  const shown = listening ? "En écoute…" : formatAccelerator(value);

  const onKeyDown = (e: KeyboardEvent<HTMLButtonElement>) => {
    if (!listening) return;
    e.preventDefault();
    e.stopPropagation();
    const step = hotkeyStep(e);
    if (step.kind === "message") setMessage(step.message);
    else if (step.kind === "cancel") stop();
    else {
      onChange(step.accelerator);
      stop();
    }
  };

  return (
    <div className="qv-hotkey">
      <button
        type="button"
        className={`qv-hotkey-button mono${listening ? " qv-listening" : ""}`}
        aria-label={`Raccourci marqueur : ${shown}`}
        onClick={() => {
          setListening(true);
          setMessage(HOTKEY_MESSAGES.listening);
        }}
        onKeyDown={onKeyDown}
        onBlur={stop}
      >
        {listening ? "▢ En écoute…" : shown}
      </button>
      {message !== null && <div className="qv-hotkey-message mono faint-text">{message}</div>}
    </div>
  );
}
