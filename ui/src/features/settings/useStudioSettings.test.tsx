// @vitest-environment jsdom
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { createQueryClient, QUERY_DEFAULTS } from "../../cache/queryClient";
import { installFakeShell } from "../../test/fakeShell";
import { useMonitors, useStudioSettings } from "./useStudioSettings";

const SETTINGS = { encoder: "auto", resolution: "p1080", bitrate: "medium", fps: "fps60", outputDir: "", hotkeyBookmark: "", storageCapGb: 50, gameMonitor: 0 };
const CAPABILITIES = { nvenc: false, amf: false, qsv: false, x264: true };
const MONITORS = [{ index: 0, name: "Écran 1", width: 1920, height: 1080, x: 0, y: 0, isPrimary: true }];

let client: QueryClient;
afterEach(() => {
  cleanup();
  client.clear();
});

// Every command fails on its first call only.
function failingOnce() {
  const answers: Record<string, unknown> = { studio_get_settings: SETTINGS, studio_get_capabilities: CAPABILITIES, studio_list_monitors: MONITORS };
  const shell = installFakeShell(
    Object.fromEntries(
      Object.entries(answers).map(([cmd, answer]) => [
        cmd,
        () => {
          if (shell.count(cmd) === 1) throw "infrastructure failure: busy";
          return answer;
        },
      ]),
    ),
  );
  client = createQueryClient();
  client.setDefaultOptions({ queries: { ...QUERY_DEFAULTS.queries, retryDelay: 1 } });
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  return { shell, wrapper };
}

describe("the settings screen's reads after a one-off failure", () => {
  it.each<[string, string, () => unknown, unknown]>([
    ["settings", "studio_get_settings", () => useStudioSettings().settings, SETTINGS],
    ["monitors", "studio_list_monitors", () => useMonitors(), MONITORS],
  ])("the %s are asked once more and shown", async (_, cmd, hook, shown) => {
    const { shell, wrapper } = failingOnce();
    const { result } = renderHook(hook, { wrapper });
    await waitFor(() => expect(result.current).toEqual(shown));
    expect(shell.count(cmd)).toBe(2);
  });

  it("the encoder detection, slow, is not run again unasked", async () => {
    const { shell, wrapper } = failingOnce();
    const { result } = renderHook(() => useStudioSettings(), { wrapper });
    await waitFor(() => expect(result.current.capabilitiesError).toBe("infrastructure failure: busy"));
    await new Promise((r) => setTimeout(r, 30));
    expect(shell.count("studio_get_capabilities")).toBe(1);
  });
});
