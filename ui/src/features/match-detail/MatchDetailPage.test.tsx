// @vitest-environment jsdom
import { notifyManager, QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import fixtureMatch from "../../../../tests/fixtures/match_detail/v1/matches/EUW1_1.json";
import fixtureTimeline from "../../../../tests/fixtures/match_detail/v1/matches/EUW1_1/timeline.json";
import type { MatchDetail } from "../../api/types";
import { QUERY_DEFAULTS, createQueryClient } from "../../cache/queryClient";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { MatchDetailPage } from "./MatchDetailPage";

notifyManager.setScheduler(queueMicrotask);
const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));
const settle = async () => {
  for (let i = 0; i < 5; i++) await flush();
};

// A failed request is tried once more after the client's retry delay (1 s in
// the product); on a busy machine the answer may come well after that.
const RETRY_WAIT = { timeout: 5000 };

const P = (i: number) => `puuid-${String(i).padStart(2, "0")}-${"x".repeat(20)}`;
const match = fixtureMatch as unknown as MatchDetail;

let shell: FakeShell;
let client: QueryClient;
let timelineAnswer: () => Response;
let timelineRequests: number;

beforeEach(() => {
  shell = installFakeShell({
    get_match_detail: ({ matchId }) => {
      if (matchId !== "EUW1_1") throw "not found";
      return match;
    },
    get_replay_config: () => null,
    list_local_replays: () => [],
    get_replay_metadata: () => ({ gameId: 1, uiState: "unavailable", downloadProgress: 0 }),
  });
  client = createQueryClient();
  client.setDefaultOptions({ queries: { ...QUERY_DEFAULTS.queries, retryDelay: 1 } });
  timelineRequests = 0;
  timelineAnswer = () => new Response(JSON.stringify(fixtureTimeline), { status: 200 });
  vi.stubGlobal("fetch", async (url: string) => {
    if (String(url).endsWith("/timeline")) {
      timelineRequests++;
      return timelineAnswer();
    }
    return new Response("", { status: 404 });
  });
});

afterEach(() => {
  cleanup();
  client.clear();
  vi.unstubAllGlobals();
});

function Where() {
  const l = useLocation();
  return <output data-testid="where">{l.pathname + l.search}</output>;
}

