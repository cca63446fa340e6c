// Downloads of the built-in browser's tabs in the real program, from the fake
// websites (tests/e2e/fakes/sites.mjs): a listing's GPX link, a ZIP of several
// GPX files, broken and empty archives, a refused program, a download that
// breaks off and one that never ends, each with the events the interface hears.
import { readdirSync } from "node:fs";
import { join } from "node:path";
import assert from "./assert.mjs";
import { origins } from "./fakes/sites.mjs";
import { invokeOk, withSites } from "./fakes/with_sites.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const gc = origins.geocaching;
const names = ["gc-browser-progress", "gc-browser-download-blocked", "gc-browser-gpx-downloaded",
  "gc-browser-csv-downloaded", "gc-browser-zip-no-gpx", "gc-browser-download-failed"];

async function listenDownloads(s) {
  await s.exec(`window.__dl = [];
    for (const name of ${JSON.stringify(names)})
      window.__SORVANE__.listen(name, (e) => window.__dl.push({ name, payload: e.payload }));`);
}

// Waits for an event of `name` whose payload passes `test` (a JS expression over `p`).
async function downloadEvent(s, name, test = "true", timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const hit = await s.exec(`return window.__dl.filter((e) => e.name === ${JSON.stringify(name)})
      .map((e) => e.payload).filter((p) => ${test}).pop() ?? null`);
    if (hit) return hit;
    if (Date.now() > end) throw new Error(`no ${name} with ${test}; have ${JSON.stringify(await s.exec("return window.__dl"))}`);
    await sleep(50);
  }
}

// Opens `url` in a new tab of the shown browser.
async function openTab(s, url) {
  await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });
  await invokeOk(s, "gc_browser_new_tab", { url });
}

const lastStage = (s) => s.exec(`return window.__dl.filter((e) => e.name === "gc-browser-progress").pop()?.payload.stage ?? null`);
const downloadsDir = (p) => p.slice(0, p.indexOf("/browser_downloads/") + "/browser_downloads".length);

// Opens `url` in a new tab and waits until its page has loaded.
async function openLoaded(s, url) {
  await s.exec(`window.__tabs = []; window.__SORVANE__.listen("gc-browser-tabs-changed", (e) => window.__tabs.push(e.payload));`);
  await openTab(s, url);
  for (let i = 0; i < 400; i++) {
    const done = await s.exec(`return window.__tabs.some((e) => e.tabs.some((t) => t.url === ${JSON.stringify(url)} && !t.loading))`);
    if (done) return;
    await sleep(50);
  }
  throw new Error(`${url} did not load`);
}

