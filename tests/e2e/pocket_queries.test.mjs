// The pocket-query run in the real program against the fake website: the
// sign-in waited for, three queries selected by name out of a table with a
// repeated and a nameless link, downloaded through the tab, imported and
// followed by housekeeping; a failing and a silent query; cancel in a pause.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert from "./assert.mjs";
import { gpxOf, origins } from "./fakes/sites.mjs";
import { homeZonePart, pocketQueries } from "./fakes/pq_site.mjs";
import { invokeOk, withSites } from "./fakes/with_sites.mjs";
import { menuEntry, openPqDialog, reload } from "./page.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const gc = origins.geocaching;

async function listenStatus(s) {
  await s.exec(`window.__pq = []; window.__SORVANE__.listen("gc-browser-pq-status", (e) => window.__pq.push({ at: Date.now(), ...e.payload }));`);
}
const statuses = (s) => s.exec("return window.__pq");

// Waits for a status that passes `test` (a JS expression over `p`).
async function status(s, test, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const hit = await s.exec(`return window.__pq.filter((p) => ${test}).pop() ?? null`);
    if (hit) return hit;
    if (Date.now() > end) {
      let log = "";
      try { log = readFileSync(join(s.dataHome, "com.sorvane.app", "browser_debug.log"), "utf8").split("\n").slice(-25).join("\n"); } catch {}
      throw new Error(`no status with ${test}; have ${JSON.stringify(await statuses(s))}\n${log}`);
    }
    await sleep(50);
  }
}

// The worker's own last status: done, error, or its "cancelled" after the command's.
const finalOf = (s, count = 1) => status(s, `!p.active && window.__pq.filter((q) => !q.active).length >= ${count}`);

// A collection with one cache that no query holds.
async function collectionWithGoneCache(s) {
  await invokeOk(s, "create_database", { name: "Haupt" });
  const path = join(s.dataHome, "gone.gpx");
  writeFileSync(path, gpxOf("GC0GONE"));
  await invokeOk(s, "import_gpx_files", { paths: [path] });
}

async function signIn(s, next = "/") {
  await invokeOk(s, "gc_browser_open_url", { url: `${gc}/account/signin?submit=Anna&next=${next}` });
}

function offer(...queries) {
  pocketQueries.list = queries;
  pocketQueries.extraNameless = null;
}

