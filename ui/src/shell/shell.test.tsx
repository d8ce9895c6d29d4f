// @vitest-environment jsdom
import { notifyManager, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CurrentSummonerInfo } from "../api/types";
import { queryClient } from "../cache/queryClient";
import { useRecentDownloadsStore } from "../cache/recentDownloads";
import { resetRecordingFlagForTests } from "../cache/studio";
import { installFakeShell, type FakeShell } from "../test/fakeShell";
import { AppShell } from "./AppShell";
import { appRoutes, ROUTES } from "./routes";
import { newReplaysTitle } from "./sidebarModel";
import { UpdateBanner } from "./UpdateBanner";
import { INITIAL_UPDATE, type UpdatePhase } from "./update";
import { resetAutoUpdateForTests } from "./useAutoUpdate";

notifyManager.setScheduler(queueMicrotask);

const NOVA: CurrentSummonerInfo = {
  puuid: "p-1", gameName: "Nova Lumière", tagLine: "euw", summonerLevel: 30, profileIconId: 1,
};
const IDLE = { running: false, matchId: null, startedAt: null, durationS: 0, sizeBytes: 0, encoder: null };

let shell: FakeShell;
let maximized = false;

beforeEach(() => {
  vi.useFakeTimers();
  maximized = false;
  shell = installFakeShell({
    get_current_summoner: () => null,
    load_cached_summoner: () => null,
    save_cached_summoner: () => null,
    list_local_replays: () => [],
    studio_get_recording_state: () => IDLE,
    "plugin:event|listen": (args) => args.handler,
    "plugin:event|unlisten": () => null,
    "plugin:updater|check": () => null,
    "plugin:window|is_maximized": () => maximized,
    "plugin:window|minimize": () => null,
    "plugin:window|toggle_maximize": () => null,
    "plugin:window|close": () => null,
    "plugin:window|start_dragging": () => null,
    "plugin:window|internal_toggle_maximize": () => null,
  });
  resetAutoUpdateForTests();
  resetRecordingFlagForTests();
  useRecentDownloadsStore.setState({ recentIds: new Set() });
  window.__QUORVANE__ = { label: "main", version: "1.0.2" };
});

afterEach(() => {
  cleanup();
  queryClient.clear();
  vi.useRealTimers();
});

const flush = async () => {
  for (let i = 0; i < 5; i++) await act(() => vi.advanceTimersByTimeAsync(0));
};

function Where() {
  const location = useLocation();
  return <div data-testid="path">{location.pathname}</div>;
}

async function renderApp(path = "/") {
  const view = render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>{appRoutes()}</Routes>
        <Where />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  await flush();
  return view;
}

const path = () => screen.getByTestId("path").textContent;
const searchBox = () => screen.getByPlaceholderText("Nom#TAG") as HTMLInputElement;
const sidebar = () => within(screen.getByRole("navigation", { name: "Navigation principale" }));

describe("routes", () => {
  const sample = (p: string) =>
    p.replace(":gameName", "Foo%20Bar").replace(":tagLine", "EUW1").replace(/:[A-Za-z]+/g, "x");

  it("every route renders its screen inside the shell", async () => {
    const seen = new Set<string>();
    for (const route of ROUTES) {
      await renderApp(sample(route.path));
      expect(screen.getByRole("banner")).toBeTruthy();
      expect(screen.queryByText("page introuvable")).toBeNull();
      if (route.path === "/me") {
        // Not a screen of its own: without a known account it leads to the setup.
        await flush();
        expect(path()).toBe("/setup");
      } else {
        const screenName = document.querySelector("[data-screen]")?.getAttribute("data-screen") ?? "OverlayInfoPage";
        seen.add(screenName);
      }
      cleanup();
    }
    expect(seen.size).toBe(16);
  });

  it("hands the screens their parameters percent-decoded", async () => {
    shell.on("get_profile_by_riot_id", () => ({ puuid: "root", gameName: "Zéphyr Bleu", tagLine: "EUW" }));
    shell.on("get_coplayers", () => []);
    shell.on("get_coplayer_matches", () => []);
    shell.on("get_seasons", () => []);
    await renderApp("/p/Z%C3%A9phyr%20Bleu/EUW/coplayers/a%2Fb");
    await flush();
    expect(shell.calls.find((c) => c.cmd === "get_profile_by_riot_id")?.args.riotId).toBe("Zéphyr Bleu#EUW");
    expect(shell.calls.find((c) => c.cmd === "get_coplayer_matches")?.args.otherPuuid).toBe("a/b");
  });

  it("renders the home route for the page's own address", async () => {
    await renderApp("/index.html");
    expect(path()).toBe("/");
    expect(document.querySelector("[data-screen=HomePage]")).toBeTruthy();
  });

  it("shows 'page introuvable' inside the shell for an unknown path", async () => {
    await renderApp("/nowhere/at/all");
    expect(screen.getByText("page introuvable")).toBeTruthy();
    expect(screen.getByRole("link", { name: "Retour à l'accueil" }).getAttribute("href")).toBe("/");
    expect(sidebar().getByText("Accueil")).toBeTruthy();
  });

  it("a screen that fails shows the error panel, and another path clears it", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const Boom = () => {
      throw new Error("rendu impossible");
    };
    render(
      <QueryClientProvider client={queryClient}>
        <MemoryRouter initialEntries={["/boom"]}>
          <Routes>
            <Route element={<AppShell />}>
              <Route path="boom" element={<Boom />} />
              <Route path="champions" element={<p>les champions</p>} />
            </Route>
          </Routes>
        </MemoryRouter>
      </QueryClientProvider>,
    );
    await flush();
    expect(screen.getByRole("alert").textContent).toContain("rendu impossible");
    fireEvent.click(sidebar().getByText("Champions"));
    await flush();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("les champions")).toBeTruthy();
  });
});

