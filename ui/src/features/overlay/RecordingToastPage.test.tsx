// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { OverlayInfoPage } from "./OverlayInfoPage";
import { RecordingToastPage } from "./RecordingToastPage";

let shell: FakeShell;

beforeEach(() => {
  vi.useFakeTimers();
  shell = installFakeShell({
    "plugin:event|listen": (args) => args.handler,
    "plugin:event|unlisten": () => null,
    "plugin:window|hide": () => null,
  });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const flush = () => act(() => vi.advanceTimersByTimeAsync(0));
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const toast = (payload: unknown) =>
  act(() => window.__QUORVANE_EVENT__?.("studio://recording-toast", JSON.stringify(payload)));
const title = () => document.querySelector(".qv-toast-title")?.textContent ?? null;

describe("RecordingToastPage", () => {
  it("shows each notice for 12 s after the last event, then hides the window", async () => {
    render(<RecordingToastPage />);
    await flush();
    expect(title()).toBeNull();

    toast({ state: "started" });
    expect(title()).toBe("Enregistrement démarré");
    expect(screen.getByText("La partie est en cours de capture.")).toBeTruthy();
    await advance(5000);
    toast({ state: "stopped" });
    expect(title()).toBe("Enregistrement terminé");
    expect(screen.getByText("Le clip est disponible dans Captures.")).toBeTruthy();

    // 12 s after the first event the second one still shows.
    await advance(11_999);
    expect(title()).toBe("Enregistrement terminé");
    expect(shell.count("plugin:window|hide")).toBe(0);
    await advance(1);
    expect(title()).toBeNull();
    expect(shell.count("plugin:window|hide")).toBe(1);

    // Hidden, the next event shows a notice again.
    toast({ state: "started" });
    expect(title()).toBe("Enregistrement démarré");
  });

  it("hides at once on close; the timer that would have fired does nothing more", async () => {
    render(<RecordingToastPage />);
    await flush();
    toast({ state: "started" });
    fireEvent.click(screen.getByRole("button", { name: "Fermer" }));
    expect(title()).toBeNull();
    await flush();
    expect(shell.count("plugin:window|hide")).toBe(1);
    await advance(20_000);
    expect(shell.count("plugin:window|hide")).toBe(1);
  });

  it.each([{ state: "paused" }, {}, null, "started"])("an unknown state (%j) shows the end notice", async (payload) => {
    render(<RecordingToastPage />);
    await flush();
    toast(payload);
    expect(title()).toBe("Enregistrement terminé");
  });

  it("makes the body transparent while shown and gives the old background back", async () => {
    document.body.style.background = "rgb(1, 2, 3)";
    const { unmount } = render(<RecordingToastPage />);
    expect(document.body.style.background).toBe("transparent");
    unmount();
    expect(document.body.style.background).toBe("rgb(1, 2, 3)");
  });

  it("unmounted before the subscription settles: ends it once established and leaks no timer", async () => {
    let settle: (id: unknown) => void = () => {};
    shell.on("plugin:event|listen", (args) => new Promise((resolve) => (settle = () => resolve(args.handler))));
    const { unmount } = render(<RecordingToastPage />);
    unmount();
    settle(null);
    await flush();
    expect(shell.count("plugin:event|unlisten")).toBe(1);
    // The handler is gone: an event shows nothing and starts no timer.
    toast({ state: "started" });
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("OverlayInfoPage", () => {
  it("is a coming-soon panel about the in-game HUD", () => {
    render(<OverlayInfoPage />);
    expect(screen.getByText("Overlay")).toBeTruthy();
    expect(screen.getByRole("heading", { name: "HUD in-game" })).toBeTruthy();
    expect(screen.getByText(/^Fenêtre transparente affichable par-dessus le client LoL\./)).toBeTruthy();
    expect(screen.getByText("Bientôt · V0.14 · M3")).toBeTruthy();
  });
});
