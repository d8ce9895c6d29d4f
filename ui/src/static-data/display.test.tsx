// @vitest-environment jsdom
import { notifyManager, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { createMemoryRouter, RouterProvider, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_SETTINGS, setInstallationSettingsForTests } from "../api/settings";
import type { ChampionStat, RankEntry } from "../api/types";
import { queryClient } from "../cache/queryClient";
import { SeasonSelect, useSeasonParam } from "../cache/season";
import { installFakeShell } from "../test/fakeShell";
import { ChampionImage } from "./ChampionImage";
import { ChampionStatsTable } from "./ChampionStatsTable";
import { RankTile } from "./RankTile";

notifyManager.setScheduler(queueMicrotask);
const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));
const withCache = (ui: ReactNode) => <QueryClientProvider client={queryClient}>{ui}</QueryClientProvider>;

beforeEach(() => {
  setInstallationSettingsForTests({ ...DEFAULT_SETTINGS, staticData: { ...DEFAULT_SETTINGS.staticData, dataDragon: "https://dd" } });
  vi.stubGlobal("fetch", async () => new Response('["15.12.1"]'));
});

afterEach(() => {
  cleanup();
  queryClient.clear();
  vi.unstubAllGlobals();
  setInstallationSettingsForTests(undefined);
});

const rank = (over: Partial<RankEntry>): RankEntry => ({
  queueType: "RANKED_SOLO_5x5", tier: "GOLD", division: "II", leaguePoints: 54, wins: 30, losses: 20, hotStreak: false, ...over,
});

describe("RankTile", () => {
  it.each([
    [null, "SOLO/DUO : non classé"],
    [rank({}), "SOLO/DUO : GOLD II, 54 LP, 60% de victoires (30 victoires, 20 défaites)"],
    [rank({ tier: "master", division: "I", wins: 0, losses: 0 }), "SOLO/DUO : MASTER, 54 LP, 0% de victoires (0 victoires, 0 défaites)"],
  ])("%#", (r, label) => {
    render(<RankTile rank={r} />);
    expect(screen.getByRole("group", { name: label })).toBeTruthy();
  });

  it("shows the medal only for known tiers", () => {
    const { container, rerender } = render(<RankTile rank={rank({ tier: "EMERALD" })} />);
    expect(container.querySelector("img")?.getAttribute("src")).toMatch(/medals_new\/emerald\.png$/);
    rerender(<RankTile rank={rank({ tier: "UNKNOWN" })} />);
    expect(container.querySelector("img")).toBeNull();
    expect(screen.getByText("UNKNOWN II").style.color).toBe("rgb(117, 125, 148)");
  });
});

const stat = (over: Partial<ChampionStat>): ChampionStat => ({
  championId: 103, championName: "Ahri", games: 10, wins: 6, kills: 5, deaths: 0, assists: 7,
  avgCsPerMin: 7.25, avgDamage: 0, avgVision: 21.6, avgKillParticipation: 0.555, ...over,
});

describe("ChampionStatsTable", () => {
  it("shows its rows with the computed figures and links that route inside the page", async () => {
    const table = (
      <ChampionStatsTable
        stats={[stat({}), stat({ championId: 238, championName: "Zed", games: 0, wins: 0, deaths: 4 }), stat({ championId: 1, championName: "Annie", games: 250, wins: 124 })]}
        championHref={(id) => `/c/${id}`}
        seeAll={{ href: "/all", label: "Tous" }}
      />
    );
    const router = createMemoryRouter([{ path: "*", element: table }], { initialEntries: ["/p"] });
    render(withCache(<RouterProvider router={router} />));
    const ahri = screen.getByRole("row", { name: "Détail du champion Ahri" });
    expect(ahri.getAttribute("href")).toBe("/c/103");
    expect(ahri.textContent).toBe("AHRI60%1012.007.32256%");
    const zedRate = screen.getByLabelText("0% de victoires sur 0 parties");
    expect(zedRate.className).toContain("loss-text");
    expect(screen.getByLabelText("60% de victoires sur 10 parties").className).toContain("win-text");
    // 49.6 % shows as 50 % and is still below half.
    expect(screen.getByLabelText("50% de victoires sur 250 parties").className).toContain("loss-text");
    expect(screen.getByRole("link", { name: "Tous →" }).getAttribute("href")).toBe("/all");
    // The images wait for the version.
    expect(ahri.querySelector("img")).toBeNull();
    await flush();
    expect(ahri.querySelector("img")?.getAttribute("src")).toBe("https://dd/cdn/15.12.1/img/champion/Ahri.png");
    // A click is a move of the router, not of the document.
    for (const [name, path] of [["Détail du champion Zed", "/c/238"], ["Tous →", "/all"]]) {
      const clicked = fireEvent.click(screen.getByRole(name.startsWith("Tous") ? "link" : "row", { name }));
      expect(clicked).toBe(false); // the document's own navigation was prevented
      await flush();
      expect(router.state.location.pathname).toBe(path);
    }
  });

  it("shows only a line for no champion", () => {
    const { container } = render(withCache(<ChampionStatsTable stats={[]} />));
    expect(container.textContent).toBe("Aucun champion.");
  });

  it("falls back to 15.10.1 when the versions cannot be had", async () => {
    vi.stubGlobal("fetch", async () => {
      throw new TypeError("Load failed");
    });
    render(withCache(<ChampionImage championName="Zed" size={30} />));
    await flush();
    expect(screen.getByAltText("Champion Zed").getAttribute("src")).toBe("https://dd/cdn/15.10.1/img/champion/Zed.png");
  });
});

describe("season parameter", () => {
  function SeasonPicker() {
    const { seasonCode, selectorValue, setSeasonCode } = useSeasonParam();
    const location = useLocation();
    return (
      <>
        <SeasonSelect value={selectorValue} onChange={(v) => setSeasonCode(v === "all" ? null : v)} />
        <output data-testid="state">{`${seasonCode}|${location.search}`}</output>
      </>
    );
  }

  it("reads and replaces ?season, keeping the other parameters", async () => {
    installFakeShell({
      get_seasons: () => [
        { code: "S1", label: "Saison 1", startAt: 0, endAt: 1, isCurrent: false },
        { code: "S2", label: "Saison 2", startAt: 1, endAt: null, isCurrent: true },
      ],
    });
    const router = createMemoryRouter([{ path: "/p", element: <SeasonPicker /> }], {
      initialEntries: ["/", "/p?tab=x&season=all"],
      initialIndex: 1,
    });
    render(withCache(<RouterProvider router={router} />));
    await flush();
    expect(screen.getByTestId("state").textContent).toBe("null|?tab=x&season=all");
    const select = screen.getByRole("combobox", { name: "Filtrer par saison" }) as HTMLSelectElement;
    expect([...select.options].map((o) => [o.value, o.textContent])).toEqual([
      ["all", "Toutes saisons"], ["S1", "Saison 1"], ["S2", "Saison 2 · actuelle"],
    ]);
    fireEvent.change(select, { target: { value: "S2" } });
    await flush();
    expect(screen.getByTestId("state").textContent).toBe("S2|?tab=x&season=S2");
    fireEvent.change(select, { target: { value: "all" } });
    await flush();
    expect(screen.getByTestId("state").textContent).toBe("null|?tab=x");
    // Replaced, not pushed: one step back leaves the profile.
    expect(router.state.historyAction).toBe("REPLACE");
  });
});