function open(path: string) {
  return render(
    <QueryClientProvider client={client}>
      <MemoryRouter initialEntries={["/before", path]} initialIndex={1}>
        <Routes>
          <Route path="/m/:matchId" element={<MatchDetailPage />} />
          <Route path="*" element={<p>ailleurs</p>} />
        </Routes>
        <Where />
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

const cardValue = (label: string) => {
  const card = document.querySelector(`[data-label="${label}"]`)!;
  return [card.querySelector(".qv-md-card-value")!.textContent, card.querySelector(".qv-md-card-player")?.textContent ?? "aucun"];
};

describe("MatchDetailPage", () => {
  it("shows the skeleton, then the header, highlights, objectives and team rows", async () => {
    open(`/m/EUW1_1?root=${encodeURIComponent(P(0))}`);
    expect(screen.getByLabelText("Chargement du match").getAttribute("aria-busy")).toBe("true");
    await settle();
    expect(screen.getByText("PATCH 15.10")).toBeTruthy();
    expect(screen.getByText("SOLO/DUO")).toBeTruthy();
    expect(screen.getByTestId("result-row")).toBeTruthy();
    expect(cardValue("MVP")).toEqual(["MVP", "Grêle"]);
    expect(cardValue("Meilleurs DGT")).toEqual(["31.2k", "Zéphyr"]);
    expect(cardValue("Meilleur KDA")).toEqual(["7.5", "Grêle"]);
    expect(cardValue("Plus gros crit")).toEqual(["900", "Grêle"]);
    expect(cardValue("Plus gros multi")).toEqual(["TRIPLE", "Zéphyr"]);
    expect(document.querySelector(`[data-root="true"]`)?.getAttribute("data-puuid")).toBe(P(0));
    const blue = screen.getAllByRole("region", { name: "Équipe bleue — Victoire" })[0];
    const red = screen.getAllByRole("region", { name: "Équipe rouge — Défaite" })[0];
    expect(within(blue).getAllByLabelText("en tête").length).toBe(5); // kills, towers, dragons, inhibitors, heralds
    expect(within(red).queryAllByLabelText("en tête").length).toBe(0); // barons and voids are tied
    expect(within(blue).getByText("ÂME OCÉANS")).toBeTruthy();
    expect(screen.getByText("RHAAST").className).toContain("loss-text");
    const anon = document.querySelector(`[data-puuid="${P(5)}"] .qv-md-anon`)!;
    expect(anon.textContent).toBe(`${P(5).slice(0, 12)}…`);
    expect(anon.closest("a")).toBeNull();
    expect(screen.getByRole("link", { name: "Profil de Zéphyr#EUW" }).getAttribute("href")).toBe("/p/Z%C3%A9phyr/EUW");
  });

  it("replaces the history on tab switches; charts start again at the first statistic", async () => {
    open("/m/EUW1_1");
    await settle();
    fireEvent.click(screen.getByRole("tab", { name: "GRAPHIQUES" }));
    expect(screen.getByTestId("where").textContent).toBe("/m/EUW1_1?tab=graphiques");
    fireEvent.click(screen.getByRole("button", { name: "CS / min" }));
    expect(screen.getByRole("heading", { name: "CS / MIN" })).toBeTruthy();
    expect(screen.getByText("échelle 0 → 11.1")).toBeTruthy(); // Caitlyn: 266 CS in 24 minutes
    const widest = [...document.querySelectorAll<HTMLElement>(".qv-md-bar-row")].find((r) =>
      r.querySelector<HTMLElement>(".qv-md-bar-fill")!.style.width === "100%");
    expect(widest?.dataset.puuid).toBe(P(8));
    fireEvent.click(screen.getByRole("tab", { name: "APERÇU" }));
    expect(screen.getByTestId("where").textContent).toBe("/m/EUW1_1");
    fireEvent.click(screen.getByRole("tab", { name: "GRAPHIQUES" }));
    expect(screen.getByRole("heading", { name: "DÉGÂTS TOTAUX" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Revenir à la page précédente" }));
    expect(screen.getByTestId("where").textContent).toBe("/before");
  });

  it("shows the chosen player's build, skill grid and keyboard, and the first player for an unknown one", async () => {
    open(`/m/EUW1_1?tab=build&player=${encodeURIComponent(P(6))}`);
    await settle();
    expect(screen.getByRole("button", { name: "Sélectionner Roc (Darius)" }).getAttribute("aria-pressed")).toBe("true");
    const groups = [...document.querySelectorAll<HTMLElement>(".qv-md-build-group")].map((g) => g.dataset.first);
    expect(groups).toEqual(["0:10", "10:00"]);
    expect(document.querySelectorAll(".qv-md-build-arrow").length).toBe(1);
    expect(screen.getAllByRole("img", { name: "Item 1001 acheté à 0:10" }).length).toBe(1);
    const first = screen.getByRole("gridcell", { name: "Niveau 1, Q appris (rang 1)" });
    expect(screen.getByRole("gridcell", { name: "Niveau 2, Q non appris" }).tabIndex).toBe(-1);
    first.focus();
    fireEvent.keyDown(first, { key: "ArrowRight" });
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Niveau 2, Q non appris");
    fireEvent.keyDown(document.activeElement!, { key: "End" });
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Niveau 18, Q non appris");
    fireEvent.keyDown(document.activeElement!, { key: "ArrowUp" });
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Niveau 18, Q non appris");
    fireEvent.click(screen.getByRole("button", { name: "Sélectionner Lueur (Lux)" }));
    expect(screen.getByTestId("where").textContent).toBe(`/m/EUW1_1?tab=build&player=${encodeURIComponent(P(7))}`);
    expect(screen.getByText("Runes indisponibles (perks vides dans Match-V5).")).toBeTruthy();
    cleanup();
    open("/m/EUW1_1?tab=build&player=nobody");
    await settle();
    expect(screen.getByRole("button", { name: "Sélectionner Zéphyr (Ahri)" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("an ability image that failed leaves the next player's image alone", async () => {
    open(`/m/EUW1_1?tab=build&player=${encodeURIComponent(P(6))}`);
    await settle();
    const darius = screen.getAllByRole("img", { name: "Darius Q" });
    expect(darius.map((e) => e.tagName)).toEqual(["IMG", "IMG"]);
    for (const img of darius) fireEvent.error(img);
    expect(screen.getAllByRole("img", { name: "Darius Q" }).map((e) => [e.tagName, e.textContent])).toEqual([["SPAN", "Q"], ["SPAN", "Q"]]);
    fireEvent.click(screen.getByRole("button", { name: "Sélectionner Lueur (Lux)" }));
    await settle();
    const lux = screen.getAllByRole("img", { name: "Lux Q" });
    expect(lux.map((e) => [e.tagName, e.getAttribute("loading")])).toEqual([["IMG", "lazy"], ["IMG", "lazy"]]);
  });

  it("a failed timeline: no dragon badge, the failure in the build tab, asked again when the tab is opened again", async () => {
    timelineAnswer = () => new Response("boom", { status: 500 });
    open("/m/EUW1_1");
    // The failure stands once the request and its one retry have failed.
    await waitFor(() => expect(client.getQueryState(["match", "timeline", "EUW1_1"])?.status).toBe("error"), RETRY_WAIT);
    expect(timelineRequests).toBe(2);
    expect(screen.queryByText("ÂME OCÉANS")).toBeNull();
    fireEvent.click(screen.getByRole("tab", { name: "BUILD & RUNES" }));
    expect(screen.getAllByText("Chargement de la timeline…").length).toBe(2);
    expect((await screen.findAllByText("Erreur timeline : Error: API returned 500: boom", {}, RETRY_WAIT)).length).toBe(2);
    expect(timelineRequests).toBe(4);
    timelineAnswer = () => new Response(JSON.stringify(fixtureTimeline), { status: 200 });
    fireEvent.click(screen.getByRole("tab", { name: "TIMELINE" }));
    const kills = fixtureTimeline.events.filter((e) => e.kind === "CHAMPION_KILL").length;
    expect(await screen.findByText(`${kills} événements`, {}, RETRY_WAIT)).toBeTruthy();
    expect(timelineRequests).toBe(5);
  });

  it("an unknown match reads as not found", async () => {
    open("/m/EUW1_404");
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("MATCH INTROUVABLE.Match introuvable. Il n'a peut-être jamais été indexé.");
    expect(shell.count("get_match_detail")).toBeGreaterThan(0);
  });
});

describe("timeline tab", () => {
  it("filters, hovers in step between list and map, and keeps alike events apart as rows", async () => {
    open("/m/EUW1_1?tab=timeline");
    await settle();
    const kills = fixtureTimeline.events.filter((e) => e.kind === "CHAMPION_KILL");
    expect(screen.getByText(`${kills.length} événements`)).toBeTruthy();
    // The duplicated kill: two rows, one identity.
    const twins = document.querySelectorAll(`.qv-md-event[data-event-key^="CHAMPION_KILL|1300000|"]`);
    expect(twins.length).toBe(2);
    fireEvent.pointerEnter(twins[0]);
    expect([...twins].every((r) => r.classList.contains("is-hovered"))).toBe(true);
    const markers = document.querySelectorAll(`.qv-md-marker[data-hovered="true"]`);
    expect(markers.length).toBe(2);
    expect(markers[0].querySelector("circle")!.getAttribute("stroke")).toBe("var(--amber)");
    fireEvent.pointerLeave(twins[0]);
    expect(document.querySelectorAll(`.qv-md-marker[data-hovered="true"]`).length).toBe(0);
    // The kill without a position is listed but not drawn; the unknown killer reads "?".
    expect(document.querySelectorAll(".qv-md-marker").length).toBe(kills.length - 1);
    expect(document.querySelector(`.qv-md-event[data-event-key^="CHAMPION_KILL|480000|"]`)!.textContent).toContain("?→");
    // Filter on Givre (assists only in two kills, one kill of its own, one death).
    fireEvent.click(screen.getByRole("button", { name: "Givre" }));
    expect(screen.getByText("4 événements")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "× reset" }));
    fireEvent.click(screen.getByRole("button", { name: "Objectifs" }));
    expect(screen.getByText("VOIDGRUB")).toBeTruthy();
  });

  it("graphs: final gap, time labels, player visibility; pointer moves leave the chart drawing alone", async () => {
    open("/m/EUW1_1?tab=timeline");
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Graphiques" }));
    expect(screen.getByText("ÉCART FINAL")).toBeTruthy();
    expect(document.querySelector(".qv-md-gap-value")!.textContent).toBe("+4.6k pour Équipe bleue");
    expect([...document.querySelectorAll(".qv-md-time-label")].map((t) => t.textContent)).toEqual(["0'", "5'", "10'", "15'", "20'"]);
    const svg = screen.getByRole("img", { name: "Gold cumulé" });
    svg.getBoundingClientRect = () => ({ left: 0, width: 1100, top: 0, height: 360, right: 1100, bottom: 360, x: 0, y: 0, toJSON: () => ({}) });
    const line = document.querySelector(".qv-md-line-blue")!;
    fireEvent.pointerMove(svg, { clientX: 572 });
    expect(document.querySelector(".qv-md-graph-tip")!.textContent).toContain("12:00");
    expect(document.querySelector(".qv-md-line-blue")).toBe(line);
    fireEvent.pointerMove(svg, { clientX: 30 });
    expect(document.querySelector(".qv-md-graph-tip")).toBeNull();
    expect(svg.innerHTML).not.toContain("NaN");
    fireEvent.click(screen.getByRole("button", { name: "Par joueur" }));
    expect(document.querySelectorAll(".qv-md-player-line").length).toBe(10);
    fireEvent.click(screen.getByRole("button", { name: "aucun" }));
    expect(screen.getByText("AFFICHAGE — 0/10 JOUEURS")).toBeTruthy();
    expect(document.querySelectorAll(".qv-md-player-line").length).toBe(0);
    expect((screen.getByRole("button", { name: "aucun" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it.each([
    ["no frames", []],
    ["one frame at 0", [{ timestampMs: 0, participants: fixtureTimeline.frames[1].participants }]],
  ])("%s: no usable scale, no NaN", async (_, frames) => {
    timelineAnswer = () => new Response(JSON.stringify({ ...fixtureTimeline, frames }), { status: 200 });
    open("/m/EUW1_1?tab=timeline");
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Graphiques" }));
    expect(screen.getByText("Pas de frames disponibles.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Par joueur" }));
    expect(screen.getByText("Pas de frames disponibles.")).toBeTruthy();
    expect(document.body.innerHTML).not.toContain("NaN");
    expect(screen.getByText("ANNOTATIONS")).toBeTruthy();
  });
});
