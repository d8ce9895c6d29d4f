// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import fixtureMatch from "../../../../tests/fixtures/match_detail/v1/matches/EUW1_1.json";
import { createQueryClient, QUERY_DEFAULTS } from "../../cache/queryClient";
import { installFakeShell } from "../../test/fakeShell";
import { useReplayMatchEntries } from "./useReplayLibrary";

afterEach(cleanup);

describe("the replay files' match entries", () => {
  it("are asked once more after a one-off failure, so the card is not 'non indexé' at once", async () => {
    const shell = installFakeShell({
      get_match_detail: () => {
        if (shell.count("get_match_detail") === 1) throw "API returned 502 Bad Gateway: ";
        return fixtureMatch;
      },
    });
    const client = createQueryClient();
    client.setDefaultOptions({ queries: { ...QUERY_DEFAULTS.queries, retryDelay: 1 } });
    const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
    const replays = [{ gameId: 1, sizeBytes: 1, modifiedAtMs: 1 }];
    const none = new Map();
    const me = { gameName: "Zéphyr", tagLine: "EUW" };
    const { result } = renderHook(() => useReplayMatchEntries(replays, none, me), { wrapper });
    await waitFor(() => expect(result.current.get(1)?.championName).toBe("Ahri"));
    expect(shell.count("get_match_detail")).toBe(2);
  });
});
