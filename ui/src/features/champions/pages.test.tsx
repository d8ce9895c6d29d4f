// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createQueryClient } from "../../cache/queryClient";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { ChampionPage } from "./ChampionPage";
import { ProfileChampionPage } from "./ProfileChampionPage";

let shell: FakeShell;
const CHAMPIONS = { data: { MonkeyKing: { id: "MonkeyKing", key: "62", name: "Wukong", title: "" } } };

beforeEach(() => {
  vi.stubGlobal("fetch", (url: string) =>
    Promise.resolve(new Response(JSON.stringify(url.includes("versions") ? ["15.10.1"] : CHAMPIONS))),
  );
  shell = installFakeShell({
    list_local_replays: () => [],
    get_seasons: () => [],
    get_profile_by_riot_id: () => ({ puuid: "root", gameName: "Nova", tagLine: "EUW" }),
    get_champion_stats: () => [],
    get_match_history: () => [],
    "plugin:opener|open_url": () => null,
  });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function show(path: string, route: string, element: React.ReactNode) {
  render(
    <QueryClientProvider client={createQueryClient()}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path={route} element={element} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

describe("ProfileChampionPage", () => {
  it("keeps the history idle for a champion id that is not a number", async () => {
    show("/p/Nova/EUW/champions/abc", "/p/:gameName/:tagLine/champions/:championId", <ProfileChampionPage />);
    expect(await screen.findByText("Aucune partie sur Champion abc dans la saison sélectionnée.")).toBeTruthy();
    expect(shell.count("get_match_history")).toBe(0);
    expect(screen.queryByText(/HISTORIQUE ·/)).toBeNull();
  });

  it("stays loading until the champion's matches are there, then says an empty answer has none", async () => {
    let answer: (rows: unknown[]) => void = () => {};
    shell.on("get_match_history", () => new Promise((resolve) => (answer = resolve)));
    show("/p/Nova/EUW/champions/103", "/p/:gameName/:tagLine/champions/:championId", <ProfileChampionPage />);
    await waitFor(() => expect(shell.count("get_match_history")).toBeGreaterThan(0));
    // The profile is there, the matches are not.
    expect(shell.count("get_profile_by_riot_id")).toBe(1);
    expect(screen.getByRole("status", { name: "Chargement du champion" })).toBeTruthy();
    expect(screen.getByRole("navigation", { name: "Navigation du profil Nova#EUW" })).toBeTruthy();
    expect(screen.queryByText(/^Aucune partie sur/)).toBeNull();
    answer([]);
    expect(await screen.findByText("Aucune partie sur Champion 103 dans la saison sélectionnée.")).toBeTruthy();
    expect(screen.queryByRole("status", { name: "Chargement du champion" })).toBeNull();
  });

  it("asks 500 ranked games of the champion with no position", async () => {
    show("/p/Nova/EUW/champions/103?season=S1", "/p/:gameName/:tagLine/champions/:championId", <ProfileChampionPage />);
    await screen.findByText("Aucune partie sur Champion 103 dans la saison sélectionnée.");
    const call = shell.calls.find((c) => c.cmd === "get_match_history" && c.args.limit === 500)!.args;
    expect(call).toMatchObject({ puuid: "root", seasonCode: "S1", queueId: 420, championId: 103, position: null });
  });
});

describe("ChampionPage", () => {
  const showKey = (key: string) => show(`/champions/${key}`, "/champions/:championKey", <ChampionPage />);

  it("opens the wiki page of the name it shows", async () => {
    showKey("MonkeyKing");
    const button = await screen.findByRole("button", { name: "Ouvrir la fiche de Wukong sur le Wiki LoL (nouvel onglet)" });
    fireEvent.click(button);
    const url = shell.calls.find((c) => c.cmd === "plugin:opener|open_url")?.args.url as string;
    expect(url).toMatch(/\/en-us\/Wukong$/);
  });

  it("names an unknown key", async () => {
    showKey("Xyz");
    expect((await screen.findByRole("alert")).textContent).toBe("✗ Champion introuvable (Xyz).");
  });
});
