// The site imports as the user starts and follows them in the interface's browser view, against the fake
// websites: the Project-GC list from the actions menu with its banner's batches and final pill, for the
// whole table and for three checked rows, then a Project-GC CSV download brought into the table after its
// question; the found Adventure Labs from
// "Gefundene Labs laden" with the banner's counts, pill and toast, twice; the pocket queries from their
// dialog with the banner's stages and the report; a macro run from the macros tab through the consent dialog that shows the browser
// and sends its codes to Project-GC.
import { mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert from "./assert.mjs";
import {
  clickFound,
  clickLinkInTab,
  openBrowserView,
  pendingDialogAnswers,
  recordShownTexts,
  shownTexts,
  waitShown,
} from "./browser_view.mjs";
import { labSections } from "./fakes/lab_pages.mjs";
import { homeZonePart, pocketQueries } from "./fakes/pq_site.mjs";
import { origins } from "./fakes/sites.mjs";
import { invokeOk, until, withSites } from "./fakes/with_sites.mjs";
import { cacheData, importLargeCollection } from "./large_collection.mjs";
import { createFromTopBar, menuEntry, openPqDialog } from "./page.mjs";

const pgc = origins.projectGc;
const closeReport = (s) =>
  clickFound(s, `return document.querySelector('[data-testid="import-summary"] .modal-header .icon-btn')`, "the report's close button");

/** Signs in to the fake Project-GC in a tab of the shown browser and waits until its session holds. */
async function signInToProjectGc(s, sites) {
  await invokeOk(s, "gc_browser_open_url", { url: `${pgc}/User/Login?submit=anna` });
  await until("the sign-in", () => sites.requests.some((r) => r.host === "project-gc.test" && r.path === "/User/Login" && r.method === "POST"));
  await until("the signed-in start page", () => sites.requests.some((r) => r.host === "project-gc.test" && r.path === "/" && r.cookie.includes("pgc_fake_session")));
}

/** The row of `code` in the table, found by the quick search: { fav, classes }. */
async function tableRow(s, code) {
  await s.type("#cache-search-input", code);
  await s.waitFor(`return !!document.querySelector('tr[data-gc-code="${code}"]')`);
  return s.exec(`const row = document.querySelector('tr[data-gc-code="${code}"]');
    return { fav: row.querySelector('td.col-fav')?.textContent.trim(), classes: [...row.classList] }`);
}

export const flows = {
  "a Project-GC list from the actions menu shows its batches and pill; a CSV download then updates the table": async () => {
    await withSites(async (s, sites) => {
      sites.pgc.set({ submit: "inpage", formDelayMs: 600 });
      await importLargeCollection(s, "PGC", 1500);
      await openBrowserView(s);
      await signInToProjectGc(s, sites);
      await recordShownTexts(s);

      await s.click("#tab-caches");
      await menuEntry(s, "actions", "Bei Project-GC als Liste importieren");
      await s.find(".browser-chrome");
      await waitShown(s, "the first batch", (t) => t === "Erstelle Project-GC-Liste „SRVN_PGC“ (Paket 1 / 2, gesamt 1.500 Caches)…");
      await waitShown(s, "the second batch", (t) => t === "Füge Caches zu „SRVN_PGC“ hinzu (Paket 2 / 2 – 1.000 / 1.500)…");
      await waitShown(s, "the final pill", (t) => t === "Project-GC-Liste „SRVN_PGC“ mit 1.500 Caches erfolgreich importiert.");
      await s.waitFor("return !document.querySelector('.browser-banner')");
      const [list] = sites.pgc.lists;
      assert.equal(sites.pgc.lists.length, 1);
      assert.equal(list.name, "SRVN_PGC");
      assert.deepEqual(list.batches.map((b) => b.length), [1000, 500]);
      const codes = (await invokeOk(s, "get_caches")).map((c) => c.gcCode);
      assert.deepEqual([...list.batches.flat()].sort(), [...codes].sort());
      await until("the build click", () => list.buildClicks === 1);

      // Three checked rows: the same entry sends only them, as a list of its own.
      await s.click("#tab-caches");
      const checked = await s.exec(`return [...document.querySelectorAll('.cache-table tbody tr[data-gc-code]')].slice(0, 3).map((r) => r.dataset.gcCode)`);
      for (const code of checked) await s.click(`tr[data-gc-code="${code}"] td.col-check`);
      await s.waitFor("return document.querySelector('.selection-bar strong')?.textContent === '3'");
      await menuEntry(s, "actions", "Bei Project-GC als Liste importieren");
      await waitShown(s, "the checked caches' pill", (t) => t === "Project-GC-Liste „SRVN_PGC“ mit 3 Caches erfolgreich importiert.");
      assert.equal(sites.pgc.lists.length, 2);
      assert.deepEqual([...sites.pgc.lists[1].batches.flat()].sort(), [...checked].sort());

      // The site's CSV of three caches of the collection and one it lacks: asked, imported, reported.
      const [plain, toArchive, toDisable] = [1, 2, 3].map((i) => cacheData(i));
      assert.ok([plain, toArchive, toDisable].every((c) => c.available && !c.archived && !c.found), "the three start available and unfound");
      sites.pgc.set({ csvRows: [{ code: plain.gcCode, favorites: 321 }, { code: toArchive.gcCode, favorites: 4, archived: true },
        { code: toDisable.gcCode, favorites: 0, disabled: true, found: true }, { code: "GC0FEHLT", favorites: 9 }] });
      s.setDialogAnswers([true]);
      await invokeOk(s, "gc_browser_open_url", { url: `${pgc}/Tools/Export` });
      await clickLinkInTab(s, "the CSV export link");
      await s.find('[data-testid="import-summary"]', 60000);
      assert.equal(sites.pgc.csvDownloads, 1);
      assert.deepEqual(pendingDialogAnswers(s), [], "the CSV's question was asked");
      await closeReport(s);
      const downloads = join(s.dataHome, "com.sorvane.app", "browser_downloads");
      await until("the downloaded CSV removed", () => readdirSync(downloads).length === 0);

      await s.click("#tab-caches");
      assert.equal((await tableRow(s, plain.gcCode)).fav, "321");
      const archived = await tableRow(s, toArchive.gcCode);
      assert.equal(archived.fav, "4");
      assert.ok(archived.classes.includes("row-archived"), JSON.stringify(archived));
      const disabled = await tableRow(s, toDisable.gcCode);
      assert.ok(disabled.classes.includes("row-disabled"), JSON.stringify(disabled));
      const stored = Object.fromEntries((await invokeOk(s, "get_caches")).map((c) => [c.gcCode, c]));
      assert.equal(stored[toDisable.gcCode].found, true);
      assert.equal(stored[plain.gcCode].found, false);
      assert.equal(stored.GC0FEHLT, undefined, "the CSV creates no cache");
    });
  },

  "found Labs from the actions menu: the banner's counts, the pill and the toast, and a second run that adds nothing": async () => {
    await withSites(async (s, sites) => {
      Object.assign(sites.labs, { active: true, signIn: true, idAt: "start", sections: labSections(30), pageSize: 5, fillDelayMs: 800 });
      await createFromTopBar(s, "Labs");
      await recordShownTexts(s);
      await menuEntry(s, "actions", "Gefundene Labs laden");
      await s.find(".browser-chrome");
      await waitShown(s, "the sign-in banner",
        (t) => t === "Gefundene Labs laden: Bitte bei Geocaching.com anmelden – der Import läuft danach automatisch weiter.");
      await waitShown(s, "a page's count", (t) => /^Gefundene Labs laden: Seite 1 verarbeitet \(\d+ Lab-Stationen gefunden\)…$/.test(t));
      const done = "Gefundene Labs geladen: 60 Lab-Stationen importiert (2 Seiten).";
      await s.waitFor(`return document.getElementById('browser-quick-add-pill')?.textContent.trim() === ${JSON.stringify(done)}`, 120000);
      await waitShown(s, "the toast", (t) => t.includes(done));
      assert.equal(await s.exec("return document.querySelectorAll('.browser-banner').length"), 0);
      const labs = (await invokeOk(s, "get_caches")).filter((c) => c.cacheType === "Adventure Lab");
      assert.equal(labs.length, 60);
      await s.waitFor(`return document.querySelector('#tab-caches .tab-count')?.textContent.replace(/\\D/g, '') === '60'`);

      await s.click("#tab-caches");
      await menuEntry(s, "actions", "Gefundene Labs laden");
      const again = "Gefundene Labs geladen: 0 neu importiert, 60 bereits vorhanden (2 Seiten).";
      await s.waitFor(`return document.getElementById('browser-quick-add-pill')?.textContent.trim() === ${JSON.stringify(again)}`, 120000);
      assert.equal((await invokeOk(s, "get_caches")).length, 60);
    });
  },

  "pocket queries from their dialog: the banner's stages, then the report of the run": async () => {
    const parts = [0, 1, 2].map((i) => homeZonePart(i, 3));
    pocketQueries.list = [{ name: "Berlin Nord", id: "101", how: "zip", ...parts[0] }, { name: "Berlin Süd", id: "102", how: "gpx", ...parts[1] },
      { name: "Hamburg", id: "103", how: "zip", ...parts[2] }];
    pocketQueries.extraNameless = null;
    await withSites(async (s) => {
      await createFromTopBar(s, "Haupt");
      await recordShownTexts(s);
      // Started from its dialog: the run switches to the browser view.
      await openPqDialog(s, "berlin");
      await s.click("[data-testid=pq-start]");
      await s.find(".browser-chrome");
      await waitShown(s, "the sign-in banner", (t) => t === "Pocket Queries: Bitte bei Geocaching.com anmelden – der Download startet danach automatisch.");
      assert.ok(await s.exec("return document.getElementById('browser-pq-banner').classList.contains('is-warning')"));
      await invokeOk(s, "gc_browser_open_url", { url: `${origins.geocaching}/account/signin?submit=Anna&next=/` });
      await s.find('[data-testid="import-summary"]', 120000);
      const shown = await shownTexts(s);
      assert.ok(shown.some((t) => /^Pocket Queries: Lade PQ [12] \/ 2 \(„Berlin (Nord|Süd)“\)…$/.test(t)), JSON.stringify(shown));
      assert.equal(await s.exec("return document.querySelectorAll('.browser-banner').length"), 0);
      await closeReport(s);
      const codes = (await invokeOk(s, "get_caches")).map((c) => c.gcCode);
      assert.equal(codes.length, parts[0].codes.length + parts[1].codes.length);
      await s.waitFor(`return document.querySelector('#tab-caches .tab-count')?.textContent.replace(/\\D/g, '') === '${codes.length}'`);
    });
  },

  "a macro run through the consent dialog shows the browser and sends its codes to Project-GC under its banner": async () => {
    await withSites(async (s, sites) => {
      sites.pgc.set({ submit: "inpage" });
      await createFromTopBar(s, "Makro");
      await openBrowserView(s);
      await signInToProjectGc(s, sites);
      const folder = join(s.dataHome, "com.sorvane.app", "macros");
      mkdirSync(folder, { recursive: true });
      writeFileSync(join(folder, "Senden.rhai"), [
        "browser_show();", 'browser_open("http://macro.test/start");', "print(browser_wait_load(10000));",
        'print(browser_wait_selector("#late", 5000));', 'send_to_project_gc(["GC1A2B", "GC2000"]);', 'print("gesendet");', "",
      ].join("\n"));

      await s.click("#tab-macros");
      await s.click('.macro-list-entry[data-name="Senden"] .macro-list-open');
      await s.waitFor("return document.getElementById('macro-code-input')?.value.includes('send_to_project_gc')");
      await recordShownTexts(s);
      await s.click("#macro-run-btn");
      await s.find("#macro-consent-confirm");
      const calls = await s.exec("return [...document.querySelectorAll('.macro-consent-pill')].map((p) => p.textContent)");
      assert.deepEqual(calls, ["browser_wait_load()", "browser_wait_selector()"], "the privileged calls, not the safe ones");
      await s.click("#macro-consent-confirm");

      // browser_show switches to the browser view; the list import's banner and pill follow there.
      await s.waitFor("return document.getElementById('tab-geocaching')?.className.includes('active') && !!document.querySelector('.browser-chrome')");
      await waitShown(s, "the Project-GC banner", (t) => t.startsWith("Erstelle Project-GC-Liste „SRVN_Makro“") || t.startsWith("Project-GC-Import „SRVN_Makro“"));
      await waitShown(s, "the final pill", (t) => t === "Project-GC-Liste „SRVN_Makro“ mit 2 Caches erfolgreich importiert.");
      assert.deepEqual(sites.pgc.lists.map((l) => [l.name, l.batches.flat()]), [["SRVN_Makro", ["GC1A2B", "GC2000"]]]);

      await s.click("#tab-macros");
      await s.waitFor("return document.querySelector('.macro-console-output')?.textContent === 'true\\ntrue\\ngesendet'", 30000);
    });
  },
};