export const flows = {
  "quick add of a listing imports its download unasked; the same element on another host's page asks": async () => {
    await withSites(async (s) => {
      await listenDownloads(s);
      await openLoaded(s, `${gc}/geocache/GC1A2B3`);
      await invokeOk(s, "gc_browser_quick_add_cache");
      const e = await downloadEvent(s, "gc-browser-gpx-downloaded");
      assert.equal(e.autoImport, true);
      assert.equal(e.fileName, "GC1A2B3.gpx");
      await invokeOk(s, "cleanup_browser_download", { path: e.cleanupPath });

      await openLoaded(s, "http://elsewhere.test/geocache/GC1A2B3");
      await invokeOk(s, "gc_browser_quick_add_cache");
      const other = await downloadEvent(s, "gc-browser-gpx-downloaded", `p.url.startsWith("http://elsewhere.test/")`);
      assert.equal(other.autoImport, false);
    });
  },

  "a listing's GPX link downloads, is announced with its single path and removed after the cleanup": async () => {
    await withSites(async (s) => {
      await listenDownloads(s);
      await openTab(s, `${gc}/geocache/GC1A2B3?click=1`);
      const started = await downloadEvent(s, "gc-browser-progress", `p.stage === "downloading"`);
      assert.equal(started.fileName, "GC1A2B3.gpx");
      const e = await downloadEvent(s, "gc-browser-gpx-downloaded");
      // (The key order is checked in the unit tests; the bridge's JSON does not keep it.)
      assert.deepEqual(Object.keys(e).sort(), ["autoImport", "cleanupPath", "fileName", "fromZip", "gpxNames", "pageFavoriteGcCode",
        "pageFavoritePoints", "paths", "url"]);
      assert.equal(e.paths.length, 1);
      assert.match(e.paths[0], /\/browser_downloads\/\d+_GC1A2B3\.gpx$/);
      assert.equal(e.cleanupPath, e.paths[0]);
      assert.equal(e.fromZip, false);
      assert.equal(e.autoImport, false);
      assert.equal(e.url, `${gc}/dl/GC1A2B3.gpx`);
      assert.equal(await lastStage(s), "idle");
      await invokeOk(s, "cleanup_browser_download", { path: e.cleanupPath });
      assert.deepEqual(readdirSync(downloadsDir(e.cleanupPath)), []);
    });
  },

  "a ZIP of several GPX files is unpacked and announced with the waypoint file last": async () => {
    await withSites(async (s) => {
      await listenDownloads(s);
      await openTab(s, `${gc}/dl/list.zip`);
      await downloadEvent(s, "gc-browser-progress", `p.stage === "extracting" && p.fileName === "list.zip"`);
      const e = await downloadEvent(s, "gc-browser-gpx-downloaded");
      assert.deepEqual(e.gpxNames, ["Another.gpx", "list.gpx", "list-wpts.gpx"]);
      assert.equal(e.fromZip, true);
      assert.equal(e.paths.length, 3);
      for (const p of e.paths) assert.ok(p.startsWith(e.cleanupPath + "/"), p);
      const dir = downloadsDir(e.cleanupPath);
      assert.deepEqual(readdirSync(dir).filter((n) => n.endsWith(".zip")), [], "the archive is removed");
      assert.equal(await lastStage(s), "idle");
      await invokeOk(s, "cleanup_browser_download", { path: e.cleanupPath });
      assert.deepEqual(readdirSync(dir), []);
    });
  },

  "a corrupt ZIP and one without GPX give their notices; a program is blocked": async () => {
    await withSites(async (s) => {
      await listenDownloads(s);
      await openTab(s, `${gc}/dl/broken.zip`);
      const broken = await downloadEvent(s, "gc-browser-zip-no-gpx", `p.fileName === "broken.zip"`);
      assert.equal(typeof broken.error, "string");
      await invokeOk(s, "gc_browser_open_url", { url: `${gc}/dl/nogpx.zip` });
      const empty = await downloadEvent(s, "gc-browser-zip-no-gpx", `p.fileName === "nogpx.zip"`);
      assert.equal(empty.error, null);
      await invokeOk(s, "gc_browser_open_url", { url: `${gc}/dl/setup.exe` });
      const blocked = await downloadEvent(s, "gc-browser-download-blocked");
      assert.deepEqual(blocked, { fileName: "setup.exe", url: `${gc}/dl/setup.exe` });
      assert.equal(await lastStage(s), "idle");
    });
  },

  "a download that breaks off midway or never ends ends idle with a failure notice": async () => {
    await withSites(async (s, sites) => {
      await listenDownloads(s);
      await openTab(s, `${gc}/dl/midway.gpx`);
      const failed = await downloadEvent(s, "gc-browser-download-failed", `p.fileName === "midway.gpx"`);
      assert.equal(typeof failed.error, "string");
      assert.equal(await lastStage(s), "idle");
      await invokeOk(s, "gc_browser_new_tab", { url: `${gc}/dl/stuck.gpx` });
      for (let i = 0; i < 100 && !sites.requests.some((r) => r.path === "/dl/stuck.gpx"); i++) await sleep(50);
      assert.ok(sites.requests.some((r) => r.path === "/dl/stuck.gpx"), "the stuck download was asked for");
      const stuck = await downloadEvent(s, "gc-browser-download-failed", `p.fileName === "stuck.gpx"`);
      assert.equal(stuck.error, "Zeitlimit von 10 Minuten überschritten");
      assert.equal(await lastStage(s), "idle");
      const none = await s.exec(`return window.__dl.filter((e) => e.name === "gc-browser-gpx-downloaded").length`);
      assert.equal(none, 0);
    }, { env: { SORVANE_DOWNLOAD_TIME_LIMIT_MS: "2000" } });
  },
};
