// A stand-in for the native shell in tests: commands answered by handlers
// given per test, every call recorded.
type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeShell {
  calls: { cmd: string; args: Record<string, unknown> }[];
  count: (cmd: string) => number;
  on: (cmd: string, handler: Handler) => void;
}

// Install on the jsdom window. A handler that throws a string makes the
// command fail with that text; a command without handler fails as the shell
// does for unknown names.
export function installFakeShell(handlers: Record<string, Handler> = {}): FakeShell {
  const table = new Map(Object.entries(handlers));
  const shell: FakeShell = {
    calls: [],
    count: (cmd) => shell.calls.filter((c) => c.cmd === cmd).length,
    on: (cmd, handler) => table.set(cmd, handler),
  };
  window.webkit = {
    messageHandlers: {
      quorvane: {
        postMessage: async ({ cmd, args }) => {
          shell.calls.push({ cmd, args });
          const handler = table.get(cmd);
          if (!handler) return JSON.stringify({ error: `Command ${cmd} not found` });
          try {
            return JSON.stringify({ ok: (await handler(args)) ?? null });
          } catch (reason) {
            return JSON.stringify({ error: String(reason) });
          }
        },
      },
    },
  };
  return shell;
}