export const flows = {
  "sign in, three queries by name, their stages, the housekeeping and the caches in the collection": async () => {
    const parts = [0, 1, 2, 3].map((i) => homeZonePart(i, 4));
    offer({ name: "Berlin Nord", id: "101", how: "zip", ...parts[0], nameIn: "text" },
      { name: "Berlin Mitte", id: "102", how: "gpx", ...parts[1], nameIn: "title" },
      { name: "Berlin Süd", id: "103", how: "zip", ...parts[2], nameIn: "aria" },
      { name: "Hamburg", id: "104", how: "zip", ...parts[3], nameIn: "row" });
    pocketQueries.extraNameless = "104";
    await withSites(async (s, sites) => {
      await collectionWithGoneCache(s);
      await listenStatus(s);
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });
      await invokeOk(s, "gc_browser_start_pq_import", { settings: { nameInclude: "berlin", archiveMissing: true } });
      await status(s, `p.stage === "waiting_login"`);
      await signIn(s);
      const final = await finalOf(s);
      assert.equal(final.stage, "done", JSON.stringify(final));
      const stages = (await statuses(s)).map((p) => p.stage + (p.stage === "downloading" ? ` ${p.currentPqIndex}/${p.totalPqs} ${p.currentPqName}` : ""));
      assert.deepEqual(stages, ["opening", "waiting_login", "opening_tab", "downloading 1/3 Berlin Nord",
        "downloading 2/3 Berlin Mitte", "downloading 3/3 Berlin Süd", "importing", "done"]);
      const summary = final.summary;
      assert.deepEqual(summary.warnings, []);
      assert.equal(summary.filesProcessed, 5);
      const expected = parts[0].codes.length + parts[1].codes.length + parts[2].codes.length;
      assert.equal(summary.imported, expected);
      assert.equal(summary.totalInDb, expected + 1);
      assert.equal(summary.housekeeping.pqsMatched, 3);
      assert.equal(summary.housekeeping.pqsDownloaded, 3);
      assert.equal(summary.housekeeping.missingCount, 1);
      assert.equal(summary.housekeeping.archivedCount, 1);
      const caches = await invokeOk(s, "get_caches");
      assert.equal(caches.length, expected + 1);
      assert.equal(caches.find((c) => c.gcCode === "GC0GONE").archived, true);
      assert.ok(!caches.some((c) => parts[3].codes.includes(c.gcCode)), "Hamburg was not selected");
      // The repeated link was fetched once, the nameless and the excluded never.
      const fetched = sites.requests.filter((r) => r.path.toLowerCase() === "/pocket/downloadpq.ashx").map((r) => r.query);
      assert.deepEqual(fetched.map((q) => new URLSearchParams(q).get("g")), ["101", "102", "103"]);
      assert.deepEqual(await invokeOk(s, "get_pq_housekeeping_settings").then((x) => x.nameInclude), "berlin");
    });
  },

  "the run finishes while another tab is shown": async () => {
    const parts = [0, 1].map((i) => homeZonePart(i, 4));
    offer({ name: "Berlin Nord", id: "101", how: "zip", ...parts[0], nameIn: "text" },
      { name: "Berlin Mitte", id: "102", how: "gpx", ...parts[1], nameIn: "title" });
    await withSites(async (s) => {
      await collectionWithGoneCache(s);
      await listenStatus(s);
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });
      await signIn(s);
      await sleep(500);
      await invokeOk(s, "gc_browser_start_pq_import", { settings: { nameInclude: "berlin", archiveMissing: false } });
      await status(s, `p.stage === "opening_tab"`);
      await invokeOk(s, "gc_browser_new_tab", { url: `${gc}/` });
      const final = await finalOf(s);
      assert.equal(final.stage, "done", JSON.stringify(final));
      assert.equal(final.summary.imported, parts[0].codes.length + parts[1].codes.length);
    });
  },

  "a failing and a silent query give their warnings and the housekeeping archives nothing": async () => {
    const parts = [0, 1, 2].map((i) => homeZonePart(i, 3));
    offer({ name: "Eins", id: "201", how: "zip", ...parts[0] }, { name: "Zwei", id: "202", how: "500", ...parts[1] },
      { name: "Drei", id: "203", how: "never", ...parts[2] });
    await withSites(async (s) => {
      await collectionWithGoneCache(s);
      await listenStatus(s);
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });
      await signIn(s);
      await invokeOk(s, "gc_browser_start_pq_import", { settings: { archiveMissing: true } });
      const final = await finalOf(s);
      assert.equal(final.stage, "done", JSON.stringify(final));
      const { warnings, housekeeping } = final.summary;
      assert.equal(warnings.length, 3, JSON.stringify(warnings));
      assert.ok(/Zwei/.test(warnings[0]), warnings[0]);  // failed, or its error page could not be read
      assert.equal(warnings[1], "Zeitüberschreitung beim Herunterladen von Pocket Query 'Drei'.");
      assert.equal(warnings[2], "Housekeeping für fehlende Caches übersprungen: nicht alle Pocket Queries wurden vollständig geladen.");
      assert.equal(housekeeping.missingCount, 0);
      assert.equal(housekeeping.archivedCount, 0);
      const caches = await invokeOk(s, "get_caches");
      assert.equal(caches.find((c) => c.gcCode === "GC0GONE").archived, false);
      assert.equal(final.summary.imported, parts[0].codes.length);
    }, { env: { SORVANE_PQ_PACING: "no-pauses,download-limit=3000" } });
  },

  "a switch of collection during the run ends it and leaves the second collection unchanged": async () => {
    const parts = [0, 1].map((i) => homeZonePart(i, 2));
    offer({ name: "Eins", id: "301", how: "zip", ...parts[0] }, { name: "Zwei", id: "302", how: "zip", ...parts[1] });
    await withSites(async (s) => {
      await collectionWithGoneCache(s);
      await listenStatus(s);
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });
      await signIn(s);
      await invokeOk(s, "gc_browser_start_pq_import", { settings: { archiveMissing: true } });
      await status(s, `p.stage === "downloading" && p.currentPqIndex === 2`);
      await invokeOk(s, "create_database", { name: "Zweite" });
      const final = await finalOf(s);
      assert.equal(final.stage, "error");
      assert.equal(final.error, "Die aktive Datenbank wurde während des Pocket-Query-Imports gewechselt.");
      assert.deepEqual(await invokeOk(s, "get_caches"), []);
      const recent = (await invokeOk(s, "get_db_status")).recentDatabases.find((d) => d.name === "Haupt");
      await invokeOk(s, "open_database", { path: recent.path });
      const caches = await invokeOk(s, "get_caches");
      assert.deepEqual(caches.map((c) => [c.gcCode, c.archived]), [["GC0GONE", false]]);
    });
  },

  "cancel in a pause ends the worker at once; no query on the page is a warning": async () => {
    offer();
    await withSites(async (s) => {
      await invokeOk(s, "create_database", { name: "Leer" });
      await listenStatus(s);
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });
      // Signed out, the worker pauses between its looks at the sign-in page.
      await invokeOk(s, "gc_browser_start_pq_import", { settings: {} });
      await status(s, `p.stage === "waiting_login"`);
      await sleep(300);
      const asked = Date.now();
      await invokeOk(s, "gc_browser_cancel_pq_import");
      const ended = await finalOf(s, 2);
      assert.equal(ended.stage, "cancelled");
      const cancelled = (await statuses(s)).filter((p) => p.stage === "cancelled");
      assert.equal(cancelled.length, 2);
      const took = cancelled[1].at - asked;
      console.log(`worker ended ${took} ms after the cancel was asked`);
      assert.ok(took < 1000, `took ${took} ms`);

      await signIn(s, "/pocket/");
      await s.exec("window.__pq = [];");
      await invokeOk(s, "gc_browser_start_pq_import", { settings: {} });
      const none = await finalOf(s);
      assert.deepEqual(none.summary.warnings,
        ["Keine zum Download bereiten Pocket Queries auf Geocaching.com gefunden. Housekeeping wurde nicht ausgeführt."]);
    });
  },

  "the dialog from the tools menu starts the run with its settings, the report shows its housekeeping, the collection keeps them": async () => {
    const parts = [0, 1].map((i) => homeZonePart(i, 2));
    offer({ name: "Berlin Nord", id: "401", how: "zip", ...parts[0] }, { name: "Hamburg", id: "402", how: "zip", ...parts[1] });
    await withSites(async (s) => {
      await collectionWithGoneCache(s);
      await reload(s);
      await s.waitFor("return document.querySelectorAll('.cache-table tbody tr[data-gc-code]').length === 1", 30000);
      await listenStatus(s);
      await openPqDialog(s, " berlin ");
      await s.click("[data-testid=pq-archive-missing]");
      await s.click("[data-testid=pq-mark-missing]");
      await s.click("[data-testid=pq-start]");
      assert.equal(await s.exec("return document.querySelector('[data-testid=pq-error]')?.textContent"),
        "Bitte einen Markierungstext eingeben oder die Markierungs-Option deaktivieren.");
      assert.equal(await s.exec("const r = document.querySelector('[data-testid=pq-error]').getBoundingClientRect(); const b = document.querySelector('.pq-body').getBoundingClientRect(); return r.top >= b.top && r.bottom <= b.bottom"), true, "the error is in view");
      await s.type("[data-testid=pq-mark-value]", "Nicht in PQ");
      await s.click("[data-testid=pq-start]");
      await s.waitFor("return !document.querySelector('[data-testid=pq-dialog]')");
      // The browser view shown by the start makes the first tab, which the run waits in for the sign-in.
      await s.waitFor("return document.getElementById('tab-geocaching').classList.contains('active')");
      await status(s, `p.stage === "waiting_login"`);
      await signIn(s);
      const final = await finalOf(s);
      assert.equal(final.stage, "done", JSON.stringify(final));
      const hk = final.summary.housekeeping;
      assert.deepEqual([hk.pqsMatched, hk.pqsDownloaded, hk.missingCount, hk.archivedCount, hk.markedCount, hk.markValue], [1, 1, 1, 1, 1, "Nicht in PQ"]);
      // The report opens on its own, with the housekeeping lines of the run.
      await s.waitFor("return !!document.querySelector('[data-testid=import-summary] .import-summary-housekeeping')", 20000);
      assert.equal(await s.exec("return document.getElementById('import-summary-title').textContent"), "Pocket Queries / Housekeeping Zusammenfassung");
      assert.deepEqual(await s.exec("return [...document.querySelectorAll('.import-summary-housekeeping > div')].map((d) => d.textContent)"), [
        "Pocket Queries & Housekeeping",
        "Heruntergeladene PQs: 1 von 1",
        "Nicht in den PQs enthaltene Caches: 1",
        "Als archiviert markiert: 1",
        "Markiert in Benutzerdaten 1 = „Nicht in PQ“: 1",
      ]);
      await s.screenshot("pq-report.png");
      await s.click("[data-testid=import-summary-ok]");
      await s.waitFor("return !document.querySelector('[data-testid=import-summary]')");
      const stored = await invokeOk(s, "get_pq_housekeeping_settings");
      assert.deepEqual([stored.nameInclude, stored.archiveMissing, stored.markMissing, stored.markValue], ["berlin", true, true, "Nicht in PQ"]);
      // Opened again, the dialog starts from what the collection keeps.
      await s.click("#tab-caches");
      await menuEntry(s, "actions", "Pocket Queries laden / Housekeeping");
      await s.waitFor("return document.querySelector('[data-testid=pq-include]')?.value === 'berlin'");
      assert.equal(await s.exec("return document.querySelector('[data-testid=pq-mark-missing]').checked"), true);
    });
  },
};
