import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The program serves the build from app://localhost/ under a strict
// Content-Security-Policy (no inline script or style), so the page must name
// exactly one module script and one stylesheet by absolute path, and nothing
// may be inlined into index.html or turned into a data: URL.
export default defineConfig({
  base: "/",
  plugins: [react()],
  server: { port: 1420, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    sourcemap: false,
    rolldownOptions: {
      output: {
        codeSplitting: false,
        // the page names its stylesheet "/assets/index-<hash>.css" like its script
        assetFileNames: (asset) =>
          asset.names.some((n) => n.endsWith(".css"))
            ? "assets/index-[hash][extname]"
            : "assets/[name]-[hash][extname]",
      },
    },
  },
  // The circle workers load as module scripts from the page's own origin
  // (script-src 'self' covers them; no blob: or data: URL).
  worker: { format: "es" },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    restoreMocks: true,
    // The limit only catches a hang: on a loaded machine a jsdom test that
    // renders whole pages can take several seconds.
    testTimeout: 20_000,
    // Dates, weekdays and number formats are checked against fixed values.
    env: { TZ: "UTC", LANG: "C.UTF-8" },
  },
});
