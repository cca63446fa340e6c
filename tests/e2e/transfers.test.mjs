// Imports and exports as a user starts them: the menus, the native dialogs
// (answered from the dialog queue), the progress overlay, the import summary,
// the GPX options and the GC-code list read from the clipboard.
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert, { withProgram } from "./assert.mjs";
import { gpsbabelRows, gpxSchemaErrors, sharedTestdata } from "./export_checks.mjs";
import { createFromTopBar, ok, sleep, waitToast } from "./page.mjs";
import { importLargeCollection, largeCount } from "./large_collection.mjs";
import { projectRoot } from "./webdriver.mjs";

const homeZone = sharedTestdata("cachebox3/GS_PQ/6004539_HomeZone.gpx");
const homeZoneWaypoints = sharedTestdata("cachebox3/GS_PQ/6004539_HomeZone-wpts.gpx");

const paint = () => sleep(300); // the window paints a moment after the DOM changes
const isGone = (testId) => `return !document.querySelector('[data-testid="${testId}"]')`;

// Set before the click: null (not shown), every state of the overlay while it is up, then null once it closed.
const watchOverlay = `window.__overlay = [null];
  new MutationObserver(() => {
    const o = document.querySelector('[data-testid="transfer-progress"]');
    const text = o ? o.textContent : null;
    if (window.__overlay.at(-1) !== text) window.__overlay.push(text);
  }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });`;

async function setTheme(s, theme) {
  await ok(s, "save_app_settings", { settings: { ...(await ok(s, "get_app_settings")), theme } });
  await s.exec("location.reload()");
  await s.waitFor(`return document.documentElement.dataset.theme === '${theme}' && !!document.getElementById('import-menu-btn')`, 30000);
}

/** Opens a top-bar menu and picks an entry; a press that came while the menu was still disabled is repeated. */
async function pickFromMenu(s, menu, entry) {
  for (let i = 0; ; i++) {
    await s.waitFor(`return !document.getElementById('${menu}-btn').disabled`, 30000);
    await s.click(`#${menu}-btn`);
    try {
      await s.find(`#${entry}`, 2000);
      break;
    } catch (e) {
      if (i === 2) throw e;
    }
  }
  await s.click(`#${entry}`);
}

async function importFromMenu(s, paths) {
  s.setDialogAnswers([paths]);
  await pickFromMenu(s, "import-menu", "import-menu-gpx");
}

// Text put on the X clipboard by another program, as a user copies it from a
// web page (which offers it as text/plain, the form WebKit reads).
function offerClipboard(text) {
  const xclip = spawn("xclip", ["-quiet", "-selection", "clipboard", "-t", "text/plain"], { stdio: ["pipe", "ignore", "ignore"] });
  xclip.stdin.end(text);
  return xclip;
}

// xclip takes the selection some time after it starts; the page must not read
// the clipboard before then (a fixed pause was not always long enough).
async function clipboardHolds(text) {
  for (let i = 0; i < 50; i++) {
    try {
      if (execFileSync("xclip", ["-o", "-selection", "clipboard"], { timeout: 2000 }).toString() === text) return;
    } catch {
      // no owner yet
    }
    await sleep(100);
  }
  throw new Error(`the clipboard never held ${JSON.stringify(text)}`);
}

