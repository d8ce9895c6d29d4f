import { defineConfig } from "vitest/config";

// The built files are embedded into the program; the CMake build passes
// --outDir so they land in the build tree. No public/ folder: nothing but the
// page, its script bundle and its stylesheet is shipped.
export default defineConfig({
  publicDir: false,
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
  },
});
