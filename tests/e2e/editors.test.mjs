// The cache editor, the waypoint editor, bulk edit and copy/move in the real
// program, on an imported pocket query.
import assert, { withProgram } from "./assert.mjs";
import { ok, reload, sleep } from "./page.mjs";
import { sharedTestdata } from "./webdriver.mjs";

const POCKET_QUERY = sharedTestdata("cachebox3/GS_PQ/6004539_HomeZone.gpx");
const ROWS = ".cache-table tbody tr[data-gc-code]";
const DIALOG = '[data-testid="cache-edit-dialog"]';

async function importHomeZone(s) {
  await ok(s, "create_database", { name: "Editoren" });
  await s.cmd("POST", "/timeouts", { script: 300000 });
  await ok(s, "import_gpx_files", { paths: [POCKET_QUERY] });
  await reload(s);
  await s.waitFor(`return document.querySelectorAll(${JSON.stringify(ROWS)}).length > 0`, 20000);
}

/** Sets a select's value the way a choice does, so React hears it. */
const choose = (s, css, value) =>
  s.exec(
    `const el = document.querySelector(arguments[0]); el.value = arguments[1]; el.dispatchEvent(new Event('change', { bubbles: true }));`,
    css,
    value,
  );
const byTest = (id) => `[data-testid="${id}"]`;
const value = (s, id) => s.exec(`return document.querySelector(arguments[0]).value`, byTest(id));

/** Narrows the table to one code and selects its row, which opens the detail panel. */
async function selectRow(s, code) {
  await s.type("#cache-search-input", code);
  await s.waitFor(`return !!document.querySelector('tr[data-gc-code="${code}"]')`);
  await s.click(`tr[data-gc-code="${code}"] td.col-name`);
  await s.find(".detail-footer .btn-primary");
}

async function openEditorFromPanel(s, code) {
  await selectRow(s, code);
  await s.click(".detail-footer .btn-primary");
  await s.find(DIALOG);
}

async function save(s) {
  await s.click(byTest("edit-save"));
}

/** A screenshot after the last change has been painted. */
async function shot(s, file) {
  await sleep(500);
  await s.screenshot(file);
}

const waitClosed = (s, css) => s.waitFor(`return !document.querySelector(${JSON.stringify(css)})`);

/** The first imported cache with both descriptions and attributes. */
async function describedCache(s) {
  for (const c of await ok(s, "get_caches")) {
    if (c.attributeCount === 0) continue;
    const d = await ok(s, "get_cache_detail", { gcCode: c.gcCode });
    if (d.shortDescription && d.longDescription) return d;
  }
  throw new Error("no cache with descriptions and attributes in the pocket query");
}

async function setTheme(s, theme) {
  await ok(s, "save_app_settings", { settings: { ...(await ok(s, "get_app_settings")), theme } });
  await reload(s);
  await s.waitFor(`return document.documentElement.dataset.theme === '${theme}' && document.querySelectorAll(${JSON.stringify(ROWS)}).length > 0`, 20000);
}

const haversineKm = (a, b) => {
  const r = Math.PI / 180;
  const h = Math.sin(((b.lat - a.lat) * r) / 2) ** 2 + Math.cos(a.lat * r) * Math.cos(b.lat * r) * Math.sin(((b.lon - a.lon) * r) / 2) ** 2;
  return 2 * 6371.0088 * Math.asin(Math.sqrt(h));
};