export const flows = {
  "a pocket query imported and exported through the menus, with the overlay, the summary and the GPX options": () =>
    withProgram(async (s) => {
      const out = join(s.dataHome, "out");
      mkdirSync(out);
      await s.find("#db-switcher-btn");
      await createFromTopBar(s, "HomeZone");

      await s.exec(watchOverlay);
      await importFromMenu(s, [homeZone, homeZoneWaypoints]);
      await s.find('[data-testid="import-summary"]', 60000);
      await s.waitFor(isGone("transfer-progress"));
      const seen = await s.exec("return window.__overlay");
      const first = seen[1];
      assert.ok(first.includes("Import läuft…"), first);
      assert.ok(first.includes("6004539_HomeZone.gpx"), first);
      assert.ok(first.includes("Datei 1 / 2"), first);
      assert.ok(seen.some((t) => t && /Lese GPX-Datei…|Speichere Caches in Datenbank…/.test(t)), JSON.stringify(seen));
      assert.equal(seen.at(-1), null, "the overlay closed");

      const summary = await s.text('[data-testid="import-summary"]');
      assert.match(summary, /GPX \/ ZIP-Import Zusammenfassung/);
      assert.match(summary, /2 Dateien verarbeitet/);
      const rows = await s.exec(`return [...document.querySelectorAll('.import-summary-table tbody tr')]
        .map((r) => [...r.cells].map((c) => c.textContent))`);
      assert.deepEqual(rows.slice(0, 2).map((r) => r.slice(0, 2)), [["Caches", "+500"], ["Wegpunkte", "+183"]]);
      await paint();
      await s.screenshot("transfers-summary-dark.png");
      await s.click('[data-testid="import-summary-ok"]');
      await s.waitFor(isGone("import-summary"));
      await s.waitFor("return document.querySelector('#tab-caches .tab-count').textContent === '500'");

      // GPX with the waypoints in a file of their own.
      await pickFromMenu(s, "export-menu", "export-menu-gpx");
      await s.find('[data-testid="gpx-export-dialog"]');
      await s.exec(`[...document.querySelectorAll('.gpx-option-card')].find((c) => c.textContent.includes('Extra Datei (_wpts)')).click()`);
      await s.waitFor(`return document.querySelector('[data-testid="gpx-export-preview"]').textContent === 'HomeZone_export.gpx  +  HomeZone_export_wpts.gpx'`);
      await paint();
      await s.screenshot("transfers-gpx-options-dark.png");
      s.setDialogAnswers([join(out, "homezone.gpx")]);
      await s.click('[data-testid="gpx-export-submit"]');
      await waitToast(s, "GPX exportiert: 500 Caches, 183 Wegpunkte");
      await s.waitFor(isGone("transfer-progress"));
      for (const f of ["homezone.gpx", "homezone_wpts.gpx"]) assert.equal(gpxSchemaErrors(join(out, f)), "", f);
      const caches = gpsbabelRows(join(out, "homezone.gpx"));
      assert.equal(caches.filter((r) => r.type !== "").length, 500);
      assert.equal(caches.length, 500, "no waypoint stays in the main file");
      assert.equal(gpsbabelRows(join(out, "homezone_wpts.gpx")).length, 183);

      // A folder that cannot be written: the back end's text, the overlay gone, the menus usable again.
      writeFileSync(join(out, "not-a-folder"), "");
      await s.click(".toast-close");
      await pickFromMenu(s, "export-menu", "export-menu-gpx");
      s.setDialogAnswers([join(out, "not-a-folder", "x.gpx")]);
      await s.click('[data-testid="gpx-export-submit"]');
      await s.waitFor("return !!document.querySelector('.toast.toast-error')");
      const failure = await s.text(".toast");
      assert.match(failure, /GPX-Datei '.*not-a-folder\/x.gpx' konnte nicht geschrieben werden/, failure);
      await s.waitFor(isGone("transfer-progress"));
      assert.equal(await s.exec("return document.getElementById('export-menu-btn').disabled || document.getElementById('import-menu-btn').disabled"), false);
      await s.click("#export-menu-btn");
      await s.find("#export-dropdown");
      await s.click("#export-menu-btn");

      // A README renamed to .gpx: the summary carries the back end's text.
      const notGpx = join(out, "notgpx.gpx");
      writeFileSync(notGpx, readFileSync(join(projectRoot, "README.md")));
      await importFromMenu(s, [notGpx]);
      await s.find('[data-testid="import-summary"]', 30000);
      assert.match(await s.text('[data-testid="import-summary"]'), /Ungültiges GPX\/XML-Format/);
      await s.click('[data-testid="import-summary-ok"]');

      // GC codes copied from elsewhere: the dialog reads them from the clipboard by itself.
      const xclip = offerClipboard("Neu: gc1zzzz, GC10AC4 https://coord.info/GC2YYYY");
      try {
        await clipboardHolds("Neu: gc1zzzz, GC10AC4 https://coord.info/GC2YYYY");
        await pickFromMenu(s, "import-menu", "import-menu-gc-codes");
        await s.find('[data-testid="import-gc-codes"]');
        await s.waitFor("return document.getElementById('import-gc-codes-text').value.includes('GC2YYYY')", 10000);
      } finally {
        xclip.kill();
      }
      assert.equal(await s.exec("return !!document.querySelector('.import-gc-codes-clip-note')"), false);
      const counts = await s.text(".import-gc-codes-stats");
      assert.match(counts, /3 erkannt/);
      assert.match(counts, /2 neu/);
      await paint();
      await s.screenshot("transfers-gc-codes-dark.png");
      await s.click(".import-gc-codes-footer .btn-primary");
      await waitToast(s, "2");
      await s.waitFor("return document.querySelector('#tab-caches .tab-count').textContent === '502'");
      await s.waitFor(isGone("import-gc-codes"));

      // The three dialogs in the light theme.
      await setTheme(s, "light");
      await importFromMenu(s, [homeZoneWaypoints]);
      await s.find('[data-testid="import-summary"]', 30000);
      await paint();
      await s.screenshot("transfers-summary-light.png");
      await s.click('[data-testid="import-summary-ok"]');
      await pickFromMenu(s, "export-menu", "export-menu-gpx");
      await s.find('[data-testid="gpx-export-dialog"]');
      await paint();
      await s.screenshot("transfers-gpx-options-light.png");
      await s.click('[data-testid="gpx-export-dialog"] .modal-footer .btn-secondary');
      const again = offerClipboard("GC10AC4 GC3XXXX");
      try {
        await clipboardHolds("GC10AC4 GC3XXXX");
        await pickFromMenu(s, "import-menu", "import-menu-gc-codes");
        await s.waitFor("return (document.getElementById('import-gc-codes-text') || {}).value === 'GC10AC4 GC3XXXX'", 10000);
      } finally {
        again.kill();
      }
      await paint();
      await s.screenshot("transfers-gc-codes-light.png");
    }),

  "speed of the CSV export of a large collection, and the overlay while a GPX export runs": () =>
    withProgram(async (s) => {
      const wanted = largeCount("SORVANE_TABLE_CACHES");
      const out = join(s.dataHome, "out");
      mkdirSync(out);
      await importLargeCollection(s, "Big", wanted);

      const runs = [];
      for (let i = 0; i < 3; i++) {
        await s.exec(`performance.clearMarks(); window.__overlayAt = null;
          const seen = new MutationObserver(() => {
            if (window.__overlayAt === null && document.querySelector('[data-testid="transfer-progress"]')) {
              window.__overlayAt = performance.now();
              seen.disconnect();
            }
          });
          seen.observe(document.body, { subtree: true, childList: true });`);
        s.setDialogAnswers([join(out, `table-${i}.csv`)]);
        await pickFromMenu(s, "export-menu", "export-menu-csv");
        await waitToast(s, `CSV exportiert: ${wanted} Caches`, 600000);
        await s.waitFor(isGone("transfer-progress"));
        const t = await s.exec(`const at = (n) => performance.getEntriesByName(n)[0].startTime;
          return { start: at('csv-export-start'), build: at('csv-export-build'), sent: at('csv-export-sent'), toast: at('csv-export-toast'), overlay: window.__overlayAt };`);
        // The work waits for a paint after the overlay entered the document.
        assert.ok(t.overlay !== null && t.overlay < t.build, JSON.stringify(t));
        runs.push({
          answerToSentMs: Math.round(t.sent - t.start),
          overlayWaitMs: Math.round(t.build - t.start),
          sortAndBuildMs: Math.round(t.sent - t.build),
          sentToToastMs: Math.round(t.toast - t.sent),
        });
        await s.click(".toast-close");
      }
      const size = readFileSync(join(out, "table-0.csv")).length;
      console.log(`     csv figures ${JSON.stringify({ caches: wanted, bytes: size, runs })}`);

      // The overlay while the back end writes a GPX file, in both themes.
      for (const theme of ["dark", "light"]) {
        if (theme === "light") await setTheme(s, "light");
        await s.waitFor(`return document.querySelector('#tab-caches .tab-count').textContent.replace(/\\D/g, '') === '${wanted}'`, 600000);
        await pickFromMenu(s, "export-menu", "export-menu-gpx");
        await s.find('[data-testid="gpx-export-dialog"]');
        s.setDialogAnswers([join(out, `big-${theme}.gpx`)]);
        await s.click('[data-testid="gpx-export-submit"]');
        await s.find('[data-testid="transfer-progress"]');
        await sleep(150);
        await s.screenshot(`transfers-overlay-${theme}.png`);
        await waitToast(s, "GPX exportiert:", 600000);
        await s.click(".toast-close");
      }
    }, { gpuPainting: true }),
};
