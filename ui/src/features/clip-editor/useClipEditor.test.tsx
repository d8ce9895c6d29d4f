// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { ClipEvent, ClipMetadata } from "../../api/types";
import { installFakeShell } from "../../test/fakeShell";
import { CLIP_TRACKS } from "./model";
import { useClipEditor } from "./useClipEditor";

const event = (kind: ClipEvent["kind"], at: number): ClipEvent => ({ kind, tag: kind, label: kind, videoOffsetS: at, clipFile: "", stolen: false });

const CLIP: ClipMetadata = {
  matchId: "EDIT-1", gameId: null, startedAt: 1, endedAt: 2, durationS: 90, sizeBytes: 1,
  encoder: "x264", resolution: "p720", fps: "fps30", source: "recorded", favorite: false,
  events: [event("kill", 10), event("death", 20), event("bookmark", 40)],
};

const track = (id: string) => CLIP_TRACKS.find((t) => t.id === id)!;

beforeEach(() => {
  installFakeShell({ studio_clip_absolute_path: () => "/clips/EDIT-1/video.mp4" });
});
afterEach(cleanup);

describe("the clip editor's focus", () => {
  it("follows the playhead only: showing or hiding a track does not move it", () => {
    const { result } = renderHook(() => useClipEditor("EDIT-1", CLIP));
    const at = (s: number) => act(() => result.current.onVideoTime({ currentTarget: { currentTime: s } as HTMLVideoElement }));
    act(() => result.current.toggle(track("deaths")));
    at(30);
    expect(result.current.focused).toBe(0); // the death at 20 s is hidden
    act(() => result.current.toggle(track("deaths")));
    expect(result.current.focused).toBe(0);
    at(31);
    expect(result.current.focused).toBe(1);
    // Hiding the focused kind keeps it focused (without a visible position).
    act(() => result.current.toggle(track("deaths")));
    expect([result.current.focused, result.current.focusedAt]).toEqual([1, null]);
    at(45);
    expect(result.current.focused).toBe(2);
  });
});
