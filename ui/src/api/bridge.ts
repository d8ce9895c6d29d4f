// The page's channel to the native shell: named commands (`invoke`) and
// application events (`listen`).
//
// Commands go through the WebKit script message handler "quorvane", which
// answers each message. The native reply is always JSON text, either
//   {"ok": <result>}      -> invoke resolves with <result>
//   {"error": "<text>"}   -> invoke rejects with the plain string <text>
// so screens can match failure texts by substring.
//
// Events: the shell calls `window.__QUORVANE_EVENT__(name, payload)` where
// `payload` is the event's JSON text; the bridge parses it and hands the value
// to every handler registered for that name. Registering and removing a
// handler also goes through `invoke` ("plugin:event|listen" /
// "plugin:event|unlisten") so the window's permission set applies.

export type InvokeArgs = Record<string, unknown>;

export interface BridgeMessage {
  cmd: string;
  args: InvokeArgs;
}

export interface NativeMessageHandler {
  postMessage(message: BridgeMessage): Promise<unknown>;
}

export type EventHandler<T> = (payload: T) => void;
export type UnlistenFn = () => void;

declare global {
  interface Window {
    webkit?: { messageHandlers?: { quorvane?: NativeMessageHandler } };
    __QUORVANE__?: { label?: string; version?: string; assetBase?: string };
    __QUORVANE_EVENT__?: (name: string, payload: unknown) => void;
    __QUORVANE_CHANNEL__?: (id: number, message: unknown) => void;
  }
}

export const BRIDGE_UNAVAILABLE = "native bridge unavailable";

function nativeHandler(): NativeMessageHandler | undefined {
  if (typeof window === "undefined") return undefined;
  return window.webkit?.messageHandlers?.quorvane;
}

function errorText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === "object" && "message" in reason) {
    return String((reason as { message: unknown }).message);
  }
  return String(reason);
}

// Reads the shell's reply: JSON text (the native form) or, leniently, an
// already-structured value of the same shape.
function readReply(reply: unknown): { ok: true; value: unknown } | { ok: false; error: string } {
  let parsed: unknown = reply;
  if (typeof reply === "string") {
    try {
      parsed = JSON.parse(reply);
    } catch {
      return { ok: false, error: `malformed reply from the native shell: ${reply}` };
    }
  }
  if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) {
    const record = parsed as Record<string, unknown>;
    if ("error" in record) return { ok: false, error: errorText(record.error) };
    if ("ok" in record) return { ok: true, value: record.ok };
  }
  return { ok: false, error: `malformed reply from the native shell: ${JSON.stringify(parsed)}` };
}

export async function invoke<T>(cmd: string, args?: InvokeArgs): Promise<T> {
  const handler = nativeHandler();
  if (!handler) throw BRIDGE_UNAVAILABLE;
  let reply: unknown;
  try {
    reply = await handler.postMessage({ cmd, args: args ?? {} });
  } catch (reason) {
    throw errorText(reason);
  }
  const result = readReply(reply);
  if (!result.ok) throw result.error;
  return result.value as T;
}

// --- events ------------------------------------------------------------------

const listeners = new Map<string, Map<number, EventHandler<unknown>>>();
let nextListenerId = 1;

function decodePayload(payload: unknown): unknown {
  if (typeof payload !== "string") return payload;
  try {
    return JSON.parse(payload);
  } catch {
    return payload;
  }
}

function deliver(name: string, payload: unknown): void {
  const handlers = listeners.get(name);
  if (!handlers || handlers.size === 0) return;
  const value = decodePayload(payload);
  // A copy: a handler may unlisten (itself or another) while we deliver.
  for (const handler of [...handlers.values()]) {
    try {
      handler(value);
    } catch (err) {
      console.error(`handler of event ${name} failed`, err);
    }
  }
}

export function installEventReceiver(): void {
  if (typeof window === "undefined") return;
  window.__QUORVANE_EVENT__ = deliver;
}

installEventReceiver();

// The receiver is installed once, when this module loads; listening again
// leaves whatever the page holds there (a wrapper that passes events on).
export async function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const id = nextListenerId++;
  await invoke<unknown>("plugin:event|listen", { event, handler: id });
  let handlers = listeners.get(event);
  if (!handlers) {
    handlers = new Map();
    listeners.set(event, handlers);
  }
  handlers.set(id, handler as EventHandler<unknown>);

  let active = true;
  return () => {
    if (!active) return;
    active = false;
    const current = listeners.get(event);
    current?.delete(id);
    if (current && current.size === 0) listeners.delete(event);
    invoke<unknown>("plugin:event|unlisten", { event, eventId: id }).catch((reason) => {
      console.warn(`unlisten of ${event} failed: ${errorText(reason)}`);
    });
  };
}

// --- channels ------------------------------------------------------------------
//
// A command that reports progress (the updater's download) takes a channel's
// number as an argument, e.g. `invoke("plugin:updater|download_and_install",
// { onEvent: channel.id })`; the shell then calls
// `window.__QUORVANE_CHANNEL__(id, message)` with each message's JSON text, in
// sending order, to the calling page only.

const channels = new Map<number, (message: unknown) => void>();
let nextChannelId = 1;

function deliverToChannel(id: number, message: unknown): void {
  const handler = channels.get(id);
  if (!handler) return;
  try {
    handler(decodePayload(message));
  } catch (err) {
    console.error(`handler of channel ${id} failed`, err);
  }
}

export class Channel<T> {
  readonly id: number;

  constructor(onmessage: (message: T) => void) {
    this.id = nextChannelId++;
    channels.set(this.id, onmessage as (message: unknown) => void);
    if (typeof window !== "undefined") window.__QUORVANE_CHANNEL__ = deliverToChannel;
  }

  // Later messages are dropped.
  close(): void {
    channels.delete(this.id);
  }
}
