// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createQueryClient } from "../../cache/queryClient";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { entry } from "./fixtures.test-util";
import { MatchList } from "./MatchList";

const HOUR = 3_600_000;
const START = Date.UTC(2025, 5, 3, 22);

// `count` games one hour apart, newest first, from `from` on.
const games = (from: number, count: number) =>
  Array.from({ length: count }, (_, i) =>
    entry({ matchId: `EUW1_${from + i}`, gameCreation: START - (from + i) * HOUR, win: (from + i) % 2 === 0 }),
  );

let shell: FakeShell;

beforeEach(() => {
  // Static data is not looked at here.
  vi.stubGlobal("fetch", () => Promise.reject(new Error("offline")));
  shell = installFakeShell({ list_local_replays: () => [] });
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function Where() {
  const l = useLocation();
  return <output data-testid="where">{l.pathname}</output>;
}

function show(props: Partial<Parameters<typeof MatchList>[0]> = {}) {
  const client = createQueryClient();
  return render(
    <QueryClientProvider client={client}>
      <MemoryRouter>
        <MatchList puuid="pu/1" seasonCode="S1" filterDay={null} {...props} />
        <Where />
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

const historyCalls = () => shell.calls.filter((c) => c.cmd === "get_match_history").map((c) => c.args);

describe("MatchList", () => {
  it("pages 50 at a time before the last game, and stops after a short page", async () => {
    shell.on("get_match_history", (a) => (a.beforeMs === null ? games(0, 50) : games(50, 49)));
    show();
    const more = await screen.findByRole("button", { name: "Charger 50 parties supplémentaires" });
    expect(more.textContent).toBe("▼ CHARGER PLUS 50");
    expect(document.querySelectorAll("article")).toHaveLength(50);
    fireEvent.click(more);
    // A selector, not a text matcher: that one reads the text of every element
    // of a hundred rows on each retry, seconds under load.
    await waitFor(() => expect(document.querySelector('article[data-match-id="EUW1_98"]')).not.toBeNull());
    expect(document.querySelectorAll("article")).toHaveLength(99);
    expect(screen.queryByRole("button", { name: /supplémentaires/ })).toBeNull();
    expect(historyCalls()).toEqual([
      { puuid: "pu/1", seasonCode: "S1", limit: 50, beforeMs: null, fromMs: null, toMs: null, queueId: 420, position: null, championId: null },
      { puuid: "pu/1", seasonCode: "S1", limit: 50, beforeMs: START - 49 * HOUR, fromMs: null, toMs: null, queueId: 420, position: null, championId: null },
    ]);
  });

  it("groups the rows by UTC day under day headers, rows without their relative time", async () => {
    shell.on("get_match_history", () => games(0, 30));
    show();
    await screen.findAllByRole("article");
    const days = [...document.querySelectorAll("section[data-day]")];
    // 22:00 on 3 June back to 17:00 on 2 June: 23 games, then 7.
    expect(days.map((d) => [d.getAttribute("data-day"), d.querySelectorAll("article").length])).toEqual([
      ["2025-06-03", 23],
      ["2025-06-02", 7],
    ]);
    expect(within(days[0] as HTMLElement).getByRole("heading").textContent).toBe("MARDI 03 JUIN 2025");
    expect(days[1].textContent).toContain("· 7 parties · 3V 4D · 43%");
    expect(days[0].querySelector("article .qv-mr-top")!.textContent).toBe("Solo/Duo · 30:00 · P15.10");
  });

  it("one day: asks 500 games between that day's midnights, no load button", async () => {
    shell.on("get_match_history", () => games(0, 1));
    const clear = vi.fn();
    show({ filterDay: "2025-06-02", onClearFilter: clear });
    await screen.findByRole("article");
    expect(screen.getByText(/^FILTRE · /).textContent).toBe("FILTRE · lundi 02 juin 2025 — 1 parties");
    fireEvent.click(screen.getByRole("button", { name: "Annuler le filtre de date" }));
    expect(clear).toHaveBeenCalledOnce();
    expect(historyCalls()).toEqual([
      { puuid: "pu/1", seasonCode: "S1", limit: 500, beforeMs: null, fromMs: Date.UTC(2025, 5, 2), toMs: Date.UTC(2025, 5, 3), queueId: 420, position: null, championId: null },
    ]);
    expect(screen.queryByRole("button", { name: /supplémentaires/ })).toBeNull();
  });

  it.each([
    [null, "AUCUNE PARTIE POUR LE MOMENT."],
    ["2025-06-02", "AUCUNE PARTIE POUR CE JOUR."],
  ])("empty list, filter %s", async (filterDay, text) => {
    shell.on("get_match_history", () => []);
    show({ filterDay });
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it("a click on a row's lines opens the match, one on its own controls does not", async () => {
    shell.on("get_match_history", () => games(0, 1));
    show({ renderRowActions: () => <button type="button">action</button> });
    const row = (await screen.findAllByRole("article"))[0];
    const where = () => screen.getByTestId("where").textContent;
    fireEvent.click(within(row).getByRole("button", { name: "action" }));
    expect(where()).toBe("/");
    fireEvent.click(row.querySelector(".qv-mr-kda-line")!, { ctrlKey: true });
    expect(where()).toBe("/");
    fireEvent.click(row.querySelector(".qv-mr-kda-line")!);
    expect(where()).toBe("/m/EUW1_0");
  });

  it("a failure shows the command's text as it came, as text", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    try {
      shell.on("get_match_history", () => {
        throw "API returned 503: <b>down</b>";
      });
      show();
      await act(() => vi.advanceTimersByTimeAsync(1500)); // the one retry
      expect(screen.getByText("ERREUR DE CHARGEMENT.")).toBeTruthy();
      expect(screen.getByText("API returned 503: <b>down</b>")).toBeTruthy();
      expect(document.querySelector("b")).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});
