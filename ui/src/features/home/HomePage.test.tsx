// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_SETTINGS, setInstallationSettingsForTests } from "../../api/settings";
import { createQueryClient } from "../../cache/queryClient";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { HomePage } from "./HomePage";

const SEASONS = [
  { code: "S1", label: "Saison 1", startAt: 0, endAt: 1, isCurrent: false },
  { code: "S2", label: "Saison 2", startAt: 1, endAt: null, isCurrent: true },
];

function Where() {
  const l = useLocation();
  return <output data-testid="where">{l.pathname + l.search}</output>;
}

let shell: FakeShell;
let fetchCalls: { url: string; init: RequestInit }[];
let answer: () => Response;

function show(token: string) {
  setInstallationSettingsForTests({ ...DEFAULT_SETTINGS, serviceBaseUrl: "http://svc", writeToken: token });
  render(
    <QueryClientProvider client={createQueryClient()}>
      <MemoryRouter>
        <Routes>
          <Route path="/" element={<HomePage />} />
          <Route path="*" element={null} />
        </Routes>
        <Where />
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  shell = installFakeShell({
    get_seasons: () => SEASONS,
    load_cached_summoner: () => null,
    get_current_summoner: () => null,
    get_recent_targets: () => [],
  });
  fetchCalls = [];
  answer = () => new Response(JSON.stringify({ gameName: "Name", tagLine: "EUW" }), { status: 200 });
  vi.stubGlobal("fetch", async (url: string, init: RequestInit = {}) => {
    if (!url.startsWith("http://svc")) throw new Error("offline");
    fetchCalls.push({ url, init });
    return answer();
  });
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  setInstallationSettingsForTests(undefined);
});

const nameBox = () => screen.getByRole("textbox", { name: "Nom d'invocateur" }) as HTMLInputElement;
const tagBox = () => screen.getByRole("textbox", { name: "Tag Riot" }) as HTMLInputElement;

describe("HomePage, first visit", () => {
  it("moves the tag after '#' into its box with the focus, and indexes into the profile route", async () => {
    show("tok");
    expect(await screen.findByText("● PREMIÈRE VISITE")).toBeTruthy();
    nameBox().focus();
    fireEvent.change(nameBox(), { target: { value: "Name#euw" } });
    expect([nameBox().value, tagBox().value, document.activeElement === tagBox()]).toEqual(["Name", "EUW", true]);
    const submit = screen.getByRole("button", { name: "Lancer l'indexation" }) as HTMLButtonElement;
    await waitFor(() => expect(submit.disabled).toBe(false));
    fireEvent.change(tagBox(), { target: { value: "#euw" } });
    expect(tagBox().value).toBe("EUW");
    fireEvent.submit(submit.form!);
    await waitFor(() => expect(screen.getByTestId("where").textContent).toBe("/p/Name/EUW?season=S2"));
    expect(fetchCalls).toHaveLength(1);
    expect(fetchCalls[0].url).toBe("http://svc/v1/profile/refresh");
    expect((fetchCalls[0].init.headers as Record<string, string>).Authorization).toBe("Bearer tok");
    expect(JSON.parse(fetchCalls[0].init.body as string)).toEqual({ gameName: "Name", tagLine: "EUW", seasonCode: "S2" });
  });

  it.each([
    ["", () => answer, "✗ Jeton serveur absent de ce build : ", 0],
    ["tok", () => new Response("<i>busy</i>", { status: 503 }), "✗ Le serveur Quorvane est temporairement indisponible. Réessaie dans quelques secondes.", 2],
  ])("token %j: the error block, focused, and its retry", async (token, reply, text, sent) => {
    answer = reply as () => Response;
    show(token);
    fireEvent.change(nameBox(), { target: { value: "Name" } });
    fireEvent.change(tagBox(), { target: { value: "euw" } });
    fireEvent.submit(nameBox().form!);
    const block = await screen.findByText((_, el) => el?.tagName === "SPAN" && el.textContent!.startsWith(text));
    expect(document.activeElement).toBe(block.closest("[role=alert]"));
    fireEvent.click(screen.getByRole("button", { name: "↻ Réessayer" }));
    await waitFor(() => expect(fetchCalls).toHaveLength(sent));
    expect(screen.getByTestId("where").textContent).toBe("/");
  });

  it("sends nothing from the retry while the form is invalid", async () => {
    answer = () => new Response("busy", { status: 503 });
    show("tok");
    fireEvent.change(nameBox(), { target: { value: "Name" } });
    fireEvent.change(tagBox(), { target: { value: "euw" } });
    fireEvent.submit(nameBox().form!);
    const retry = await screen.findByRole("button", { name: "↻ Réessayer" });
    expect(fetchCalls).toHaveLength(1);
    fireEvent.change(nameBox(), { target: { value: "ab" } });
    fireEvent.click(retry);
    await new Promise((r) => setTimeout(r, 50));
    expect(fetchCalls).toHaveLength(1);
    expect(screen.getByRole("button", { name: "↻ Réessayer" })).toBe(retry);
  });

  it("names with an error under the boxes", async () => {
    show("tok");
    fireEvent.change(nameBox(), { target: { value: "ab" } });
    fireEvent.change(tagBox(), { target: { value: "e-" } });
    expect(screen.getAllByRole("alert").map((a) => a.textContent)).toEqual(["✗ Nom : Minimum 3 caractères ✗ Tag : Minimum 3 caractères"]);
  });
});

describe("HomePage, dashboard", () => {
  it("links to the player's profile with the name and tag as the client has them, percent-encoded", async () => {
    const summoner = { puuid: "p-1", gameName: "Nova Lumière", tagLine: "euw", summonerLevel: 30, profileIconId: 1 };
    shell.on("get_current_summoner", () => summoner);
    shell.on("get_profile_by_riot_id", () => ({
      puuid: "p-1", gameName: "Nova Lumière", tagLine: "EUW", region: "euw1", summonerLevel: 30, profileIconId: 1,
      lastCrawledAt: Date.now(), ranks: [], topMasteries: [], masteryScore: 0, championsPlayed: 0,
      aggregate: { gamesCount: 0, wins: 0, losses: 0, avgKda: 0, avgCsPerMin: 0, avgVisionScore: 0, topChampions: [] },
    }));
    shell.on("get_match_history", () => []);
    shell.on("list_local_replays", () => []);
    show("tok");
    const myProfile = await screen.findByRole("link", { name: "Ouvrir le profil complet de Nova Lumière" });
    const seeAll = screen.getByRole("link", { name: "Tout voir →" });
    expect([myProfile.getAttribute("href"), seeAll.getAttribute("href")]).toEqual(["/p/Nova%20Lumi%C3%A8re/euw", "/p/Nova%20Lumi%C3%A8re/euw"]);
  });
});