describe("search", () => {
  it("goes to the profile of the trimmed name with the tag in upper case, and empties the box", async () => {
    await renderApp("/champions");
    fireEvent.change(searchBox(), { target: { value: "  Foo Bar # euw1 " } });
    expect(searchBox().dataset.state).toBe("valid");
    fireEvent.submit(screen.getByRole("search", { name: "Rechercher un joueur par Riot ID" }));
    await flush();
    expect(path()).toBe("/p/Foo%20Bar/EUW1");
    expect(searchBox().value).toBe("");
    expect(screen.queryByRole("button", { name: "Lancer la recherche" })).toBeNull();
  });

  it.each(["Foo", "Foo#EU", `${"a".repeat(17)}#EUW`, "a  b#EUW", "Foo#ab-c"])(
    "%j keeps the button disabled and Enter does nothing",
    async (text) => {
      await renderApp("/champions");
      fireEvent.change(searchBox(), { target: { value: text } });
      expect(searchBox().dataset.state).toBe("invalid");
      expect((screen.getByRole("button", { name: "Lancer la recherche" }) as HTMLButtonElement).disabled).toBe(true);
      fireEvent.submit(screen.getByRole("search"));
      await flush();
      expect(path()).toBe("/champions");
      expect(searchBox().value).toBe(text);
    },
  );
});

describe("sidebar", () => {
  it("without an identity: the hint and a 'Mon profil' that is not a link", async () => {
    await renderApp();
    expect(sidebar().getByText(/^Aucun compte détecté\. Lance ton client LoL/)).toBeTruthy();
    const mine = sidebar().getByText("Mon profil");
    expect(mine.closest("a")).toBeNull();
    expect(mine.getAttribute("aria-disabled")).toBe("true");
    expect(mine.getAttribute("title")).toBe("Aucun compte détecté");
    expect(document.querySelector(".qv-live-square")).toBeNull();
  });

  it.each([
    ["the cached summoner", false],
    ["the live summoner", true],
  ])("with %s: name, #TAG, the square and the profile link", async (_, live) => {
    shell.on("load_cached_summoner", () => NOVA);
    if (live) shell.on("get_current_summoner", () => NOVA);
    await renderApp();
    expect(sidebar().getByTitle("Nova Lumière#EUW").textContent).toBe("Nova Lumière#EUW");
    expect(sidebar().getByText("#EUW")).toBeTruthy();
    expect(sidebar().getByRole("link", { name: "Mon profil" }).getAttribute("href")).toBe("/p/Nova%20Lumi%C3%A8re/EUW");
    expect(document.querySelector(".qv-live-square")?.getAttribute("data-live")).toBe(String(live));
    expect(sidebar().queryByText(/Aucun compte détecté/)).toBeNull();
  });

  it("marks only the matching entry active", async () => {
    await renderApp("/champions/Ahri");
    expect(sidebar().getByRole("link", { name: "Champions" }).className).toContain("is-active");
    expect(sidebar().getByRole("link", { name: "Accueil" }).className).not.toContain("is-active");
  });

  it("badges: replay count, new-replay dot, REC while recording, the version", async () => {
    shell.on("list_local_replays", () => [1, 2, 3].map((gameId) => ({ gameId, path: `/r/${gameId}.rofl`, sizeBytes: 1, modifiedAt: 0 })));
    shell.on("studio_get_recording_state", () => ({ ...IDLE, running: true, matchId: "EUW1_1" }));
    useRecentDownloadsStore.setState({ recentIds: new Set([7]) });
    await renderApp();
    const replays = sidebar().getByRole("link", { name: /Replays/ });
    expect(within(replays).getByLabelText("3 replays").textContent).toBe("3");
    expect(within(replays).getByTitle("1 nouveau replay téléchargé")).toBeTruthy();
    const captures = sidebar().getByRole("link", { name: /Captures/ });
    expect(within(captures).getByText("REC")).toBeTruthy();
    expect(within(captures).getByTitle("Enregistrement en cours")).toBeTruthy();
    expect(sidebar().getByText("v1.0.2")).toBeTruthy();
  });

  it("no badges while there is nothing to count", async () => {
    await renderApp();
    expect(sidebar().queryByText("REC")).toBeNull();
    expect(document.querySelector(".qv-count-badge, .qv-new-dot")).toBeNull();
  });

  it.each([
    [1, "1 nouveau replay téléchargé"],
    [2, "2 nouveaux replays téléchargés"],
    [3, "3 nouveaux replays téléchargés"],
  ])("new-replay title for %d", (count, title) => {
    expect(newReplaysTitle(count)).toBe(title);
  });
});

