// @vitest-environment jsdom
// The focused moment's export over a clip whose video has a source.
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ClipMetadata } from "../../api/types";
import { createQueryClient } from "../../cache/queryClient";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { ClipEditorPage } from "./ClipEditorPage";

const CLIP: ClipMetadata = {
  matchId: "EUW1_42",
  gameId: 42,
  startedAt: 1,
  endedAt: 2,
  durationS: 120,
  sizeBytes: 1,
  encoder: "x264",
  resolution: "p720",
  fps: "fps30",
  source: "recorded",
  favorite: false,
  events: [
    { kind: "death", tag: "death_12", label: "Mort", videoOffsetS: 12, clipFile: "", stolen: false },
    { kind: "dragon", tag: "dragon_80", label: "Dragon", videoOffsetS: 80, clipFile: "", stolen: false },
  ],
};

let shell: FakeShell;
let chosen: string | null;
let exportAnswer: () => unknown;

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
  vi.spyOn(console, "info").mockImplementation(() => {});
  window.__QUORVANE__ = { label: "main", assetBase: "http://127.0.0.1:9/media/" };
  chosen = null;
  exportAnswer = () => null;
  shell = installFakeShell({
    studio_list_clips: () => [CLIP],
    studio_clip_absolute_path: () => "/clips/EUW1_42/full.mp4",
    "plugin:dialog|save": () => chosen,
    studio_export_event: () => exportAnswer(),
  });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete window.__QUORVANE__;
});

// The editor with the dragon focused through its marker.
async function focusDragon() {
  render(
    <QueryClientProvider client={createQueryClient()}>
      <MemoryRouter initialEntries={["/me/studio/EUW1_42"]}>
        <Routes>
          <Route path="/me/studio/:matchId" element={<ClipEditorPage />} />
        </Routes>
      </MemoryRouter>
    </QueryClientProvider>,
  );
  await waitFor(() => expect(document.querySelector("video")).toBeTruthy());
  expect(document.querySelector("video")!.getAttribute("src")).toBe("http://127.0.0.1:9/media/%2Fclips%2FEUW1_42%2Ffull.mp4");
  fireEvent.click(screen.getByRole("button", { name: "Dragon à 1:20" }));
  const label = screen.getByText("Dragon").closest("[aria-live]")!;
  expect([label.getAttribute("aria-live"), label.getAttribute("aria-atomic"), label.textContent]).toEqual(["polite", "true", "Dragon1:20"]);
}

const download = () => screen.getByRole("button", { name: "Télécharger ce moment" });

describe("the focused moment's export", () => {
  it.each([
    ["closing the dialog", null, null, "⤓ Télécharger", null],
    ["a finished export", "/videos/dragon.mp4", null, "✓ Téléchargé", null],
    ["a failed export", "/videos/dragon.mp4", "infrastructure failure: ffmpeg exited with 1", "⤓ Télécharger",
      "Export échoué — infrastructure failure: ffmpeg exited with 1"],
  ])("after %s", async (_, path, failure, button, alert) => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    chosen = path;
    if (failure !== null) exportAnswer = () => { throw failure; };
    await focusDragon();
    fireEvent.click(download());
    await waitFor(() => expect(shell.count("plugin:dialog|save")).toBe(1));
    const dialog = shell.calls.find((c) => c.cmd === "plugin:dialog|save")!.args;
    expect(dialog).toEqual({ options: { defaultPath: "EUW1_42_dragon_80.mp4", filters: [{ name: "Vidéo MP4", extensions: ["mp4"] }] } });
    await waitFor(() => expect(download().textContent).toBe(button));
    await act(() => vi.advanceTimersByTimeAsync(50));
    const exports = shell.calls.filter((c) => c.cmd === "studio_export_event").map((c) => c.args);
    expect(exports).toEqual(path === null ? [] : [{ matchId: "EUW1_42", eventIndex: 1, destination: path }]);
    expect(screen.queryByRole("alert")?.textContent ?? null).toBe(alert);
    expect(logged.mock.calls.map((c) => c[0])).toEqual(failure === null ? [] : ["[studio] export échec"]);
  });

  it("says it is done for 2.5 s", async () => {
    chosen = "/videos/dragon.mp4";
    await focusDragon();
    fireEvent.click(download());
    await waitFor(() => expect(download().textContent).toBe("✓ Téléchargé"));
    await act(() => vi.advanceTimersByTimeAsync(2400));
    expect(download().textContent).toBe("✓ Téléchargé");
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(download().textContent).toBe("⤓ Télécharger");
  });
});
