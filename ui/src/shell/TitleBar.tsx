import { useEffect, useRef, useState, type FormEvent, type MouseEvent, type ReactNode } from "react";
import { Link, useNavigate } from "react-router";
import { parseRiotIdQuery, typedProfilePath, validateRiotId } from "../riot-id/riotId";
import {
  closeWindow,
  internalToggleMaximize,
  isWindowMaximized,
  minimizeWindow,
  onWindowResized,
  startDraggingWindow,
  toggleMaximizeWindow,
} from "./windowControls";

function Logo() {
  return (
    <svg width="24" height="24" viewBox="0 0 24 24" aria-hidden="true" className="qv-logo">
      <rect x="1.5" y="1.5" width="21" height="21" fill="none" stroke="var(--cyan)" strokeWidth="2" />
      <path d="M7 7h10v10H7z" fill="var(--cyan)" opacity="0.25" />
      <path d="M12 6.5 17.5 12 12 17.5 6.5 12z" fill="var(--cyan)" />
    </svg>
  );
}

// A press on the bar's own background (not on the link, the form or a
// button) followed by a move with the button held moves the window; a
// double press toggles maximised. The move starts only once the pointer
// moves, so a plain click never hands the pointer to the window manager and
// the second press of a double click reaches the page.
function useDragRegion() {
  const pressed = useRef(false);
  const onMouseDown = (event: MouseEvent<HTMLElement>) => {
    pressed.current = false;
    if (event.button !== 0) return;
    const target = event.target as HTMLElement;
    if (!target.hasAttribute("data-drag-region")) return;
    event.preventDefault();
    // Every second press of a series: the web view keeps counting when two
    // double clicks land on the same spot in quick succession.
    if (event.detail >= 2 && event.detail % 2 === 0) internalToggleMaximize();
    else pressed.current = true;
  };
  const onMouseMove = (event: MouseEvent<HTMLElement>) => {
    if (!pressed.current) return;
    pressed.current = false;
    if ((event.buttons & 1) === 1) startDraggingWindow();
  };
  const onMouseUp = () => {
    pressed.current = false;
  };
  return { onMouseDown, onMouseMove, onMouseUp };
}

function useWindowMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    let gone = false;
    let stop: (() => void) | null = null;
    const read = () =>
      isWindowMaximized().then(
        (value) => !gone && setMaximized(value === true),
        () => {},
      );
    read();
    onWindowResized(read).then(
      (unlisten) => (gone ? unlisten() : (stop = unlisten)),
      () => {},
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, []);
  return maximized;
}

function SearchForm() {
  const [text, setText] = useState("");
  const navigate = useNavigate();
  const { name, tag } = parseRiotIdQuery(text);
  const { valid } = validateRiotId(name, tag);
  const state = text === "" ? "empty" : valid ? "valid" : "invalid";

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!valid) return;
    navigate(typedProfilePath(name, tag));
    setText("");
  };

  return (
    <form role="search" aria-label="Rechercher un joueur par Riot ID" className="qv-search" onSubmit={submit}>
      <svg width="14" height="14" viewBox="0 0 16 16" aria-hidden="true" className="qv-search-icon">
        <circle cx="7" cy="7" r="5" fill="none" stroke="currentColor" strokeWidth="1.6" />
        <path d="M11 11l3.5 3.5" stroke="currentColor" strokeWidth="1.6" />
      </svg>
      <input
        type="text"
        className="qv-search-input mono"
        data-state={state}
        placeholder="Nom#TAG"
        value={text}
        onChange={(e) => setText(e.target.value)}
        spellCheck={false}
        autoComplete="off"
        autoCorrect="off"
        autoCapitalize="off"
      />
      {text !== "" && (
        <button type="submit" className="qv-search-submit focus-ring" aria-label="Lancer la recherche" disabled={!valid}>
          ▶
        </button>
      )}
    </form>
  );
}

function WindowButton({ label, onClick, danger, children }: { label: string; onClick: () => void; danger?: boolean; children: ReactNode }) {
  return (
    <button
      type="button"
      className={`qv-window-button focus-ring${danger ? " qv-window-close" : ""}`}
      aria-label={label}
      title={label}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

export function TitleBar() {
  const maximized = useWindowMaximized();
  const maximizeLabel = maximized ? "Restaurer" : "Agrandir";
  const drag = useDragRegion();
  return (
    <header className="qv-titlebar" data-drag-region {...drag}>
      <Link to="/" className="qv-titlebar-brand focus-ring" aria-label="Quorvane — retour à l'accueil">
        <Logo />
        <span className="display-cond qv-brand-word">QUORVANE</span>
      </Link>
      <div className="qv-titlebar-middle" data-drag-region>
        <SearchForm />
      </div>
      <div className="qv-window-buttons">
        <WindowButton label="Réduire" onClick={minimizeWindow}>
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
            <path d="M0 5.5h10" stroke="currentColor" strokeWidth="1.2" />
          </svg>
        </WindowButton>
        <WindowButton label={maximizeLabel} onClick={toggleMaximizeWindow}>
          {maximized ? (
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true" data-icon="restore">
              <rect x="0.6" y="2.6" width="6.8" height="6.8" fill="none" stroke="currentColor" strokeWidth="1.2" />
              <path d="M2.6 2.6V0.6h6.8v6.8H7.4" fill="none" stroke="currentColor" strokeWidth="1.2" />
            </svg>
          ) : (
            <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true" data-icon="maximize">
              <rect x="0.6" y="0.6" width="8.8" height="8.8" fill="none" stroke="currentColor" strokeWidth="1.2" />
            </svg>
          )}
        </WindowButton>
        <WindowButton label="Fermer" onClick={closeWindow} danger>
          <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true">
            <path d="M0.5 0.5l9 9M9.5 0.5l-9 9" stroke="currentColor" strokeWidth="1.2" />
          </svg>
        </WindowButton>
      </div>
    </header>
  );
}
