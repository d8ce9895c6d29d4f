// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ChampionStat, Season } from "../../api/types";
import { createQueryClient } from "../../cache/queryClient";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { ActivityHeatmap } from "./ActivityHeatmap";
import { ChampionFilterMenu } from "./ChampionFilterMenu";
import { localDateText } from "./heatmap";
import { MatchHistoryPage } from "./MatchHistoryPage";
import { championMaps } from "./model";

const toCanvas = vi.hoisted(() => vi.fn());
vi.mock("html-to-image", () => ({ toCanvas }));

const DAY = 86_400_000;
const now = Date.now();
const twoDaysAgo = localDateText(now - 2 * DAY);
const threeDaysAgo = localDateText(now - 3 * DAY);
const SEASONS: Season[] = [
  { code: "A", label: "Saison A", startAt: now - 30 * DAY + 60_000, endAt: null, isCurrent: true },
  { code: "B", label: "Saison B", startAt: now - 90 * DAY, endAt: now - 31 * DAY, isCurrent: false },
];
const ROWS = [
  { championId: 103, championName: "Ahri", games: 4, wins: 3 },
  { championId: 1, championName: "Annie", games: 0, wins: 0 },
] as ChampionStat[];

let shell: FakeShell;
beforeEach(() => {
  vi.stubGlobal("fetch", () => Promise.reject(new Error("offline")));
  shell = installFakeShell({
    list_local_replays: () => [],
    get_seasons: () => SEASONS,
    get_profile_by_riot_id: () => ({ puuid: "root", gameName: "Nova", tagLine: "EUW" }),
    get_activity_timeline: (a) => {
      if (a.seasonCode === "B") throw "API returned 500 Internal Server Error: boom";
      return {
        heatmap: [], lpHistory: [], totalPlaySeconds: 0,
        currentStreak: { kind: "none", count: 0 },
        dailyPlaySeconds: [
          { date: twoDaysAgo, seconds: 3600, games: 3, wins: 2 },
          { date: threeDaysAgo, seconds: 0, games: 0, wins: 0 },
        ],
      };
    },
    get_champion_stats: () => ROWS,
    get_match_history: () => [],
  });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  toCanvas.mockReset();
});

function Where() {
  return <div data-testid="where">{useLocation().search}</div>;
}

