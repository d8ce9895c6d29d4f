// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { StudioSettings } from "../../api/types";
import { createQueryClient } from "../../cache/queryClient";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { RecordingSettingsPage } from "./RecordingSettingsPage";

const LOADED: StudioSettings = {
  encoder: "auto",
  resolution: "p1080",
  bitrate: "medium",
  fps: "fps60",
  outputDir: "/videos/out",
  hotkeyBookmark: "",
  storageCapGb: 50,
  gameMonitor: 0,
};

let shell: FakeShell;
let saveAnswer: () => unknown;

beforeEach(() => {
  saveAnswer = () => null;
  shell = installFakeShell({
    studio_get_settings: () => LOADED,
    studio_get_capabilities: () => ({ nvenc: true, amf: false, qsv: false, x264: true }),
    studio_list_monitors: () => [],
    studio_set_settings: () => saveAnswer(),
  });
  render(
    <QueryClientProvider client={createQueryClient()}>
      <RecordingSettingsPage />
    </QueryClientProvider>,
  );
});
afterEach(cleanup);

describe("the recording settings form", () => {
  it("edits every field and saves the whole record with the clamped cap", async () => {
    fireEvent.click(await screen.findByRole("button", { name: "x264 (CPU)" }));
    expect(screen.queryByRole("button", { name: "AMD AMF" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "720p" }));
    fireEvent.click(screen.getByRole("button", { name: "30 fps" }));
    fireEvent.click(screen.getByRole("button", { name: "Élevé" }));
    const hotkey = screen.getByRole("button", { name: "Raccourci marqueur : Aucun" });
    expect(hotkey.textContent).toBe("Aucun");
    fireEvent.click(hotkey);
    expect(hotkey.getAttribute("aria-label")).toBe("Raccourci marqueur : En écoute…");
    fireEvent.keyDown(hotkey, { key: "Control", code: "ControlLeft", ctrlKey: true });
    expect(screen.getByText("Ajoute une touche…")).toBeTruthy();
    fireEvent.keyDown(hotkey, { key: "B", code: "KeyB", ctrlKey: true, shiftKey: true });
    expect(hotkey.textContent).toBe("Ctrl + Maj + B");
    expect(hotkey.getAttribute("aria-label")).toBe("Raccourci marqueur : Ctrl + Maj + B");
    const cap = screen.getByLabelText("Limite stockage en Go") as HTMLInputElement;
    fireEvent.change(cap, { target: { value: "3" } });
    fireEvent.blur(cap);
    expect(cap.value).toBe("5");
    fireEvent.change(cap, { target: { value: "900" } });
    fireEvent.click(screen.getByRole("button", { name: "Enregistrer" }));
    await screen.findByText("Enregistré");
    const saved = shell.calls.find((c) => c.cmd === "studio_set_settings")!.args.settings;
    expect(saved).toEqual({
      ...LOADED,
      encoder: "x264",
      resolution: "p720",
      fps: "fps30",
      bitrate: "high",
      hotkeyBookmark: "CmdOrCtrl+Shift+B",
      storageCapGb: 500,
    });
    await waitFor(() => expect(cap.value).toBe("500"));
  });

  it("keeps the edits when saving fails", async () => {
    saveAnswer = () => {
      throw "infrastructure failure: read-only file system";
    };
    fireEvent.click(await screen.findByRole("button", { name: "1440p" }));
    fireEvent.click(screen.getByRole("button", { name: "Enregistrer" }));
    await screen.findByText("Échec de l'enregistrement : infrastructure failure: read-only file system");
    expect(screen.getByRole("button", { name: "1440p" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "Réinitialiser" }));
    expect(screen.getByRole("button", { name: "1080p" }).getAttribute("aria-pressed")).toBe("true");
  });
});
