// The screens of the main road, as entries of the interface's route table.
import type { ReactElement } from "react";
import { HomePage, MyProfileRedirect, SetupPage } from "./home";
import { ProfileOverviewPage } from "./profile";

export interface ScreenRoute {
  path: string;
  element: ReactElement;
}

export const ROAD_ROUTES: readonly ScreenRoute[] = [
  { path: "/", element: <HomePage /> },
  { path: "/setup", element: <SetupPage /> },
  { path: "/me", element: <MyProfileRedirect /> },
  { path: "/p/:gameName/:tagLine", element: <ProfileOverviewPage /> },
];
