// Rules of the source tree that the compiler does not see: the screens sit
// above the shell and never reach into it, and every link inside the
// interface goes through the router, so no screen can empty the request
// cache and the shell's state by a document navigation.
import { describe, expect, it } from "vitest";

const sources = import.meta.glob(["./**/*.ts", "./**/*.tsx", "!./**/*.test.ts", "!./**/*.test.tsx"], {
  query: "?raw",
  import: "default",
  eager: true,
}) as Record<string, string>;

// `spec` seen from `file`, both relative to the source root ("./a/b").
function resolve(file: string, spec: string): string {
  const parts = file.split("/").slice(1, -1);
  for (const step of spec.split("/")) {
    if (step === "..") parts.pop();
    else if (step !== ".") parts.push(step);
  }
  return parts.join("/");
}

// The module paths a file imports, resolved against the source root.
function importsOf(file: string, text: string): string[] {
  const specifiers = [...text.matchAll(/(?:from|import)\s*\(?\s*["']([^"']+)["']/g)].map((m) => m[1]);
  return specifiers
    .filter((s) => s.startsWith("."))
    .map((s) => resolve(file, s));
}

const shellImports = (files: Record<string, string>) =>
  Object.entries(files)
    .filter(([file]) => file.startsWith("./features/"))
    .flatMap(([file, text]) => importsOf(file, text).filter((m) => m === "shell" || m.startsWith("shell/")).map((m) => `${file} → ${m}`));

// An <a> element written by hand: outside links open through the shell's
// opener, in-app ones are the router's Link.
const rawAnchors = (files: Record<string, string>) =>
  Object.entries(files)
    .filter(([file]) => file.endsWith(".tsx"))
    .flatMap(([file, text]) => (/<a[\s>]/.test(text) ? [file] : []));

describe("source tree rules", () => {
  it("sees the sources", () => {
    expect(Object.keys(sources)).toContain("./features/profile/ProfileOverviewPage.tsx");
    expect(Object.keys(sources)).toContain("./shell/AppShell.tsx");
  });

  it("finds no import of the shell from a screen", () => {
    expect(shellImports(sources)).toEqual([]);
  });

  it("finds no hand-written link element", () => {
    expect(rawAnchors(sources)).toEqual([]);
  });

  it.each([
    ["./features/a/x.ts", 'import { y } from "../../shell/riotId";', ["./features/a/x.ts → shell/riotId"]],
    ["./features/a/x.tsx", 'const m = import("../../shell");', ["./features/a/x.tsx → shell"]],
    ["./features/a/x.ts", 'import { y } from "../../riot-id/riotId";', []],
    ["./features/a/x.ts", 'import "./shell/local.css";', []],
    ["./shell/x.ts", 'import { y } from "./riotId";', []],
  ])("the import check on %s: %s", (file, text, found) => {
    expect(shellImports({ [file]: text })).toEqual(found);
  });

  it.each([
    ['<a href="/p">x</a>', true],
    ["<a\n  className='x'", true],
    ["<Link to='/p'>", false],
    ["<abbr title='x'>", false],
  ])("the link check on %j", (text, found) => {
    expect(rawAnchors({ "./x.tsx": text })).toEqual(found ? ["./x.tsx"] : []);
  });
});
