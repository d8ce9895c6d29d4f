import { defineConfig } from "vitest/config";
import pkg from "./package.json" with { type: "json" };

// The built files are embedded into the program; the CMake build passes
// --outDir so they land in the build tree. No public/ folder: nothing but the
// page, its script bundle and its stylesheet is shipped.
export default defineConfig({
  publicDir: false,
  // Shown when the page runs outside the shell (which announces its own).
  define: { __APP_VERSION__: JSON.stringify(pkg.version) },
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "node",
    // The suite runs beside the real-window tests: under that load a case
    // that takes 1 s alone can take several.
    testTimeout: 20_000,
  },
});
