// @vitest-environment jsdom
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MISSING_TOKEN_TEXT } from "../../api/service";
import { DEFAULT_SETTINGS, setInstallationSettingsForTests } from "../../api/settings";
import type { ChampionStat, PlayerProfile, RoleStat } from "../../api/types";
import { createQueryClient, QUERY_DEFAULTS } from "../../cache/queryClient";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { entry } from "../match-list/fixtures.test-util";
import { ProfileOverviewPage } from "./ProfileOverviewPage";

const SEASONS = [{ code: "S1", label: "Saison 1", startAt: 0, endAt: null, isCurrent: true }];

const profile = (gameName: string, tagLine: string): PlayerProfile => ({
  puuid: `puuid-${gameName}-${tagLine}`,
  gameName,
  tagLine,
  region: "euw1",
  summonerLevel: 100,
  profileIconId: 1,
  lastCrawledAt: Date.now() - 60_000,
  ranks: [],
  topMasteries: [],
  aggregate: { gamesCount: 300, wins: 160, losses: 140, avgKda: 3.25, avgCsPerMin: 7.3, avgVisionScore: 24, topChampions: [] },
  masteryScore: 0,
  championsPlayed: 0,
});

const role = (position: string, games: number, wins: number): RoleStat => ({
  position, games, wins, kills: 20, deaths: 0, assists: 30, avgCsPerMin: 6.5, avgVisionScore: 30, avgDamagePerMinute: 0, avgKillParticipation: 0.5,
});

let shell: FakeShell;
let known: Map<string, PlayerProfile>;
let roles: RoleStat[];
let posts: unknown[];
let refreshAnswer: () => Response;

beforeEach(() => {
  setInstallationSettingsForTests({ ...DEFAULT_SETTINGS, serviceBaseUrl: "http://svc", writeToken: "tok" });
  known = new Map([["Name#EUW", profile("Name", "EUW")], ["Name#euw", profile("Name", "euw")]]);
  roles = [role("MIDDLE", 290, 154), role("jungle", 10, 6), role("MID", 5, 1)];
  shell = installFakeShell({
    get_seasons: () => SEASONS,
    get_profile_by_riot_id: ({ riotId }) => {
      const found = known.get(riotId as string);
      if (!found) throw "not found";
      return found;
    },
    get_role_stats: () => roles,
    get_champion_stats: () => [],
    get_performance_stats: () => ({ avgKillParticipation: 0.634 }),
    get_activity_timeline: () => ({ heatmap: [], lpHistory: [], totalPlaySeconds: 0, currentStreak: { kind: "none", count: 0 }, dailyPlaySeconds: [] }),
    get_match_history: () => [],
    list_local_replays: () => [],
    get_replay_config: () => null,
    get_replay_perspectives: () => [],
  });
  posts = [];
  refreshAnswer = () => new Response(JSON.stringify({ gameName: "Name", tagLine: "EUW" }));
  vi.stubGlobal("fetch", async (url: string, init: RequestInit = {}) => {
    if (url === "http://svc/v1/profile/refresh") {
      posts.push(JSON.parse(init.body as string));
      return refreshAnswer();
    }
    if (url.startsWith("http://svc/v1/spectator/")) return new Response("null");
    throw new TypeError("offline"); // static data
  });
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  setInstallationSettingsForTests(undefined);
});

function Where() {
  const l = useLocation();
  return <output data-testid="where">{l.pathname + l.search}</output>;
}

