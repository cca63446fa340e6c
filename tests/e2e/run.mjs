// Runs every end-to-end flow (tests/e2e/*.test.mjs) against the real program
// under Xvfb. Each file exports flows: { name: async () => {...} }.
import { spawnSync } from "node:child_process";
import { existsSync, readdirSync, realpathSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));

// When the set-up installed the project's own Node (the machine's was too old
// for the interface's tools), the flows run on that one.
const ownNode = join(process.env.SORVANE_NODE_DIR ?? join(here, "../../.tools/node"), "bin/node");
if (existsSync(ownNode) && realpathSync(ownNode) !== realpathSync(process.execPath)) {
  const r = spawnSync(ownNode, [fileURLToPath(import.meta.url), ...process.argv.slice(2)], { stdio: "inherit" });
  process.exit(r.status ?? 1);
}

if (!process.env.DISPLAY && !process.env.SORVANE_E2E_INNER) {
  // Re-run this script inside a virtual X server.
  const r = spawnSync("xvfb-run", ["-a", "-s", "-screen 0 1280x1024x24", process.execPath, fileURLToPath(import.meta.url), ...process.argv.slice(2)], {
    stdio: "inherit",
    env: { ...process.env, SORVANE_E2E_INNER: "1" },
  });
  process.exit(r.status ?? 1);
}

const only = process.argv[2];
let passed = 0;
let failed = 0;
for (const file of readdirSync(here).filter((f) => f.endsWith(".test.mjs")).sort()) {
  const mod = await import(join(here, file));
  for (const [name, flow] of Object.entries(mod.flows)) {
    const label = `${file} › ${name}`;
    if (only && !label.includes(only)) continue;
    const started = Date.now();
    try {
      await flow();
      passed++;
      console.log(`ok   ${label} (${Date.now() - started} ms)`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${label}\n     ${String(e && e.stack ? e.stack : e).split("\n").join("\n     ")}`);
    }
  }
}
const { screenshotFolder } = await import("./webdriver.mjs");
const shots = screenshotFolder({ create: false });
console.log(`e2e: ${passed} passed, ${failed} failed${shots ? `; screenshots in ${shots}` : ""}`);
process.exit(failed ? 1 : 0);
