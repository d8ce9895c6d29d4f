// The main window's own frame: the title bar's buttons and drag region call
// the shell's window facility. None of these calls is awaited for errors: a
// button that cannot act simply does nothing.
import { invoke, listen, type UnlistenFn } from "../api/bridge";

const fire = (command: string) => {
  invoke<null>(`plugin:window|${command}`, {}).catch((reason) =>
    console.warn(`plugin:window|${command} failed`, reason),
  );
};

export const minimizeWindow = () => fire("minimize");
export const toggleMaximizeWindow = () => fire("toggle_maximize");
export const closeWindow = () => fire("close");
// The drag region: a press starts moving the window with the pointer, a
// double press toggles maximised (a no-op for a window that cannot resize).
export const startDraggingWindow = () => fire("start_dragging");
export const internalToggleMaximize = () => fire("internal_toggle_maximize");

export const isWindowMaximized = () => invoke<boolean>("plugin:window|is_maximized", {});

// The shell sends this to the window's page after every change of its size
// or of its maximised state.
export const WINDOW_RESIZED_EVENT = "quorvane://resize";

export const onWindowResized = (handler: () => void): Promise<UnlistenFn> => listen(WINDOW_RESIZED_EVENT, handler);
