import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { homeErrorText } from "./errors";
import { getLiveGame, getMatchTimeline, MISSING_TOKEN_TEXT, refreshProfile } from "./service";
import { DEFAULT_SETTINGS, setInstallationSettingsForTests, settingsFrom } from "./settings";

type Call = { url: string; init?: RequestInit };
let calls: Call[];
let answer: () => Response;

beforeEach(() => {
  calls = [];
  answer = () => new Response('{"gameName":"New","tagLine":"EUW"}', { status: 200 });
  vi.stubGlobal("fetch", async (url: string, init?: RequestInit) => {
    calls.push({ url, init });
    return answer();
  });
  setInstallationSettingsForTests({ ...DEFAULT_SETTINGS, serviceBaseUrl: "https://svc.test", writeToken: " tok " });
});

afterEach(() => {
  vi.unstubAllGlobals();
  setInstallationSettingsForTests(undefined);
});

describe("refreshProfile", () => {
  it("posts the Riot ID with the bearer token, keys in order", async () => {
    await expect(refreshProfile("Name#euw#extra", "S2025")).resolves.toEqual({ gameName: "New", tagLine: "EUW" });
    expect(calls).toHaveLength(1);
    expect(calls[0].url).toBe("https://svc.test/v1/profile/refresh");
    expect(calls[0].init?.method).toBe("POST");
    expect(calls[0].init?.headers).toEqual({ "Content-Type": "application/json", Authorization: "Bearer tok" });
    expect(calls[0].init?.body).toBe('{"gameName":"Name","tagLine":"euw","seasonCode":"S2025"}');
    await refreshProfile("A#B");
    expect(calls[1].init?.body).toBe('{"gameName":"A","tagLine":"B","seasonCode":null}');
  });

  it.each([["NoHash"], ["#TAG"], ["Name#"], [""]])("refuses %j before sending anything", async (riotId) => {
    await expect(refreshProfile(riotId)).rejects.toThrow(`Riot ID invalide : ${riotId}`);
    expect(calls).toEqual([]);
  });

  it("refuses without a write token before sending anything", async () => {
    setInstallationSettingsForTests({ ...DEFAULT_SETTINGS, writeToken: "   " });
    const failure = await refreshProfile("A#B").then(() => "resolved", (e: Error) => e.message);
    expect(failure).toBe(MISSING_TOKEN_TEXT);
    expect(failure.startsWith("Jeton serveur absent de ce build : ")).toBe(true);
    expect(calls).toEqual([]);
  });

  it("fails a non-2xx answer with its status and body", async () => {
    answer = () => new Response("body", { status: 503 });
    const failure = await refreshProfile("A#B").then(() => "resolved", (e: Error) => e.message);
    expect(failure).toBe("API returned 503: body");
    expect(homeErrorText(failure)).toBe("Le serveur Quorvane est temporairement indisponible. Réessaie dans quelques secondes.");
  });

  it("fails a 2xx answer that is not JSON with the reader's error", async () => {
    answer = () => new Response("<html>", { status: 200 });
    await expect(refreshProfile("A#B")).rejects.toBeInstanceOf(SyntaxError);
  });
});

describe("getLiveGame and getMatchTimeline", () => {
  it.each([
    [() => getLiveGame("a/b#c", "a/b#c"), "https://svc.test/v1/spectator/by-puuid/a%2Fb%23c?root=a%2Fb%23c"],
    [() => getLiveGame("é p"), "https://svc.test/v1/spectator/by-puuid/%C3%A9%20p"],
    [() => getLiveGame("x-_.!~*'()"), "https://svc.test/v1/spectator/by-puuid/x-_.!~*'()"],
    [() => getMatchTimeline("EUW1_7/8"), "https://svc.test/v1/matches/EUW1_7%2F8/timeline"],
  ])("%#: GET with the id encoded in the path, no headers of its own", async (call, url) => {
    await call();
    expect(calls).toEqual([{ url, init: undefined }]);
  });

  it("fail a non-2xx answer with its status and body", async () => {
    answer = () => new Response("gone", { status: 404 });
    await expect(getMatchTimeline("EUW1_1")).rejects.toThrow("API returned 404: gone");
  });
});

describe("installation settings", () => {
  it("default what the native side did not give", () => {
    expect(settingsFrom(undefined)).toEqual(DEFAULT_SETTINGS);
    const s = settingsFrom({ serviceBaseUrl: "http://127.0.0.1:9/", writeToken: " t\n", staticData: { wiki: "https://w/" } });
    expect(s.serviceBaseUrl).toBe("http://127.0.0.1:9");
    expect(s.writeToken).toBe("t");
    expect(s.staticData).toEqual({ ...DEFAULT_SETTINGS.staticData, wiki: "https://w" });
  });
});
