// A small W3C WebDriver client for driving the real program through
// WebKitWebDriver, plus helpers to start the program on a fresh data folder.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { basename, dirname, isAbsolute, join, resolve } from "node:path";

export const projectRoot = resolve(new URL("../..", import.meta.url).pathname);
export const programPath = process.env.SORVANE_PROGRAM ?? join(projectRoot, "build", "sorvane");

// The shared test files: beside the checkout, or in the nearest folder above it that holds them (a worktree).
export function sharedTestdata(relative) {
  for (let dir = projectRoot; dir !== dirname(dir); dir = dirname(dir)) {
    const candidate = join(dir, "shared", "testdata");
    if (existsSync(candidate)) return join(candidate, relative);
  }
  return join(projectRoot, "..", "shared", "testdata", relative);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The screenshots of one run go to a folder of their own, made on the first one: below SORVANE_SHOTS when
// given, else below build/e2e-shots/, so a run never writes to a fixed name outside the folders it makes.
let shotsFolder = null;
export function screenshotFolder({ create = true } = {}) {
  if (!shotsFolder && create) {
    const parent = process.env.SORVANE_SHOTS ?? join(projectRoot, "build", "e2e-shots");
    mkdirSync(parent, { recursive: true });
    const stamp = new Date().toISOString().replace(/[-:]/g, "").replace(/\..*/, "");
    shotsFolder = mkdtempSync(join(parent, `run-${stamp}-`));
    console.log(`screenshots: ${shotsFolder}`);
  }
  return shotsFolder;
}

async function freePort() {
  return new Promise((res, rej) => {
    const srv = createServer();
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => res(port));
    });
    srv.on("error", rej);
  });
}

export class Session {
  constructor(base, id, driver, dataHome, dialogQueue) {
    this.base = base;
    this.id = id;
    this.driver = driver;
    this.dataHome = dataHome;
    this.dialogQueue = dialogQueue;
  }

  async cmd(method, path, body) {
    const res = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`${json.value && json.value.error}: ${json.value && json.value.message}`);
    return json.value;
  }

  // Runs an async script in the page; `body` gets `done` as its last argument.
  async run(body, ...args) {
    return this.cmd("POST", "/execute/async", { script: body, args });
  }

  // Calls a command through the page's bridge: {ok, value} or {ok:false, error}.
  async invoke(command, args = {}) {
    return this.run(
      `const [c, a, done] = arguments;
       window.__SORVANE__.invoke(c, a).then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
      command,
      args,
    );
  }

  async exec(body, ...args) {
    return this.cmd("POST", "/execute/sync", { script: body, args });
  }

  async find(css, timeoutMs = 20000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      try {
        const el = await this.cmd("POST", "/element", { using: "css selector", value: css });
        return Object.values(el)[0];
      } catch (e) {
        if (Date.now() > end) throw new Error(`element ${css} not found: ${e.message}`);
        await sleep(100);
      }
    }
  }

  async click(css) {
    const id = await this.find(css);
    await this.cmd("POST", `/element/${id}/click`, {});
  }

  async type(css, text) {
    const id = await this.find(css);
    await this.cmd("POST", `/element/${id}/clear`, {});
    await this.cmd("POST", `/element/${id}/value`, { text });
  }

  async text(css) {
    const id = await this.find(css);
    return this.cmd("GET", `/element/${id}/text`);
  }

  async waitFor(predicateScript, timeoutMs = 20000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      // A page that is being reloaded has no frame to ask for a moment; ask again.
      try {
        if (await this.exec(predicateScript)) return;
      } catch (e) {
        if (!String(e.message).startsWith("no such frame")) throw e;
      }
      if (Date.now() > end) throw new Error(`timed out waiting for: ${predicateScript}`);
      await sleep(100);
    }
  }

  /**
   * Saves a screenshot and answers its path: a bare file name goes to the run's screenshot folder; a full path
   * only into a folder the flow made itself (never straight into the temporary folder, where two runs collide).
   */
  async screenshot(name) {
    if (!isAbsolute(name) && basename(name) !== name) throw new Error(`screenshot ${name}: a file name or a full path`);
    if (isAbsolute(name) && [tmpdir(), "/tmp"].includes(dirname(name))) throw new Error(`screenshot ${name}: a fixed name in the temporary folder`);
    const b64 = await this.cmd("GET", "/screenshot");
    const file = isAbsolute(name) ? name : join(screenshotFolder(), name);
    writeFileSync(file, Buffer.from(b64, "base64"));
    return file;
  }

  setDialogAnswers(answers) {
    writeFileSync(this.dialogQueue, JSON.stringify(answers));
  }

  async close() {
    try {
      await fetch(`${this.base}/session/${this.id}`, { method: "DELETE" });
    } catch {}
    this.driver.kill("SIGTERM");
    await sleep(200);
  }

  cleanup() {
    rmSync(this.dataHome, { recursive: true, force: true });
  }
}

// What the program's libraries keep between starts (the GL shader cache, the web view's caches) goes to one
// folder of the run, shared by its flows and removed when the run ends, not to the user's ~/.cache.
let runCache = null;
function runCacheFolder() {
  if (!runCache) {
    runCache = mkdtempSync(join(tmpdir(), "sorvane-e2e-cache-"));
    // A web process still ending may write to it a moment longer; a folder left behind fails nothing.
    process.on("exit", () => {
      try {
        rmSync(runCache, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      } catch {}
    });
  }
  return runCache;
}

// Starts the program on a data folder of its own (a fresh one unless given). `gpuPainting`: the web view paints
// as it does by default, on the GPU (the speed flows, whose figures are measured so).
export async function startProgram({ dataHome, env, gpuPainting = false } = {}) {
  const home = dataHome ?? mkdtempSync(join(tmpdir(), "sorvane-e2e-"));
  const dialogQueue = join(home, "dialog-queue.json");
  writeFileSync(dialogQueue, "[]");
  const port = await freePort();
  // Under Xvfb the web view's GPU painting runs on Mesa's software GL, whose painting workers now and then
  // crash the web process (a segfault in swrast_dri.so, the session then gone); Skia paints on the CPU instead.
  const painting = gpuPainting ? {} : { WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1" };
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: { ...process.env, ...painting, XDG_DATA_HOME: home, XDG_CACHE_HOME: runCacheFolder(), SORVANE_DIALOG_QUEUE: dialogQueue, ...env },
    stdio: ["ignore", "ignore", "pipe"],
  });
  let stderr = "";
  driver.stderr.on("data", (d) => { stderr += d; if (process.env.E2E_STDERR) process.stderr.write(d); });
  const base = `http://127.0.0.1:${port}`;
  let lastError;
  for (let i = 0; i < 100; i++) {
    try {
      const res = await fetch(`${base}/session`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({
          capabilities: {
            alwaysMatch: { "webkitgtk:browserOptions": { binary: programPath, args: ["--automation"] } },
          },
        }),
      });
      const json = await res.json();
      if (json.value && json.value.sessionId) {
        const s = new Session(base, json.value.sessionId, driver, home, dialogQueue);
        await s.waitFor("return !!window.__SORVANE__ && document.readyState === 'complete'", 20000);
        return s;
      }
      lastError = JSON.stringify(json);
    } catch (e) {
      lastError = e.message;
    }
    await sleep(100);
  }
  driver.kill("SIGKILL");
  throw new Error(`could not start the program: ${lastError}\n${stderr}`);
}
