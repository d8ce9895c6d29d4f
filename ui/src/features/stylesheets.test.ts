// Every stylesheet lands in one bundle, so a screen's stylesheet could style
// the whole interface. Keep each to its own screen: every rule names a class
// that only that screen's folder uses, and no animation name is defined twice.
// What several screens share belongs to the kit's stylesheet.
import { describe, expect, it } from "vitest";

// The test runner hands stylesheets to tests empty, so they are read from disk.
type FileSystem = { readFileSync(path: URL, encoding: "utf8"): string };
const fs = (globalThis as unknown as { process: { getBuiltinModule(name: "node:fs"): FileSystem } }).process.getBuiltinModule("node:fs");
const root = new URL("../../", import.meta.url);
const sheets = Object.fromEntries(
  Object.keys(import.meta.glob("/src/**/*.css")).map((path) => [path, fs.readFileSync(new URL(`.${path}`, root), "utf8")]),
);
const sources = import.meta.glob<string>(["/src/**/*.{ts,tsx}", "!/src/**/*.test.{ts,tsx}"], {
  query: "?raw",
  import: "default",
  eager: true,
});

const featureOf = (path: string) => /^\/src\/features\/([^/]+)\//.exec(path)?.[1] ?? null;

// The selectors of every rule (inside @media too) and the @keyframes names.
function parse(css: string): { selectors: string[]; keyframes: string[] } {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "");
  const selectors: string[] = [];
  const keyframes: string[] = [];
  let at = 0;
  while (at < text.length) {
    const open = text.indexOf("{", at);
    if (open < 0) break;
    const prelude = text.slice(at, open).replace(/^[\s}]+/, "").trim();
    const frames = /^@keyframes\s+([\w-]+)/.exec(prelude);
    if (frames || !prelude.startsWith("@")) {
      // Skip the block with what it holds.
      let depth = 1;
      let i = open + 1;
      for (; i < text.length && depth > 0; i++) depth += text[i] === "{" ? 1 : text[i] === "}" ? -1 : 0;
      if (frames) keyframes.push(frames[1]);
      else selectors.push(...prelude.split(",").map((s) => s.trim()));
      at = i;
    } else {
      at = open + 1; // @media and the like: their rules follow
    }
  }
  return { selectors, keyframes };
}

const classesOf = (selector: string) => [...selector.matchAll(/\.([A-Za-z_][\w-]*)/g)].map((m) => m[1]);

// The folders whose sources name the class; for a class no source names
// whole, those that build it (`qv-mr-primary-${tone}`).
function usedBy(cls: string): Set<string> {
  const token = new RegExp(`(?<![\\w-])${cls.replace(/[-]/g, "\\-")}(?![\\w-])`);
  const builds = (text: string) => [...text.matchAll(/([\w-]+-)\$\{/g)].some((m) => cls.startsWith(m[1]));
  const folders = (uses: (text: string) => boolean) =>
    new Set(Object.entries(sources).flatMap(([path, text]) => (uses(text) ? [featureOf(path) ?? path] : [])));
  const named = folders((text) => token.test(text));
  return named.size > 0 ? named : folders(builds);
}

describe("screen stylesheets", () => {
  const parsed = Object.entries(sheets).map(([path, css]) => ({ path, feature: featureOf(path), ...parse(css) }));

  it("finds the stylesheets and their rules", () => {
    const studio = parsed.find((p) => p.path.endsWith("/studio/studio.css"))!;
    expect(studio.selectors).toContain(".qv-gauge-bar");
    expect(parse("@media (x) { .a .b, c { d: e; } } @keyframes k { 50% { o: 1; } } .f:hover { g: h; }")).toEqual({
      selectors: [".a .b", "c", ".f:hover"],
      keyframes: ["k"],
    });
  });

  it("style only their own screen", () => {
    const strays: string[] = [];
    for (const sheet of parsed.filter((p) => p.feature !== null)) {
      for (const selector of sheet.selectors) {
        const own = classesOf(selector).some((c) => {
          const users = usedBy(c);
          return users.size === 1 && users.has(sheet.feature!);
        });
        if (!own) strays.push(`${sheet.path}: ${selector}`);
      }
    }
    expect(strays).toEqual([]);
  });

  it("define each animation once", () => {
    const names = parsed.flatMap((p) => p.keyframes);
    expect(names.filter((n, i) => names.indexOf(n) !== i)).toEqual([]);
  });
});
