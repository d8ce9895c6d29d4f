import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeMessage } from "./bridge";

type Bridge = typeof import("./bridge");

// A stand-in for the shell's script message handler: answers each message with
// the JSON text that `reply` returns (or throws).
function fakeShell(reply: (message: BridgeMessage) => string | Promise<string>) {
  const sent: BridgeMessage[] = [];
  const win: Record<string, unknown> = {
    webkit: {
      messageHandlers: {
        quorvane: {
          postMessage: async (message: BridgeMessage) => {
            sent.push(structuredClone(message));
            return reply(message);
          },
        },
      },
    },
  };
  return { sent, win };
}

function emit(name: string, payload: unknown) {
  (window as unknown as { __QUORVANE_EVENT__: (n: string, p: unknown) => void }).__QUORVANE_EVENT__(
    name,
    payload,
  );
}

async function loadBridge(win: Record<string, unknown>): Promise<Bridge> {
  vi.resetModules();
  vi.stubGlobal("window", win);
  return import("./bridge");
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("invoke", () => {
  it("posts the command with its arguments and resolves with the ok value", async () => {
    const shell = fakeShell(() => JSON.stringify({ ok: { path: "/x", sizes: [1, 2] } }));
    const bridge = await loadBridge(shell.win);

    await expect(bridge.invoke("studio_clip_absolute_path", { matchId: "EUW1_1", relativeFile: null }))
      .resolves.toEqual({ path: "/x", sizes: [1, 2] });
    await expect(bridge.invoke("get_seasons")).resolves.toEqual({ path: "/x", sizes: [1, 2] });

    expect(shell.sent).toEqual([
      { cmd: "studio_clip_absolute_path", args: { matchId: "EUW1_1", relativeFile: null } },
      { cmd: "get_seasons", args: {} },
    ]);
  });

  it("resolves with null and falsy results unchanged", async () => {
    const replies = ['{"ok":null}', '{"ok":0}', '{"ok":false}', '{"ok":""}'];
    const shell = fakeShell(() => replies.shift()!);
    const bridge = await loadBridge(shell.win);
    const results = [];
    for (let i = 0; i < 4; i++) results.push(await bridge.invoke("cmd"));
    expect(results).toEqual([null, 0, false, ""]);
  });

  it.each([
    ["an error reply", () => JSON.stringify({ error: "Command nope not found" }), "Command nope not found"],
    ["a rejected message", () => Promise.reject(new Error("not allowed")), "not allowed"],
    ["a rejected plain string", () => Promise.reject("denied"), "denied"],
  ])("rejects with the plain error string on %s", async (_case, reply, text) => {
    const shell = fakeShell(reply as () => Promise<string>);
    const bridge = await loadBridge(shell.win);
    const failure = await bridge.invoke("nope").then(
      () => "resolved",
      (reason: unknown) => reason,
    );
    expect(failure).toBe(text);
    expect(typeof failure).toBe("string");
  });

  it.each([["not json"], ['["ok", 1]'], ['{"result": 1}']])("rejects a malformed reply %s", async (text) => {
    const shell = fakeShell(() => text);
    const bridge = await loadBridge(shell.win);
    await expect(bridge.invoke("x")).rejects.toMatch(/^malformed reply from the native shell/);
  });

  it("rejects when the page runs outside the shell", async () => {
    const bridge = await loadBridge({});
    await expect(bridge.invoke("get_seasons")).rejects.toBe(bridge.BRIDGE_UNAVAILABLE);
  });
});

describe("listen", () => {
  let shell: ReturnType<typeof fakeShell>;
  let bridge: Bridge;
  let refuse: Set<string>;

  beforeEach(async () => {
    refuse = new Set();
    shell = fakeShell((m) =>
      refuse.has(m.cmd) ? JSON.stringify({ error: `${m.cmd} not allowed` }) : JSON.stringify({ ok: null }),
    );
    bridge = await loadBridge(shell.win);
  });

  it("registers through the shell and delivers parsed payloads of its own event only", async () => {
    const toasts: unknown[] = [];
    const others: unknown[] = [];
    await bridge.listen("studio://recording-toast", (p) => toasts.push(p));
    await bridge.listen("replay:metadata-changed", (p) => others.push(p));

    expect(shell.sent[0]).toEqual({
      cmd: "plugin:event|listen",
      args: { event: "studio://recording-toast", handler: expect.any(Number) },
    });

    emit("studio://recording-toast", '{"state":"started"}');
    emit("studio://recording-toast", '"</script><b>"');
    emit("unknown-event", "{}");

    expect(toasts).toEqual([{ state: "started" }, "</script><b>"]);
    expect(others).toEqual([]);
  });

  it("stops delivering after unlisten and tells the shell once", async () => {
    const seen: unknown[] = [];
    const unlisten = await bridge.listen<number>("tick", (n) => seen.push(n));
    const listenId = (shell.sent[0].args as { handler: number }).handler;
    emit("tick", "1");
    unlisten();
    unlisten();
    emit("tick", "2");
    await Promise.resolve();

    expect(seen).toEqual([1]);
    const unlistens = shell.sent.filter((m) => m.cmd === "plugin:event|unlisten");
    expect(unlistens).toEqual([{ cmd: "plugin:event|unlisten", args: { event: "tick", eventId: listenId } }]);
  });

  it("keeps other handlers of the same event when one unlistens or throws", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const a: unknown[] = [];
    const b: unknown[] = [];
    const stopA = await bridge.listen("e", (p) => a.push(p));
    await bridge.listen("e", () => {
      throw new Error("handler bug");
    });
    await bridge.listen("e", (p) => b.push(p));

    emit("e", "1");
    stopA();
    emit("e", "2");

    expect(a).toEqual([1]);
    expect(b).toEqual([1, 2]);
  });

  it("fails with the refusal text and registers nothing when the shell refuses", async () => {
    refuse.add("plugin:event|listen");
    const seen: unknown[] = [];
    await expect(bridge.listen("e", (p) => seen.push(p))).rejects.toBe("plugin:event|listen not allowed");
    emit("e", "1");
    expect(seen).toEqual([]);
  });

  it("accepts a payload that the shell passed as structured data", async () => {
    const seen: unknown[] = [];
    await bridge.listen("e", (p) => seen.push(p));
    emit("e", { state: "stopped" });
    expect(seen).toEqual([{ state: "stopped" }]);
  });
});

describe("Channel", () => {
  it("hands each message of its own number to its handler, in order, until closed", async () => {
    const { win } = fakeShell(() => '{"ok":null}');
    const bridge = await loadBridge(win);
    const got: unknown[] = [];
    const other: unknown[] = [];
    const channel = new bridge.Channel<unknown>((m) => got.push(m));
    const second = new bridge.Channel<unknown>((m) => other.push(m));
    expect(second.id).not.toBe(channel.id);
    const send = (id: number, m: string) =>
      (win as unknown as { __QUORVANE_CHANNEL__: (i: number, p: unknown) => void }).__QUORVANE_CHANNEL__(id, m);
    send(channel.id, '{"event":"Started","data":{"contentLength":null}}');
    send(channel.id, '{"event":"Progress","data":{"chunkLength":65536}}');
    send(second.id, '{"event":"Finished"}');
    channel.close();
    send(channel.id, '{"event":"Finished"}');
    expect(got).toEqual([
      { event: "Started", data: { contentLength: null } },
      { event: "Progress", data: { chunkLength: 65536 } },
    ]);
    expect(other).toEqual([{ event: "Finished" }]);
  });
});
