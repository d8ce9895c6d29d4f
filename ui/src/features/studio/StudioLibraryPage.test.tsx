// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import fixtureMatch from "../../../../tests/fixtures/match_detail/v1/matches/EUW1_1.json";
import type { ClipMetadata } from "../../api/types";
import { createQueryClient } from "../../cache/queryClient";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { ClipList, RecordingStatusPanel } from "./StudioLibraryPage";

const clip = (i: number, favorite = false): ClipMetadata => ({
  matchId: `TEST-${i}`,
  gameId: null,
  startedAt: Date.now() - i * 60_000,
  endedAt: Date.now(),
  durationS: 95,
  sizeBytes: 3 * 1_048_576,
  encoder: "x264",
  resolution: "p720",
  fps: "fps30",
  source: "recorded",
  favorite,
  events: [],
});

let shell: FakeShell;
beforeEach(() => {
  shell = installFakeShell({
    get_current_summoner: () => null,
    load_cached_summoner: () => null,
    studio_start_recording: () => {
      throw "invalid argument: a recording is already running";
    },
  });
});
afterEach(cleanup);

function show(node: React.ReactNode) {
  render(
    <QueryClientProvider client={createQueryClient()}>
      <MemoryRouter>{node}</MemoryRouter>
    </QueryClientProvider>,
  );
}

const cards = () => [...document.querySelectorAll<HTMLElement>(".qv-clip-card")].map((c) => c.dataset.matchId);

describe("the clip list", () => {
  it("pages 13 clips by 12 and filters the favourites on one page", () => {
    show(<ClipList clips={Array.from({ length: 13 }, (_, i) => clip(i, i === 4 || i === 12))} loading={false} error={null} />);
    expect(cards()).toHaveLength(12);
    expect(screen.getByText("page 1 / 2")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Page précédente" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Page suivante" }));
    expect(cards()).toEqual(["TEST-12"]);
    expect(screen.getByText("page 2 / 2")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "★ Favoris" }));
    expect(cards()).toEqual(["TEST-4", "TEST-12"]);
    expect(screen.queryByRole("navigation", { name: "Pagination des clips" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Avec moments" }));
    expect(screen.getByText("Aucun clip pour ce filtre")).toBeTruthy();
    expect(document.querySelector(".qv-clip-top")).toBeNull();
  });

  it("writes a card without summary and opens its capture", () => {
    show(<ClipList clips={[clip(1, true)]} loading={false} error={null} />);
    const top = document.querySelector(".qv-clip-top")!.textContent!;
    expect(document.querySelector(".qv-clip-duration")!.textContent).toBe(" 1:35");
    expect(document.querySelector(".qv-clip-duration svg[data-icon=stopwatch]")).toBeTruthy();
    expect(top).toContain("⛁ 3.0 MB");
    expect(top).toContain("Favori");
    expect(screen.getByText("Partie TEST-1 — résumé indisponible (partie personnalisée ou non indexée).")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Favori" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("gives every part of a match the match's summary, found by its game id", async () => {
    shell = installFakeShell({
      get_current_summoner: () => ({ puuid: "p", gameName: "Zéphyr", tagLine: "EUW", summonerLevel: 1, profileIconId: 1 }),
      load_cached_summoner: () => null,
      get_match_detail: ({ matchId }) => {
        if (matchId !== "EUW1_1") throw "not found";
        return fixtureMatch;
      },
    });
    const parts = [
      { ...clip(1), matchId: "EUW1_1", gameId: 1 },
      { ...clip(2), matchId: "EUW1_1-2", gameId: 1 },
      { ...clip(3), matchId: "TEST-3", gameId: null },
    ];
    show(<ClipList clips={parts} loading={false} error={null} />);
    const card = (id: string) => document.querySelector(`.qv-clip-card[data-match-id="${id}"]`)!;
    await waitFor(() => expect(card("EUW1_1-2").querySelector(".qv-mr")).not.toBeNull());
    expect(card("EUW1_1").querySelector(".qv-mr")).not.toBeNull();
    expect(card("EUW1_1-2").textContent).toContain("11 / 3 / 9");
    expect(card("TEST-3").textContent).toContain("Partie TEST-3 — résumé indisponible");
    const asked = shell.calls.filter((c) => c.cmd === "get_match_detail").map((c) => c.args.matchId);
    expect(new Set(asked)).toEqual(new Set(["EUW1_1"]));
  });

  it.each([
    [{ clips: [], loading: false, error: "infrastructure failure: clips" }, "Erreur lecture clips"],
    [{ clips: [], loading: true, error: null }, "Chargement des clips…"],
    [{ clips: [], loading: false, error: null }, "Bibliothèque vide"],
  ])("shows %j as %s", (props, text) => {
    show(<ClipList {...props} />);
    expect(screen.getByText(text)).toBeTruthy();
  });
});

describe("the recording panel", () => {
  it("shows a failed start in its idle view", async () => {
    show(<RecordingStatusPanel status={{ running: false, matchId: null, startedAt: null, durationS: 0, sizeBytes: 0, encoder: null }} />);
    fireEvent.click(screen.getByRole("button", { name: "Test capture" }));
    await screen.findByText("invalid argument: a recording is already running");
    const id = shell.calls.find((c) => c.cmd === "studio_start_recording")!.args.matchId as string;
    expect(id).toMatch(/^MANUAL-\d{13}$/);
    await waitFor(() => expect((screen.getByRole("button", { name: "Test capture" }) as HTMLButtonElement).disabled).toBe(false));
  });

  it("shows the running clock, size, encoder and id", () => {
    show(<RecordingStatusPanel status={{ running: true, matchId: "EUW1_9", startedAt: 1, durationS: 65, sizeBytes: 2048, encoder: "x264" }} />);
    expect(document.querySelector(".qv-rec-line")!.textContent).toBe("01:05 · 2.0 KB · x264 (CPU) · EUW1_9");
    expect(screen.getByRole("button", { name: "Arrêter" })).toBeTruthy();
  });
});
