// `api`: the interface's only way out of the page. The command wrappers, the
// three service requests, the URL opener and the failure translations.
import { invoke } from "./bridge";
import * as commands from "./commands";
import { homeErrorText, matchErrorText, profileErrorText } from "./errors";
import { getLiveGame, getMatchTimeline, refreshProfile } from "./service";

// Opens the URL with the system's default handler.
export const openExternalUrl = (url: string) => invoke<null>("plugin:opener|open_url", { url });

export const api = {
  ...commands,
  refreshProfile,
  getLiveGame,
  getMatchTimeline,
  openExternalUrl,
  homeErrorText,
  profileErrorText,
  matchErrorText,
};

export type Api = typeof api;
export * from "./types";
export { failureText, homeErrorText, matchErrorText, profileErrorText } from "./errors";
