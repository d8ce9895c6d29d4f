// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { ClipMetadata } from "../../api/types";
import { createQueryClient } from "../../cache/queryClient";
import { installFakeShell } from "../../test/fakeShell";
import { ClipEditorPage } from "./ClipEditorPage";

const CLIP: ClipMetadata = {
  matchId: "EDIT-1",
  gameId: null,
  startedAt: 1,
  endedAt: 2,
  durationS: 90,
  sizeBytes: 1,
  encoder: "x264",
  resolution: "p720",
  fps: "fps30",
  source: "recorded",
  favorite: false,
  events: [
    { kind: "kill", tag: "k", label: "Kill", videoOffsetS: 20, clipFile: "", stolen: false },
    { kind: "bookmark", tag: "b", label: "Marqueur", videoOffsetS: 50, clipFile: "", stolen: false },
  ],
};

beforeEach(() => {
  installFakeShell({
    studio_list_clips: () => [CLIP],
    studio_clip_absolute_path: () => {
      throw "infrastructure failure: no such clip";
    },
  });
});
afterEach(cleanup);

function show(id: string) {
  render(
    <QueryClientProvider client={createQueryClient()}>
      <MemoryRouter initialEntries={[`/me/studio/${id}`]}>
        <Routes>
          <Route path="/me/studio/:matchId" element={<ClipEditorPage />} />
        </Routes>
        <input aria-label="Recherche" />
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

const rangeText = () => document.querySelector(".qv-ce-range-text")!.textContent;

describe("the clip editor", () => {
  it("says when the clip is unknown", async () => {
    show("NOPE");
    expect(await screen.findByText("Capture introuvable (NOPE)")).toBeTruthy();
  });

  it("draws the lanes with events, marks with the keys and ignores keys typed in a field", async () => {
    show("EDIT-1");
    await screen.findByText("Chargement vidéo…");
    const tracks = () => [...document.querySelectorAll(".qv-ce-track")].map((t) => `${t.querySelector("svg")!.dataset.icon}${t.textContent}`);
    expect(tracks()).toEqual(["eye Kills", "eye Marqueurs"]);
    expect([...document.querySelectorAll(".qv-ce-tick")].map((t) => t.textContent)).toEqual(
      ["0s", "15s", "30s", "45s", "1m00", "1m15", "1m30"],
    );
    fireEvent.keyDown(screen.getByLabelText("Recherche"), { key: "i" });
    expect(rangeText()).toBe("In — · Out —");
    fireEvent.keyDown(document.body, { key: "I" });
    expect(rangeText()).toBe("In 0:00 · Out —");
    fireEvent.keyDown(document.body, { key: "x" });
    expect(rangeText()).toBe("In — · Out —");
    fireEvent.click(screen.getByTitle("Masquer marqueurs"));
    expect(screen.getByTitle("Afficher marqueurs").getAttribute("aria-pressed")).toBe("false");
    expect(tracks()).toEqual(["eye Kills", "eye-off Marqueurs"]);
    expect((screen.getByRole("button", { name: "Zoomer" }) as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(screen.getByRole("button", { name: "Zoomer" }));
    expect(screen.getByRole("button", { name: "Réinitialiser le zoom (vue complète)" })).toBeTruthy();
  });
});
