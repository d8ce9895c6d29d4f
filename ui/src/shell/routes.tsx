// Every route of the interface, each a child of the main window's layout.
// Paths live in the browser-style history; parameters arrive percent-decoded.
import type { ComponentType } from "react";
import { Navigate, Route } from "react-router";
import { MatchDetailPage } from "../features/match-detail";
import { OverlayInfoPage } from "../features/overlay/OverlayInfoPage";
import { AppShell } from "./AppShell";
import { NotFound } from "./NotFound";
import { HomePage, MyProfileRedirect, SetupPage } from "../features/home";
import { ProfileOverviewPage } from "../features/profile";
import { ReplayLibraryPage } from "../features/replays";
import { StudioLibraryPage } from "../features/studio";
import { ClipEditorPage } from "../features/clip-editor";
import { RecordingSettingsPage } from "../features/settings";
import { MatchHistoryPage } from "../features/match-history";
import { CoplayerMatchesPage, CoplayersPage } from "../features/coplayers";
import { ChampionCodexPage, ChampionPage, ProfileChampionPage, ProfileChampionsPage } from "../features/champions";

const screens = {
  HomePage,
  SetupPage,
  MyProfileRedirect,
  ProfileOverviewPage,
  ReplayLibraryPage,
  StudioLibraryPage,
  ClipEditorPage,
  RecordingSettingsPage,
  MatchHistoryPage,
  CoplayersPage,
  CoplayerMatchesPage,
  ProfileChampionsPage,
  ProfileChampionPage,
  ChampionCodexPage,
  ChampionPage,
};

export const ROUTES: readonly { path: string; screen: ComponentType }[] = [
  { path: "/", screen: screens.HomePage },
  { path: "/setup", screen: screens.SetupPage },
  { path: "/settings", screen: screens.RecordingSettingsPage },
  { path: "/champions", screen: screens.ChampionCodexPage },
  { path: "/champions/:championKey", screen: screens.ChampionPage },
  { path: "/me", screen: screens.MyProfileRedirect },
  { path: "/me/replays", screen: screens.ReplayLibraryPage },
  { path: "/me/studio", screen: screens.StudioLibraryPage },
  { path: "/me/studio/:matchId", screen: screens.ClipEditorPage },
  { path: "/me/overlay", screen: OverlayInfoPage },
  { path: "/p/:gameName/:tagLine", screen: screens.ProfileOverviewPage },
  { path: "/p/:gameName/:tagLine/coplayers", screen: screens.CoplayersPage },
  { path: "/p/:gameName/:tagLine/coplayers/:otherPuuid", screen: screens.CoplayerMatchesPage },
  { path: "/p/:gameName/:tagLine/champions", screen: screens.ProfileChampionsPage },
  { path: "/p/:gameName/:tagLine/champions/:championId", screen: screens.ProfileChampionPage },
  { path: "/p/:gameName/:tagLine/lp-gains", screen: screens.MatchHistoryPage },
  { path: "/m/:matchId", screen: MatchDetailPage },
];

// Each screen under a marker with its name, which tests and styles find it by;
// `display: contents` keeps the marker out of the layout.
function screenElement(Screen: ComponentType) {
  const name = Screen.displayName ?? Screen.name;
  return (
    <div data-screen={name} style={{ display: "contents" }}>
      <Screen />
    </div>
  );
}

export function appRoutes() {
  return (
    <Route element={<AppShell />}>
      {ROUTES.map(({ path, screen }) =>
        path === "/" ? (
          <Route key={path} index element={screenElement(screen)} />
        ) : (
          <Route key={path} path={path.slice(1)} element={screenElement(screen)} />
        ),
      )}
      {/* The first address the shell loads is the page itself. */}
      <Route path="index.html" element={<Navigate to="/" replace />} />
      <Route path="*" element={<NotFound />} />
    </Route>
  );
}
