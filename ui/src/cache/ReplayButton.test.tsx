// @vitest-environment jsdom
import { notifyManager, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ReplayStatus } from "../api/types";
import { installFakeShell, type FakeShell } from "../test/fakeShell";
import { queryClient } from "./queryClient";
import { ReplayButton } from "./ReplayButton";
import { replayLook } from "./replayLook";

notifyManager.setScheduler(queueMicrotask);
const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));
let shell: FakeShell;

beforeEach(() => {
  shell = installFakeShell({
    get_replay_config: () => ({ gameVersion: "14.23.632.1234", isReplaysEnabled: true, isPlayingGame: false, isPlayingReplay: false, minutesUntilLost: 0 }),
    list_local_replays: () => [],
    get_replay_metadata: (): ReplayStatus => ({ gameId: 7, uiState: "downloaded", downloadProgress: 100 }),
    download_replay: () => null,
    watch_replay: () => null,
    save_replay_perspective: () => null,
  });
});

afterEach(() => {
  cleanup();
  queryClient.clear();
  vi.restoreAllMocks();
});

let rowClick = vi.fn();
const renderButton = (props: Partial<Parameters<typeof ReplayButton>[0]> = {}) =>
  render(
    <QueryClientProvider client={queryClient}>
      <a href="#/row" data-testid="row" onClick={rowClick}>
        <ReplayButton matchId="EUW1_7" gameVersion="14.23.1" perspectiveRiotId={null} variant="full" {...props} />
      </a>
    </QueryClientProvider>,
  );

describe("replayLook", () => {
  const config = { gameVersion: "14.23.632.1234", isReplaysEnabled: true, isPlayingGame: false, isPlayingReplay: false, minutesUntilLost: 0 };
  const base = { configLoading: false, config, gameVersion: "14.23.1", info: null, pending: false, onDisk: false };
  const status = (uiState: ReplayStatus["uiState"], downloadProgress = 0) => ({ gameId: 7, uiState, downloadProgress });
  it.each([
    ["loading", { configLoading: true }, "loading", true, "Chargement…", "Vérification du patch courant LCU"],
    ["no config", { config: null }, "clientClosed", true, "Expiré", "Client LoL non détecté — lance League pour activer le téléchargement"],
    ["older patch", { gameVersion: "14.22.5" }, "expired", true, "Expiré", "Replay expiré côté Riot (patch antérieur)"],
    ["unavailable", { info: status("unavailable") }, "expired", true, "Expiré", "Replay expiré côté Riot (patch antérieur)"],
    ["no version", { gameVersion: null }, "download", false, "Télécharger", "Télécharger le replay depuis Riot"],
    ["on disk", { onDisk: true }, "downloaded", false, "Visionner", "Lancer le replay en spectateur dans le client LoL"],
    ["pending", { pending: true }, "downloading", true, "Téléchargement…", "Téléchargement du replay en cours (0 %)"],
    ["progress", { info: status("downloading", 37) }, "downloading", true, "37 %", "Téléchargement du replay en cours (37 %)"],
    ["metadata wins over disk", { info: status("available"), onDisk: true }, "download", false, "Télécharger", "Télécharger le replay depuis Riot"],
  ])("%s", (_case, over, kind, disabled, short, title) => {
    const look = replayLook({ ...base, ...over });
    expect([look.kind, look.disabled, look.short, look.title]).toEqual([kind, disabled, short, title]);
  });
});

describe("ReplayButton", () => {
  it.each([["EUW1_0"], ["EUW1_"], ["7"], ["EUW1_0x10"]])("is not shown for %j", (matchId) => {
    renderButton({ matchId });
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("starts loading, then downloads with the perspective remembered, the row untouched", async () => {
    shell.on("get_replay_metadata", () => ({ gameId: 7, uiState: "available", downloadProgress: 0 }));
    rowClick = vi.fn();
    renderButton({ perspectiveRiotId: { gameName: "Me", tagLine: "EUW" } });
    expect(screen.getByRole("button").getAttribute("data-look")).toBe("loading");
    await flush();
    const button = screen.getByRole("button", { name: "Télécharger le replay" });
    const prevented = !fireEvent.click(button);
    await flush();
    expect(rowClick).not.toHaveBeenCalled();
    expect(prevented).toBe(true); // the link's default action was prevented
    expect(shell.calls.map((c) => c.cmd)).toEqual(
      expect.arrayContaining(["save_replay_perspective", "download_replay", "get_replay_metadata"]),
    );
    expect(shell.calls.find((c) => c.cmd === "save_replay_perspective")?.args).toEqual({ gameId: 7, gameName: "Me", tagLine: "EUW" });
  });

  it("watches a replay that is on disk", async () => {
    shell.on("list_local_replays", () => [{ gameId: 7, sizeBytes: 1, modifiedAtMs: 1 }]);
    renderButton();
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Visionner le replay" }));
    await flush();
    expect(shell.count("watch_replay")).toBe(1);
    expect(shell.count("download_replay")).toBe(0);
  });

  it("shows the client-closed look when the configuration fails, and the LCU error in its title", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    shell.on("get_replay_config", () => {
      throw "infrastructure failure: client LoL non détecté";
    });
    renderButton();
    await flush();
    const button = screen.getByRole("button", { name: "Replay indisponible : client LoL fermé" });
    expect((button as HTMLButtonElement).disabled).toBe(true);

    cleanup();
    queryClient.clear();
    vi.spyOn(console, "error").mockImplementation(() => {});
    shell.on("get_replay_config", () => ({ gameVersion: "14.23.1" }));
    shell.on("download_replay", () => {
      throw "infrastructure failure: boom";
    });
    renderButton({ variant: "full" });
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Télécharger le replay" }));
    await flush();
    expect(screen.getByRole("button").getAttribute("title")).toBe(
      "Télécharger le replay depuis Riot — erreur LCU : infrastructure failure: boom",
    );
  });
});