describe("title bar", () => {
  it("window buttons call the window facility; the maximised state follows resizes", async () => {
    await renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Réduire" }));
    fireEvent.click(screen.getByRole("button", { name: "Agrandir" }));
    fireEvent.click(screen.getByRole("button", { name: "Fermer" }));
    await flush();
    expect(shell.calls.map((c) => c.cmd).filter((c) => /minimize|toggle_maximize|close/.test(c))).toEqual([
      "plugin:window|minimize",
      "plugin:window|toggle_maximize",
      "plugin:window|close",
    ]);
    maximized = true;
    act(() => window.__QUORVANE_EVENT__?.("quorvane://resize", JSON.stringify({ width: 1920, height: 1080 })));
    await flush();
    const restore = screen.getByRole("button", { name: "Restaurer" });
    expect(restore.getAttribute("title")).toBe("Restaurer");
    expect(restore.querySelector("[data-icon=restore]")).toBeTruthy();
  });

  it("a press and a move on the bar's background drags, a double press toggles, the link and box do neither", async () => {
    await renderApp();
    const bar = screen.getByRole("banner");
    const middle = bar.querySelector(".qv-titlebar-middle")!;
    const dragging = () => shell.calls.map((c) => c.cmd).filter((c) => /dragging|internal/.test(c));
    // A click without a move is no drag.
    fireEvent.mouseDown(bar, { button: 0, detail: 1 });
    fireEvent.mouseUp(bar, { button: 0 });
    fireEvent.mouseMove(bar, { buttons: 0 });
    // A press elsewhere, then a move, is no drag either.
    for (const other of [screen.getByRole("link", { name: "Quorvane — retour à l'accueil" }), searchBox()]) {
      fireEvent.mouseDown(other, { button: 0, detail: 1 });
      fireEvent.mouseMove(bar, { buttons: 1 });
    }
    fireEvent.mouseDown(bar, { button: 2, detail: 1 });
    fireEvent.mouseMove(bar, { buttons: 2 });
    await flush();
    expect(dragging()).toEqual([]);
    // Press and move: one drag however far it goes.
    fireEvent.mouseDown(middle, { button: 0, detail: 1 });
    fireEvent.mouseMove(middle, { buttons: 1 });
    fireEvent.mouseMove(middle, { buttons: 1 });
    fireEvent.mouseDown(middle, { button: 0, detail: 2 });
    await flush();
    expect(dragging()).toEqual(["plugin:window|start_dragging", "plugin:window|internal_toggle_maximize"]);
  });
});

describe("update", () => {
  it("no update: no banner, nothing downloaded", async () => {
    await renderApp();
    expect(screen.queryByRole("status")).toBeNull();
    expect(shell.count("plugin:updater|check")).toBe(1);
    expect(shell.count("plugin:updater|download_and_install")).toBe(0);
  });

  it("a failed check shows nothing", async () => {
    shell.on("plugin:updater|check", () => {
      throw "update feed answered 404";
    });
    await renderApp();
    expect(screen.queryByRole("status")).toBeNull();
  });

  it.each<[UpdatePhase, string | null]>([
    ["downloading", "40%"],
    ["installing", "Installation Windows…"],
    ["ready", "Redémarrage…"],
    ["checking", null],
    ["idle", null],
    ["error", null],
  ])("banner while %s", (phase, end) => {
    render(<UpdateBanner update={{ ...INITIAL_UPDATE, phase, version: "1.0.3", downloaded: 40, contentLength: 100 }} />);
    const banner = screen.queryByRole("status", { name: "Mise à jour automatique en cours" });
    if (end === null) {
      expect(banner).toBeNull();
      return;
    }
    expect(banner!.textContent).toContain("MISE À JOUR EN COURS");
    expect(banner!.textContent).toContain("Installation automatique de la version V1.0.3…");
    expect(within(banner!).getByText(end)).toBeTruthy();
    const bar = within(banner!).queryByRole("progressbar", { name: "Progression du téléchargement" });
    expect(bar?.getAttribute("aria-valuenow") ?? null).toBe(phase === "downloading" ? "40" : null);
  });
});
