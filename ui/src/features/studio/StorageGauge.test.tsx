// @vitest-environment jsdom
// The storage gauge as the studio page shows it, over the page's one request
// cache (a purge refreshes the library through it).
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, describe, expect, it } from "vitest";
import { queryClient } from "../../cache/queryClient";
import { installFakeShell, type FakeShell } from "../../test/fakeShell";
import { StudioLibraryPage } from "./StudioLibraryPage";

const GIB = 1024 ** 3;

afterEach(() => {
  cleanup();
  queryClient.clear();
});

function show(bytes: number, purge: () => unknown): FakeShell {
  const shell = installFakeShell({
    studio_get_settings: () => ({
      encoder: "auto", resolution: "p1080", bitrate: "medium", fps: "fps60", outputDir: "",
      hotkeyBookmark: "", storageCapGb: 50, gameMonitor: 0,
    }),
    studio_get_capabilities: () => ({ nvenc: false, amf: false, qsv: false, x264: true }),
    studio_get_recording_state: () => ({ running: false, matchId: null, startedAt: null, durationS: 0, sizeBytes: 0, encoder: null }),
    studio_list_clips: () => [],
    studio_storage_size: () => bytes,
    studio_purge_storage: purge,
  });
  render(
    <QueryClientProvider client={queryClient}>
      <MemoryRouter>
        <StudioLibraryPage />
      </MemoryRouter>
    </QueryClientProvider>,
  );
  return shell;
}

const purgeButton = () => screen.getByRole("button", { name: /^Purge/ }) as HTMLButtonElement;
const fill = () => document.querySelector<HTMLElement>(".qv-gauge-fill")!.style;

describe("the studio's storage gauge", () => {
  it("cannot purge an empty library", async () => {
    show(0, () => []);
    await screen.findByText("0 B / 50 Go");
    expect(purgeButton().textContent).toBe("Purger");
    expect(purgeButton().disabled).toBe(true);
    expect(fill().width).toBe("0%");
  });

  it.each([
    [60 * GIB, "60.0 GB / 50 Go", "100%", "var(--magenta)", () => ["A", "B"], "2 clips purgés."],
    [10 * GIB, "10.0 GB / 50 Go", "20%", "var(--cyan)", () => ["A"], "1 clip purgé."],
    [GIB, "1.0 GB / 50 Go", "2%", "var(--cyan)", () => [], "Rien à purger."],
    [60 * GIB, "60.0 GB / 50 Go", "100%", "var(--magenta)", () => { throw "infrastructure failure: busy"; },
      "Purge impossible : infrastructure failure: busy"],
  ])("with %d bytes under a 50 GiB cap shows %s and purges", async (bytes, text, width, colour, purge, notice) => {
    const shell = show(bytes, purge);
    await screen.findByText(text);
    expect([fill().width, fill().background]).toEqual([width, colour]);
    fireEvent.click(purgeButton());
    expect(purgeButton().textContent).toBe("Purge…");
    expect(await screen.findByText(notice)).toBeTruthy();
    await waitFor(() => expect(purgeButton().textContent).toBe("Purger"));
    expect(purgeButton().disabled).toBe(false);
    expect(shell.count("studio_purge_storage")).toBe(1);
    // A purge that went through asks the size and the clips again.
    const done = !notice.startsWith("Purge impossible");
    await waitFor(() => expect([shell.count("studio_storage_size") > 1, shell.count("studio_list_clips")]).toEqual([done, done ? 2 : 1]));
  });
});