async function showPage(search = "") {
  render(
    <QueryClientProvider client={createQueryClient()}>
      <MemoryRouter initialEntries={[`/p/Nova/EUW/lp-gains${search}`]}>
        <Routes>
          <Route path="/p/:gameName/:tagLine/lp-gains" element={<MatchHistoryPage />} />
        </Routes>
        <Where />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  await screen.findByText(/HISTORIQUE/, { selector: "h1" });
}

const history = () => shell.calls.filter((c) => c.cmd === "get_match_history").map((c) => c.args);
const square = (date: string) => document.querySelector(`[data-date="${date}"]`) as HTMLButtonElement;

describe("MatchHistoryPage", () => {
  it("filters the list by a day, a role and a champion, and the reset clears all three", async () => {
    await showPage("?season=A");
    await waitFor(() => expect(square(twoDaysAgo).getAttribute("aria-label")).toContain("3 games · 2W 1L · 67% WR"));
    expect(screen.getByText("// 30 JOURS")).toBeTruthy();

    fireEvent.click(square(threeDaysAgo)); // 0 games: nothing happens
    expect(square(threeDaysAgo).getAttribute("aria-pressed")).toBe("false");
    fireEvent.click(square(twoDaysAgo));
    expect(square(twoDaysAgo).getAttribute("aria-pressed")).toBe("true");
    await waitFor(() => expect(history().some((a) => a.limit === 500 && a.fromMs !== null)).toBe(true));
    const day = history().find((a) => a.limit === 500)!;
    expect((day.toMs as number) - (day.fromMs as number)).toBe(DAY);
    expect(new Date(day.fromMs as number).toISOString().slice(0, 10)).toBe(twoDaysAgo);
    expect(screen.getByText(`// GROUPÉES PAR JOUR · FILTRÉ ${twoDaysAgo}`)).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "SUP" }));
    await waitFor(() => expect(history().some((a) => a.position === "UTILITY")).toBe(true));
    fireEvent.click(screen.getByRole("button", { name: "Filtrer par champion : tous les champions" }));
    fireEvent.click(screen.getByRole("option", { name: /Ahri/ }));
    await waitFor(() => expect(history().some((a) => a.championId === 103)).toBe(true));
    expect(screen.getByRole("button", { name: "Filtrer par champion : Ahri" }).textContent).toContain("4G · 75%");

    fireEvent.click(screen.getByRole("button", { name: "Réinitialiser tous les filtres" }));
    expect(square(twoDaysAgo).getAttribute("aria-pressed")).toBe("false");
    expect(screen.getByRole("button", { name: "TOUS" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("button", { name: "Filtrer par champion : tous les champions" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Réinitialiser tous les filtres" })).toBeNull();
  });

  it("compares two seasons, showing a failed column's error in magenta", async () => {
    await showPage();
    fireEvent.click(screen.getByRole("button", { name: "Activer la comparaison de deux saisons" }));
    const left = screen.getByRole("combobox", { name: "Saison (colonne gauche)" }) as HTMLSelectElement;
    const right = screen.getByRole("combobox", { name: "Saison (colonne droite)" }) as HTMLSelectElement;
    expect([left.value, right.value]).toEqual(["A", "B"]);
    expect(screen.queryByRole("group", { name: "Filtre rôle" })).toBeNull();
    expect(screen.queryByText("// GROUPÉES PAR JOUR")).toBeNull();
    const failed = await screen.findByRole("alert", {}, { timeout: 3000 });
    expect(failed.textContent).toBe("✗ API returned 500 Internal Server Error: boom");
    expect(failed.className).toContain("loss-text");
    // The columns' heatmaps select nothing.
    const column = document.querySelector('[data-side="gauche"]') as HTMLElement;
    const played = within(column).getAllByRole("button").find((b) => b.getAttribute("data-date") === twoDaysAgo)!;
    fireEvent.click(played);
    expect(played.getAttribute("aria-pressed")).toBe("false");
    fireEvent.click(screen.getByRole("button", { name: "Fermer la comparaison de saisons" }));
    expect(screen.getByRole("group", { name: "Filtre rôle" })).toBeTruthy();
  });

  it("writes the chosen season into the address and clears the filters", async () => {
    await showPage("?season=A");
    fireEvent.click(screen.getByRole("button", { name: "JGL" }));
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "B" } });
    expect(screen.getByTestId("where").textContent).toBe("?season=B");
    await screen.findByText(/HISTORIQUE/, { selector: "h1" });
    expect(screen.getByRole("button", { name: "TOUS" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.change(screen.getAllByRole("combobox")[0], { target: { value: "all" } });
    expect(screen.getByTestId("where").textContent).toBe("");
  });

  it("asks nothing of a newly chosen season with the old season's filters", async () => {
    await showPage("?season=B"); // the profile of B is now in the cache
    fireEvent.change(screen.getAllByRole("combobox")[0], { target: { value: "A" } });
    await screen.findByText(/HISTORIQUE/, { selector: "h1" });
    fireEvent.click(await screen.findByRole("button", { name: "JGL" }));
    await waitFor(() => expect(history().some((a) => a.seasonCode === "A" && a.position === "JUNGLE")).toBe(true));
    fireEvent.change(screen.getAllByRole("combobox")[0], { target: { value: "B" } });
    expect(screen.getByRole("button", { name: "TOUS" }).getAttribute("aria-pressed")).toBe("true");
    await new Promise((r) => setTimeout(r, 50));
    expect(history().filter((a) => a.seasonCode === "B").map((a) => a.position)).toEqual([null]);
  });

  it("shows the profile's error in place of the screen", async () => {
    shell.on("get_profile_by_riot_id", () => {
      throw "not found";
    });
    render(
      <QueryClientProvider client={createQueryClient()}>
        <MemoryRouter initialEntries={["/p/Nova/EUW/lp-gains"]}>
          <Routes>
            <Route path="/p/:gameName/:tagLine/lp-gains" element={<MatchHistoryPage />} />
          </Routes>
        </MemoryRouter>
      </QueryClientProvider>,
    );
    expect((await screen.findByRole("alert", {}, { timeout: 3000 })).textContent).toBe("✗ not found");
  });
});

// A clipboard that, like the system's, waits for the items' data.
function stubClipboard() {
  const write = vi.fn(async (items: { items: Record<string, Promise<Blob>> }[]) => {
    await Promise.all(items.flatMap((i) => Object.values(i.items)));
  });
  vi.stubGlobal("navigator", { clipboard: { write } });
  vi.stubGlobal("ClipboardItem", class { constructor(public items: Record<string, Promise<Blob>>) {} });
  return write;
}

describe("ActivityHeatmap copy", () => {
  const show = () =>
    render(<ActivityHeatmap records={[]} start={now - 5 * DAY} end={now} selected={null} onSelect={() => {}} />);
  const button = () => screen.getByRole("button", { name: "Copier la heatmap en PNG dans le presse-papier" });

  it("copies the whole tile once, announces it, and returns to idle", async () => {
    vi.useFakeTimers();
    let finish!: (c: unknown) => void;
    const canvas = { toBlob: (cb: (b: Blob | null) => void) => cb(new Blob(["png"], { type: "image/png" })) };
    toCanvas.mockImplementation(() => new Promise((r) => (finish = r)));
    const write = stubClipboard();
    show();
    fireEvent.click(button());
    fireEvent.click(button());
    expect(button().textContent).toBe("COPIE…");
    expect(toCanvas).toHaveBeenCalledTimes(1);
    expect(write).toHaveBeenCalledTimes(1);
    const [node, options] = toCanvas.mock.calls[0];
    expect((node as HTMLElement).hasAttribute("data-capturing")).toBe(true);
    expect(options).toMatchObject({ backgroundColor: "#08090c", pixelRatio: 2 });
    await act(async () => finish(canvas));
    // Written within the click, before the image was drawn.
    expect(write).toHaveBeenCalledTimes(1);
    const item = (write.mock.calls[0] as unknown as [{ items: Record<string, Promise<Blob>> }[]])[0][0];
    expect(Object.keys(item.items)).toEqual(["image/png"]);
    expect((await item.items["image/png"]).type).toBe("image/png");
    expect(screen.getByText("Heatmap copiée dans le presse-papier")).toBeTruthy();
    expect(button().textContent).toBe("✓ COPIÉ");
    await act(() => vi.advanceTimersByTimeAsync(1800));
    expect(button().textContent).toBe(" COPIER PNG");
    expect(button().querySelector("svg[data-icon=clipboard]")).toBeTruthy();
    vi.useRealTimers();
  });

  it("ends in the error state when no image comes", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    toCanvas.mockResolvedValue({ toBlob: (cb: (b: Blob | null) => void) => cb(null) });
    stubClipboard();
    show();
    await act(async () => fireEvent.click(button()));
    expect(button().textContent).toBe("✕ ERREUR");
    expect(screen.getByText("Échec de la copie de la heatmap")).toBeTruthy();
    expect(console.error).toHaveBeenCalledWith("clipboard copy failed", new Error("blob null"));
  });
});

describe("ChampionFilterMenu", () => {
  it("orders by games, shows 0 % for a row without games, and closes on a choice", () => {
    const maps = championMaps([...ROWS, { championId: 2, championName: "Olaf", games: 4, wins: 1 } as ChampionStat]);
    const onChange = vi.fn();
    render(
      <QueryClientProvider client={createQueryClient()}>
        <ChampionFilterMenu value="Annie" onChange={onChange} names={maps.names} stats={maps.statsByName} />
      </QueryClientProvider>,
    );
    const button = screen.getByRole("button", { name: "Filtrer par champion : Annie" });
    expect(button.textContent).toContain("0G · 0%");
    fireEvent.click(button);
    const options = screen.getAllByRole("option");
    expect(options.map((o) => o.textContent)).toEqual(["Tous champions (3)", "Ahri4G · 75%", "Olaf4G · 25%", "Annie0G · 0%"]);
    expect(options[3].getAttribute("aria-selected")).toBe("true");
    fireEvent.click(options[0]);
    expect(onChange).toHaveBeenCalledWith("ALL");
    expect(screen.queryByRole("listbox")).toBeNull();
  });
});