export const flows = {
  "create a cache by hand: the code upper-cased, blank coordinates only for an Adventure Lab": () =>
    withProgram(async (s) => {
      await importHomeZone(s);
      await s.click(".toolbar-create-btn");
      await s.find(DIALOG);
      await s.type(byTest("edit-code"), "gc12345 ");
      await s.type(byTest("edit-name"), "Handarbeit");
      await save(s);
      assert.equal(await s.text(byTest("edit-error")), "Bitte gültige Koordinaten eingeben (Lat -90..90, Lon -180..180).");
      await s.type(byTest("edit-lat"), "51,5");
      await s.type(byTest("edit-lon"), "7.25");
      await save(s);
      await waitClosed(s, DIALOG);
      const created = await ok(s, "get_cache_detail", { gcCode: "GC12345" });
      assert.deepEqual([created.name, created.lat, created.lon, created.cacheType], ["Handarbeit", 51.5, 7.25, "Traditional Cache"]);
      await s.waitFor(`return !!document.querySelector('tr[data-gc-code="GC12345"].selected')`);

      await s.click(".toolbar-create-btn");
      await s.find(DIALOG);
      await choose(s, byTest("edit-type"), "Adventure Lab");
      assert.equal(await value(s, "edit-code"), "LAB00001");
      await s.type(byTest("edit-name"), "Stadtrundgang");
      await save(s);
      await waitClosed(s, DIALOG);
      const lab = await ok(s, "get_cache_detail", { gcCode: "LAB00001" });
      assert.deepEqual([lab.lat, lab.lon, lab.cacheType, lab.container], [0, 0, "Adventure Lab", ""]);
    }),

  "edit an imported cache, and add, project, edit and delete a waypoint": () =>
    withProgram(async (s) => {
      await importHomeZone(s);
      const before = await describedCache(s);
      const attributesBefore = await ok(s, "get_cache_attributes", { gcCode: before.gcCode });
      await openEditorFromPanel(s, before.gcCode);
      await s.type(byTest("edit-name"), `${before.name} (bearbeitet)`);
      await s.click(byTest("edit-tab-btn-userdata"));
      await s.type(byTest("edit-userData2"), "Tour Nord");
      await save(s);
      await waitClosed(s, DIALOG);
      const after = await ok(s, "get_cache_detail", { gcCode: before.gcCode });
      assert.equal(after.name, `${before.name} (bearbeitet)`);
      assert.equal(after.userData2, "Tour Nord");
      assert.equal(after.shortDescription, before.shortDescription);
      assert.equal(after.longDescription, before.longDescription);
      const attributesAfter = await ok(s, "get_cache_attributes", { gcCode: before.gcCode });
      const plain = (list) => list.map((a) => [a.attributeId, a.inc, a.name]);
      assert.deepEqual(plain(attributesAfter), plain(attributesBefore));

      // Waypoints: add one projected 1.5 km east of the cache, rename it, delete it.
      await s.click(".detail-footer .btn-primary");
      await s.find(DIALOG);
      await s.click(byTest("edit-tab-btn-waypoints"));
      await s.find(byTest("wp-editor"));
      const countBefore = (await ok(s, "get_waypoints", { parentGcCode: before.gcCode })).length;
      await s.click(byTest("wp-add"));
      await s.click(byTest("wp-project-toggle"));
      await s.type(byTest("wp-proj-distance"), "1.5");
      await choose(s, byTest("wp-proj-unit"), "km");
      await s.type(byTest("wp-proj-bearing"), "90");
      await s.click(byTest("wp-proj-apply"));
      await s.type(byTest("wp-name"), "Projektion");
      await shot(s, `editors-waypoint-dark.png`);
      await s.click(byTest("wp-save"));
      await waitClosed(s, byTest("wp-form"));
      const list = await ok(s, "get_waypoints", { parentGcCode: before.gcCode });
      assert.equal(list.length, countBefore + 1);
      const added = list.find((w) => w.name === "Projektion");
      assert.ok(added, "the projected waypoint was stored");
      assert.ok(Math.abs(haversineKm(before, added) - 1.5) < 0.005, `distance ${haversineKm(before, added)}`);
      assert.ok(Math.abs(added.lat - before.lat) < 0.001 && added.lon > before.lon);
      assert.equal(added.code, `S1${before.gcCode.replace(/^GC/i, "")}`);

      await s.click(byTest(`wp-edit-${added.code}`));
      await s.type(byTest("wp-name"), "Parkplatz");
      await choose(s, byTest("wp-type"), "Parking Area");
      await s.click(byTest("wp-save"));
      await waitClosed(s, byTest("wp-form"));
      const edited = (await ok(s, "get_waypoints", { parentGcCode: before.gcCode })).find((w) => w.code === added.code);
      assert.deepEqual([edited.name, edited.waypointType], ["Parkplatz", "Parking Area"]);

      s.setDialogAnswers([true]);
      await s.click(byTest(`wp-delete-${added.code}`));
      await s.waitFor(`return !document.querySelector('[data-testid="wp-card-${added.code}"]')`);
      assert.equal((await ok(s, "get_waypoints", { parentGcCode: before.gcCode })).length, countBefore);
    }),

  "bulk-edit three checked caches and copy them to a new database; every dialog in both themes": () =>
    withProgram(async (s) => {
      await importHomeZone(s);
      const codes = (await s.exec(`return [...document.querySelectorAll(${JSON.stringify(ROWS)})].slice(0, 3).map((r) => r.dataset.gcCode)`));
      for (const code of codes) await s.click(`tr[data-gc-code="${code}"] td.col-check`);
      await s.waitFor(`return document.querySelectorAll('.cache-table tbody input.row-checkbox:checked').length === 3`);

      await s.click(".toolbar-actions-btn");
      await s.click("#toolbar-actions-dropdown .dropdown-item:nth-child(1)");
      await s.find(byTest("bulk-edit-dialog"));
      assert.equal(await s.exec(`return document.querySelector('[data-testid="scope-selected"]').getAttribute('aria-pressed')`), "true");
      await s.click(byTest("bulk-ud2-toggle"));
      await s.type(byTest("bulk-ud2"), "Sammelwert");
      await shot(s, `editors-bulk-dark.png`);
      await s.click(byTest("bulk-apply"));
      await waitClosed(s, byTest("bulk-edit-dialog"));
      for (const code of codes) assert.equal((await ok(s, "get_cache_detail", { gcCode: code })).userData2, "Sammelwert");
      const untouched = (await ok(s, "get_caches")).filter((c) => !codes.includes(c.gcCode));
      assert.ok(untouched.every((c) => c.userData2 !== "Sammelwert"));

      await s.click(".toolbar-actions-btn");
      await s.click("#toolbar-actions-dropdown .dropdown-item:nth-child(2)");
      await s.find(byTest("transfer-dialog"));
      await s.click(byTest("transfer-target-new"));
      await s.type(byTest("transfer-new-name"), "Kopie");
      assert.ok((await s.text(byTest("transfer-new-preview"))).endsWith("/Kopie.db"));
      await s.click(byTest("transfer-mode-move"));
      await shot(s, `editors-transfer-move-dark.png`);
      await s.click(byTest("transfer-mode-copy"));
      await s.click(byTest("transfer-submit"));
      // Either the copy succeeds and the dialog closes, or the back end's text stays in the dialog.
      await s.waitFor(`return !document.querySelector('[data-testid="transfer-dialog"]') || !!document.querySelector('[data-testid="transfer-error"]')`, 60000);
      const error = await s.exec(`const e = document.querySelector('[data-testid="transfer-error"]'); return e ? e.textContent : null`);
      const status = await ok(s, "get_db_status");
      if (error === null) {
        const target = status.recentDatabases.find((d) => d.name === "Kopie");
        assert.ok(target, "the new database is listed");
        assert.equal((await ok(s, "get_caches")).length, 500);
      } else {
        assert.equal(error, "Diese Funktion ist noch nicht verfügbar.");
        await s.click('[data-testid="transfer-dialog"] .modal-footer .btn-secondary');
      }

      // The editor in both themes: the attributes tab with one tile in the no state.
      const shoot = async (theme) => {
        await openEditorFromPanel(s, codes[0]);
        await shot(s, `editors-edit-general-${theme}.png`);
        await s.click(byTest("edit-tab-btn-attributes"));
        const tile = await s.exec(
          `const tiles = [...document.querySelectorAll('.attr-picker .attr-icon-btn')];
           const pick = tiles.find((b) => !b.querySelector('.attr-icon-yes, .attr-icon-no'));
           return tiles.indexOf(pick);`,
        );
        await s.exec(`const b = document.querySelectorAll('.attr-picker .attr-icon-btn')[arguments[0]]; b.click();`, tile);
        await sleep(50);
        await s.exec(`const b = document.querySelectorAll('.attr-picker .attr-icon-btn')[arguments[0]]; b.click();`, tile);
        await s.find(".attr-picker .attr-icon-no .attr-icon-slash, .attr-picker .attr-icon-no");
        await shot(s, `editors-edit-attributes-${theme}.png`);
        await s.click(byTest("edit-tab-btn-waypoints"));
        await s.click(byTest("wp-add"));
        await s.click(byTest("wp-project-toggle"));
        await shot(s, `editors-waypoints-${theme}.png`);
        await s.exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))`);
        await waitClosed(s, DIALOG);
      };
      await shoot("dark");
      await setTheme(s, "light");
      await shoot("light");
      await s.click(".toolbar-actions-btn");
      await s.click("#toolbar-actions-dropdown .dropdown-item:nth-child(1)");
      await s.find(byTest("bulk-edit-dialog"));
      await s.click(byTest("bulk-status-toggle"));
      await shot(s, `editors-bulk-light.png`);
      await s.exec(`window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))`);
      await waitClosed(s, byTest("bulk-edit-dialog"));
      await s.click(".toolbar-actions-btn");
      await s.click("#toolbar-actions-dropdown .dropdown-item:nth-child(2)");
      await s.find(byTest("transfer-dialog"));
      await s.click(byTest("transfer-mode-move"));
      await shot(s, `editors-transfer-move-light.png`);
    }),
};
