import { Outlet, useLocation } from "react-router";
import { useReplayEvents } from "../cache/replays";
import { ErrorBoundary } from "../kit";
import { Sidebar } from "./Sidebar";
import { TitleBar } from "./TitleBar";
import { UpdateBanner } from "./UpdateBanner";
import { useAutoUpdate } from "./useAutoUpdate";

// The main window's layout: update banner, title bar, then the sidebar and
// the scrolling content area. A screen that fails to render is replaced by
// the error panel until the path changes.
export function AppShell() {
  const { pathname } = useLocation();
  const update = useAutoUpdate();
  useReplayEvents();
  return (
    <div className="qv-app">
      <UpdateBanner update={update} />
      <TitleBar />
      <div className="qv-app-row">
        <Sidebar />
        <main className="qv-content">
          <ErrorBoundary key={pathname}>
            <Outlet />
          </ErrorBoundary>
        </main>
      </div>
    </div>
  );
}
