// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createQueryClient } from "../../cache/queryClient";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { ReplayLibraryPage } from "./ReplayLibraryPage";

const NOW = Date.now();
let shell: FakeShell;
let replays: () => unknown;

beforeEach(() => {
  replays = () => [
    { gameId: 1, sizeBytes: 2 * 1_048_576, modifiedAtMs: NOW - 3_600_000 },
    { gameId: 2, sizeBytes: 1_048_576, modifiedAtMs: NOW - 10 * 86_400_000 },
    { gameId: 3, sizeBytes: 512, modifiedAtMs: NOW },
  ];
  shell = installFakeShell({
    list_local_replays: () => replays(),
    get_replay_perspectives: () => [{ gameId: 2, gameName: "autre", tagLine: "kr" }],
    get_current_summoner: () => ({ puuid: "p", gameName: "Moi", tagLine: "EUW", summonerLevel: 1, profileIconId: 1 }),
    load_cached_summoner: () => null,
    get_match_detail: () => {
      throw "not found";
    },
    get_replay_config: () => null,
    delete_replay: ({ gameId }) => {
      if (gameId === 3) throw "infrastructure failure: permission denied";
      return null;
    },
  });
});
afterEach(cleanup);

function show() {
  const client = createQueryClient();
  render(
    <QueryClientProvider client={client}>
      <MemoryRouter>
        <ReplayLibraryPage />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return client;
}

describe("the replay library", () => {
  it("groups the files, the account's first, with the footer total", async () => {
    show();
    await waitFor(() => expect(document.querySelectorAll(".qv-replay-group")).toHaveLength(2));
    const heads = [...document.querySelectorAll(".qv-replay-group-head")].map((h) => h.textContent);
    expect(heads).toEqual(["▸MOI · MOI#EUW2 replays", "▸AUTRE#KR1 replay"]);
    expect(document.querySelector(".qv-replay-footer")?.textContent).toBe("3 replays · 3.0 MB total");
    expect(screen.getByText(/Partie #1 — match non indexé/)).toBeTruthy();
    const controlled = () =>
      [...document.querySelectorAll(".qv-replay-group-head")].map((h) => {
        const id = h.getAttribute("aria-controls");
        return id === null ? null : document.getElementById(id)?.className;
      });
    expect(controlled()).toEqual(["qv-replay-cards", "qv-replay-cards"]);
    fireEvent.click(screen.getByRole("button", { name: "Tout réduire" }));
    expect(document.querySelectorAll(".qv-replay-card")).toHaveLength(0);
    expect(controlled()).toEqual([null, null]);
    expect(screen.getByRole("button", { name: "Tout déplier" })).toBeTruthy();
  });

  it("shows a failed deletion on its card and closes the message", async () => {
    show();
    const card = await waitFor(() => {
      const found = document.querySelector<HTMLElement>('[data-game-id="3"]');
      if (!found) throw new Error("no card yet");
      return found;
    });
    fireEvent.click(within(card).getByRole("button", { name: "Supprimer ce replay du disque" }));
    fireEvent.click(screen.getByRole("button", { name: "Supprimer" }));
    const alert = await within(card).findByRole("alert");
    expect(alert.textContent).toContain("Suppression impossible : infrastructure failure: permission denied");
    fireEvent.click(within(card).getByRole("button", { name: "Fermer le message d'erreur" }));
    expect(within(card).queryByRole("alert")).toBeNull();
    expect(shell.count("delete_replay")).toBe(1);
  });

  it.each([
    ["infrastructure failure: lockfile not found", false],
    ["LCU answered 503", false],
    ["invalid argument: the replay folder is not a folder", true],
  ])("a list failure %j shows the box: %s", async (text, box) => {
    const client = show();
    await waitFor(() => expect(document.querySelectorAll(".qv-replay-card")).toHaveLength(3));
    replays = () => {
      throw text;
    };
    await client.refetchQueries({ queryKey: ["replays", "list"] }).catch(() => {});
    await waitFor(() => expect(client.getQueryState(["replays", "list"])?.status).toBe("error"));
    expect(screen.queryByText("Replays indisponibles") !== null).toBe(box);
    expect(document.querySelectorAll(".qv-replay-card")).toHaveLength(3);
  });
});
