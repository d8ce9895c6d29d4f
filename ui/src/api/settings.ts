// The installation settings of the interface, as the native side handed them
// to the main window's page (window.__QUORVANE_INSTALLATION__), over the
// public defaults. Read once; they never change while the page runs.
//
// The write token is a secret: it is only ever put into the Authorization
// header of the profile refresh. Never show it, log it or put it in a text.

export interface StaticDataHosts {
  dataDragon: string;
  communityDragon: string;
  medals: string;
  wiki: string;
}

export interface InstallationSettings {
  serviceBaseUrl: string;
  writeToken: string;
  staticData: StaticDataHosts;
}

declare global {
  interface Window {
    __QUORVANE_INSTALLATION__?: {
      serviceBaseUrl?: string;
      writeToken?: string;
      staticData?: Partial<StaticDataHosts>;
    };
  }
}

export const DEFAULT_SETTINGS: InstallationSettings = {
  serviceBaseUrl: "https://api.quorvane.gg",
  writeToken: "",
  staticData: {
    dataDragon: "https://ddragon.leagueoflegends.com",
    communityDragon: "https://raw.communitydragon.org",
    medals: "https://opgg-static.akamaized.net",
    wiki: "https://wiki.leagueoflegends.com",
  },
};

function text(value: unknown, fallback: string): string {
  return typeof value === "string" && value.trim() !== "" ? value.trim() : fallback;
}

function withoutTrailingSlash(url: string): string {
  return url.replace(/\/+$/, "");
}

// The settings from a bootstrap object (or none), missing keys defaulted.
export function settingsFrom(given: Window["__QUORVANE_INSTALLATION__"] | undefined): InstallationSettings {
  const d = DEFAULT_SETTINGS;
  const sd = given?.staticData ?? {};
  return {
    serviceBaseUrl: withoutTrailingSlash(text(given?.serviceBaseUrl, d.serviceBaseUrl)),
    writeToken: typeof given?.writeToken === "string" ? given.writeToken.trim() : "",
    staticData: {
      dataDragon: withoutTrailingSlash(text(sd.dataDragon, d.staticData.dataDragon)),
      communityDragon: withoutTrailingSlash(text(sd.communityDragon, d.staticData.communityDragon)),
      medals: withoutTrailingSlash(text(sd.medals, d.staticData.medals)),
      wiki: withoutTrailingSlash(text(sd.wiki, d.staticData.wiki)),
    },
  };
}

let current: InstallationSettings | undefined;

export function installationSettings(): InstallationSettings {
  if (!current) {
    current = settingsFrom(typeof window === "undefined" ? undefined : window.__QUORVANE_INSTALLATION__);
  }
  return current;
}

// For tests: replaces the settings the module read (undefined: read again).
export function setInstallationSettingsForTests(settings: InstallationSettings | undefined): void {
  current = settings;
}