function show(path: string, seed?: (client: QueryClient) => void) {
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { ...QUERY_DEFAULTS.queries, retryDelay: 1 } });
  seed?.(client);
  render(
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={["/before", path]} initialIndex={1}>
        <Routes>
          <Route path="/p/:gameName/:tagLine" element={<ProfileOverviewPage />} />
          <Route path="*" element={<p>ailleurs</p>} />
        </Routes>
        <Where />
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

const where = () => screen.getByTestId("where").textContent;
const profileReads = () => shell.calls.filter((c) => c.cmd === "get_profile_by_riot_id").map((c) => c.args.riotId);
const kpi = (label: string) => document.querySelector(`[data-kpi="${label}"] [data-value]`)?.textContent;
const pressed = () => [...document.querySelectorAll("[aria-label='Filtrer les statistiques par rôle'] button[aria-pressed=true]")].map((b) => b.getAttribute("aria-label"));

describe("ProfileOverviewPage", () => {
  it.each([
    ["?role=jungle", ["JUNGLE (10 parties)"], "10"],
    ["?role=ALL", ["Tous les rôles"], "300"],
    ["?role=TOP", ["Tous les rôles"], "300"],
    ["", ["Tous les rôles"], "300"],
  ])("the role parameter %j", async (search, buttons, games) => {
    show(`/p/Name/EUW${search}`);
    await screen.findByRole("group", { name: "Filtrer les statistiques par rôle" });
    expect(pressed()).toEqual(buttons);
    expect(kpi("PARTIES")).toBe(games);
  });

  it("names its roles, the one without an icon in capitals, and a choice replaces the address", async () => {
    show("/p/Name/EUW?season=S1");
    const mid = await screen.findByRole("button", { name: "MID (5 parties)" });
    expect(mid.textContent).toBe("MID");
    expect(screen.getByRole("button", { name: "MID (290 parties)" }).querySelector("img")).not.toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "JUNGLE (10 parties)" }));
    expect(where()).toBe("/p/Name/EUW?season=S1&role=JUNGLE");
    expect(kpi("TAUX DE VICTOIRE")).toBe("60");
    fireEvent.click(screen.getByRole("button", { name: "Tous les rôles" }));
    expect(where()).toBe("/p/Name/EUW?season=S1");
  });

  it("shows all roles when the player has no role statistics", async () => {
    roles = [];
    show("/p/Name/EUW?role=jungle");
    await screen.findByRole("button", { name: "Rafraîchir les données" });
    await waitFor(() => expect(shell.count("get_role_stats")).toBe(1));
    expect(screen.queryByRole("group", { name: "Filtrer les statistiques par rôle" })).toBeNull();
    expect(kpi("PARTIES")).toBe("300");
  });

  it("a refresh answered in the same spelling stays and reads the profile and its statistics again", async () => {
    show("/p/Name/EUW?season=S1");
    fireEvent.click(await screen.findByRole("button", { name: "Rafraîchir les données" }));
    await waitFor(() => expect(profileReads()).toHaveLength(2));
    expect(posts).toEqual([{ gameName: "Name", tagLine: "EUW", seasonCode: "S1" }]);
    await waitFor(() => expect(shell.count("get_role_stats")).toBe(2));
    await waitFor(() => expect(shell.count("get_match_history")).toBe(2));
    expect(where()).toBe("/p/Name/EUW?season=S1");
  });

  it("a refresh answered with the tag in another case moves there, query kept, and reads it", async () => {
    refreshAnswer = () => new Response(JSON.stringify({ gameName: "Name", tagLine: "euw" }));
    // That spelling was seen a moment ago: its answer, still fresh, is older
    // than the refresh.
    show("/p/Name/EUW?season=S1&role=jungle", (client) =>
      client.setQueryData(["profile", "byRiotId", "Name#euw", "S1"], { ...profile("Name", "euw"), summonerLevel: 1 }),
    );
    fireEvent.click(await screen.findByRole("button", { name: "Rafraîchir les données" }));
    await waitFor(() => expect(where()).toBe("/p/Name/euw?season=S1&role=jungle"));
    await waitFor(() => expect(profileReads()).toEqual(["Name#EUW", "Name#euw"]));
    // The tabs follow the spelling of the service.
    expect((await screen.findByRole("navigation", { name: "Navigation du profil Name#euw" })).querySelector("a")?.getAttribute("href")).toBe(
      "/p/Name/euw?season=S1",
    );
  });

  it("a refresh moving to a spelling seen before shows the refreshed statistics and history of the one puuid", async () => {
    // One player under both spellings; the figures the service holds before and after the refresh.
    const player = (tagLine: string) => ({ ...profile("Name", tagLine), puuid: "puuid-Name" });
    known = new Map([["Name#EUW", player("EUW")], ["Name#euw", player("euw")]]);
    let refreshed = false;
    shell.on("get_role_stats", () => [role("JUNGLE", refreshed ? 12 : 10, 6)]);
    const ahri = (games: number): ChampionStat => ({
      championId: 103, championName: "Ahri", games, wins: 3, kills: 5, deaths: 2, assists: 7, avgCsPerMin: 7, avgDamage: 20000, avgVision: 20, avgKillParticipation: 0.5,
    });
    shell.on("get_champion_stats", () => [ahri(refreshed ? 9 : 4)]);
    shell.on("get_match_history", () => [entry({ matchId: refreshed ? "EUW1_2" : "EUW1_1" })]);
    refreshAnswer = () => {
      refreshed = true;
      return new Response(JSON.stringify({ gameName: "Name", tagLine: "euw" }));
    };
    show("/p/Name/EUW?role=jungle", (client) =>
      client.setQueryData(["profile", "byRiotId", "Name#euw", null], player("euw")),
    );
    const figures = () => ({
      games: kpi("PARTIES"),
      ahriGames: screen.queryByRole("row", { name: "Détail du champion Ahri" })?.querySelectorAll(".qv-cst-num")[1]?.textContent,
      matches: [...document.querySelectorAll("[data-match-id]")].map((m) => m.getAttribute("data-match-id")),
    });
    await waitFor(() => expect(figures()).toEqual({ games: "10", ahriGames: "4", matches: ["EUW1_1"] }));
    fireEvent.click(screen.getByRole("button", { name: "Rafraîchir les données" }));
    await waitFor(() => expect(where()).toBe("/p/Name/euw?role=jungle"));
    await waitFor(() => expect(figures()).toEqual({ games: "12", ahriGames: "9", matches: ["EUW1_2"] }));
    // The spelling left is not read again.
    expect(profileReads()).toEqual(["Name#EUW", "Name#euw"]);
  });

  it("an unknown player: the error box, and back", async () => {
    show("/p/Nobody/EUW");
    const box = await screen.findByRole("alert");
    expect(box.querySelector(".display")?.textContent).toBe("ERREUR.");
    expect(box.querySelector("p")?.textContent).toBe(
      "Ce joueur n'a pas été trouvé. Vérifie le pseudo ou utilise « Fusionner » si le compte a été renommé.",
    );
    fireEvent.click(screen.getByRole("button", { name: "← RETOUR" }));
    expect(where()).toBe("/before");
  });

  it("a refresh without a write token fails before any request, its text shown as it is", async () => {
    setInstallationSettingsForTests({ ...DEFAULT_SETTINGS, serviceBaseUrl: "http://svc", writeToken: "" });
    show("/p/Name/EUW");
    fireEvent.click(await screen.findByRole("button", { name: "Rafraîchir les données" }));
    const box = await screen.findByRole("alert");
    expect([box.querySelector(".display")?.textContent, box.querySelector("p")?.textContent]).toEqual(["ERREUR.", MISSING_TOKEN_TEXT]);
    expect(posts).toEqual([]);
    // A new refresh clears the error and, with a token, shows the profile again.
    setInstallationSettingsForTests({ ...DEFAULT_SETTINGS, serviceBaseUrl: "http://svc", writeToken: "tok" });
    fireEvent.click(screen.getByRole("button", { name: "Lancer une indexation complète" }));
    await screen.findByRole("button", { name: "Rafraîchir les données" });
    expect(posts).toHaveLength(1);
  });
});
