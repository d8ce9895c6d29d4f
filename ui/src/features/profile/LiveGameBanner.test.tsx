// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_SETTINGS, setInstallationSettingsForTests } from "../../api/settings";
import type { LiveGame } from "../../api/types";
import { LiveGameBanner } from "./LiveGameBanner";

const GAME: LiveGame = {
  gameStartTime: 0,
  gameLength: 754,
  queueId: 420,
  participants: [
    { puuid: "me-puuid", gameName: "Zéphyr", tagLine: "EUW", teamId: 100, championId: 103, lastCrawledAt: 1 },
    { puuid: "abcdefghijklmnop", gameName: null, tagLine: null, teamId: 200, championId: 64, lastCrawledAt: null },
    { puuid: "x2", gameName: "<b>Neuf</b>", tagLine: "N 1", teamId: 200, championId: 1, lastCrawledAt: null },
  ],
};

let replies: (() => Response)[];
let urls: string[];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  setInstallationSettingsForTests({ ...DEFAULT_SETTINGS, serviceBaseUrl: "http://svc" });
  urls = [];
  replies = [];
  vi.stubGlobal("fetch", async (url: string) => {
    urls.push(url);
    return (replies.shift() ?? (() => new Response("null")))();
  });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  setInstallationSettingsForTests(undefined);
});

const flush = () => act(() => vi.advanceTimersByTimeAsync(0));
const poll = () => act(() => vi.advanceTimersByTimeAsync(60_000));

describe("LiveGameBanner", () => {
  it("shows the game, keeps it through a failed poll, and drops it on 404 or null", async () => {
    replies = [
      () => new Response(JSON.stringify(GAME)),
      () => new Response("boom", { status: 500 }),
      () => new Response("", { status: 404 }),
      () => new Response(JSON.stringify(GAME)),
      () => new Response("null"),
    ];
    render(
      <MemoryRouter>
        <LiveGameBanner puuid="me-puuid" />
      </MemoryRouter>,
    );
    await flush();
    expect(urls[0]).toBe("http://svc/v1/spectator/by-puuid/me-puuid?root=me-puuid");
    expect(screen.getByText("En partie")).toBeTruthy();
    expect(screen.getByTestId("live-elapsed").textContent).toBe("12:34");
    expect(screen.getByText("Solo/Duo").textContent).toBe("Solo/Duo· #103");
    const own = screen.getByRole("link", { name: "Profil de Zéphyr#EUW" }).closest("li")!;
    expect(own.className).toContain("qv-live-own");
    expect(screen.getByText("abcdefghij…")).toBeTruthy();
    // A service name is text, never markup; a nameless player has no mark.
    const odd = screen.getByRole("link", { name: "Profil de <b>Neuf</b>#N 1" });
    expect(odd.getAttribute("href")).toBe("/p/%3Cb%3ENeuf%3C%2Fb%3E/N%201");
    expect(document.querySelector("b")).toBeNull();
    expect(screen.getAllByTitle("Non indexé")).toHaveLength(1);

    await poll();
    expect(screen.getByText("En partie")).toBeTruthy();
    await poll();
    expect(screen.queryByText("En partie")).toBeNull();
    await poll();
    expect(screen.getByText("En partie")).toBeTruthy();
    await poll();
    expect(screen.queryByText("En partie")).toBeNull();
    expect(urls).toHaveLength(5);
  });
});
