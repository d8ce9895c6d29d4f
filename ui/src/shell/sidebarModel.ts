// What the sidebar shows, from the shared hooks.
import type { CurrentSummonerInfo } from "../api/types";

export interface SidebarModel {
  gameName: string;
  tag: string;
  isLive: boolean;
  hasIdentity: boolean;
  myProfileHref: string | null;
  replaysCount: number;
  newReplaysCount: number;
  isRecording: boolean;
}

export function sidebarModel(input: {
  summoner: CurrentSummonerInfo | null;
  summonerLoading: boolean;
  isLive: boolean;
  replaysCount: number;
  newReplaysCount: number;
  isRecording: boolean;
}): SidebarModel {
  const s = input.summoner;
  const hasIdentity = !input.summonerLoading && s != null;
  const tag = s ? s.tagLine.toUpperCase() : "";
  return {
    gameName: s?.gameName ?? "",
    tag,
    isLive: input.isLive,
    hasIdentity,
    myProfileHref: hasIdentity && s ? `/p/${encodeURIComponent(s.gameName)}/${encodeURIComponent(tag)}` : null,
    replaysCount: input.replaysCount,
    newReplaysCount: input.newReplaysCount,
    isRecording: input.isRecording,
  };
}

// "1 nouveau replay téléchargé", "3 nouveaux replays téléchargés".
export function newReplaysTitle(count: number): string {
  return count > 1 ? `${count} nouveaux replays téléchargés` : `${count} nouveau replay téléchargé`;
}
