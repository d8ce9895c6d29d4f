// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { CoPlayer } from "../../api/types";
import { createQueryClient } from "../../cache/queryClient";
import { installFakeShell } from "../../test/fakeShell";
import { CoplayersPage } from "./CoplayersPage";

// 41 co-players in the service's order (most games first); p7 was met most
// often on the same team, p30 is the only one ever met on the other.
const co = (i: number): CoPlayer => ({
  puuid: `p${i}`,
  gameName: `Joueur${i}`,
  tagLine: "EUW",
  totalGames: 100 - i,
  gamesWith: i === 7 ? 50 : 1,
  winsWith: 0,
  gamesVs: i === 30 ? 2 : 0,
  winsVs: i === 30 ? 1 : 0,
  lastMatchId: "",
  lastPlayedAt: 0,
  lastCrawledAt: null,
});

beforeEach(() => {
  installFakeShell({
    get_seasons: () => [],
    get_profile_by_riot_id: () => ({ puuid: "root", gameName: "Nova", tagLine: "EUW" }),
    get_coplayers: () => Array.from({ length: 41 }, (_, i) => co(i)),
  });
  render(
    <QueryClientProvider client={createQueryClient()}>
      <MemoryRouter initialEntries={["/p/Nova/EUW/coplayers"]}>
        <Routes>
          <Route path="/p/:gameName/:tagLine/coplayers" element={<CoplayersPage />} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
});
afterEach(cleanup);

const pageText = () => document.querySelector('nav[aria-label="Pagination des co-joueurs"] [aria-live]')!;
const rows = () => [...document.querySelectorAll<HTMLElement>("tbody tr")].map((r) => r.dataset.puuid);
const header = (label: string) => screen.getByRole("button", { name: new RegExp(`^Trier par ${label.replace(/[()]/g, "\\$&")}`) });

describe("the co-players table", () => {
  it.each([
    ["a sort change", () => fireEvent.click(header("Avec (V-D)")), "p7"],
    ["a search", () => fireEvent.change(screen.getByRole("searchbox"), { target: { value: "joueur" } }), "p0"],
  ])("goes back to page 1 after %s", async (_, change, first) => {
    await screen.findByText("page 1 / 3");
    expect([pageText().getAttribute("aria-live"), pageText().getAttribute("aria-atomic")]).toEqual(["polite", "true"]);
    fireEvent.click(screen.getByRole("button", { name: "Page suivante" }));
    fireEvent.click(screen.getByRole("button", { name: "Page suivante" }));
    expect(pageText().textContent).toBe("page 3 / 3");
    expect(rows()).toEqual(["p40"]);
    expect((screen.getByRole("button", { name: "Page suivante" }) as HTMLButtonElement).disabled).toBe(true);
    change();
    expect(pageText().textContent).toBe("page 1 / 3");
    expect(rows()).toHaveLength(20);
    expect(rows()[0]).toBe(first);
  });

  it.each([
    ["Enter", "WR contre", "p30", true],
    [" ", "Avec (V-D)", "p7", true],
    ["a", "WR contre", "p0", false],
    ["Tab", "Avec (V-D)", "p0", false],
  ])("sorts from the keyboard: %j on %s", async (key, label, first, selects) => {
    await screen.findByText("page 1 / 3");
    expect(header("Total").getAttribute("aria-label")).toBe("Trier par Total (actif)");
    fireEvent.keyDown(header(label), { key });
    expect(rows()[0]).toBe(first);
    expect(header(label).getAttribute("aria-pressed")).toBe(String(selects));
    expect(header(label).getAttribute("aria-label")).toBe(`Trier par ${label}${selects ? " (actif)" : ""}`);
    expect(header("Total").getAttribute("aria-pressed")).toBe(String(!selects));
  });
});
