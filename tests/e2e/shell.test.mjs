// The application shell against the real program: collections are created,
// filled, switched, renamed, backed up and deleted from the interface.
import { existsSync } from "node:fs";
import { join } from "node:path";
import assert, { withProgram } from "./assert.mjs";
import { createFromTopBar, waitText, waitToast } from "./page.mjs";
import { sharedTestdata } from "./webdriver.mjs";

const HOME_ZONE = sharedTestdata("cachebox3/GS_PQ/6004539_HomeZone.gpx");

const paint = () => new Promise((r) => setTimeout(r, 300)); // the window paints a moment after the DOM changes
const textOf = (id) => `return (document.getElementById(${JSON.stringify(id)}) || {}).textContent`;

export const flows = {
  "a collection is created, filled, switched, renamed, backed up and deleted": () =>
    withProgram(async (s) => {
      await s.find("#db-switcher-btn");
      assert.equal(await s.exec(textOf("db-switcher-btn")), "Keine DB gewählt");

      await createFromTopBar(s, "E2E Harz");
      await waitToast(s, "„E2E Harz“ in AppData angelegt");

      const imported = await s.invoke("import_gpx_files", { paths: [HOME_ZONE] });
      assert.equal(imported.ok, true, imported.error);
      const importedCount = (await s.invoke("get_db_status")).value.cacheCount;
      assert.ok(importedCount > 0, "the pocket query brings caches");

      // Another collection, filled through the import menu, then back to the first.
      await createFromTopBar(s, "E2E Eifel");
      await s.click("#tab-databases");
      s.setDialogAnswers([[HOME_ZONE]]);
      await s.click("#import-menu-btn");
      await s.click("#import-menu-gpx");
      await s.waitFor(`return document.querySelector('#tab-caches').className.includes('active') &&
        document.querySelector('#tab-caches .tab-count').textContent === '${importedCount}'`, 30000);
      // The import ends with its summary, which is closed before going on.
      await s.click('[data-testid="import-summary-ok"]');
      await s.waitFor(`return !document.querySelector('[data-testid="import-summary"]')`);
      await s.click("#db-switcher-btn");
      await s.click('#db-dropdown [data-db-name="E2E Harz"]');
      await waitText(s, "db-switcher-btn", "E2E Harz");
      await waitToast(s, `Gewechselt zu „E2E Harz“ (${importedCount} Caches).`);
      assert.equal(await s.exec("return document.querySelector('#tab-caches .tab-count').textContent"), String(importedCount));
      // The list of the pocket query is shown again; its first code leads the list.
      await s.waitFor("return (document.querySelector('.caches-tab') || {}).textContent.includes('GC10AC4')");
      await s.click("#db-switcher-btn");
      await s.find("#db-dropdown");
      await paint();
      await s.screenshot("shell-topbar.png");
      await s.click("#db-switcher-btn");

      await s.click("#tab-databases");
      await s.click('tr[data-db-name="E2E Harz"] .db-action-rename');
      await s.type("#rename-db-name-input", "E2E Brocken");
      await s.click("#rename-db-submit");
      await waitText(s, "db-active-name", "E2E Brocken");
      await waitToast(s, "„E2E Harz“ wurde in „E2E Brocken“ umbenannt.");

      const backup = join(s.dataHome, "backups", "brocken-copy.db");
      s.setDialogAnswers([backup]);
      await s.click("#db-tab-backup");
      await waitToast(s, "Backup der Datenbank „E2E Brocken“ erfolgreich gespeichert.");
      assert.ok(existsSync(backup), "the backup file exists");
      await paint();
      await s.screenshot("shell-databases.png");

      const dbFile = await s.exec("return document.querySelector('tr.row-active-db .db-path-cell').title");
      s.setDialogAnswers([false]);
      await s.click('tr[data-db-name="E2E Brocken"] .db-action-delete');
      await new Promise((r) => setTimeout(r, 500));
      assert.ok(existsSync(dbFile), "a cancelled confirmation keeps the file");
      s.setDialogAnswers([true]);
      await s.click('tr[data-db-name="E2E Brocken"] .db-action-delete');
      await waitToast(s, "„E2E Brocken“ wurde gelöscht.");
      await waitText(s, "db-active-name", "Keine Datenbank geöffnet");
      assert.equal(existsSync(dbFile), false, "the deleted file is gone");
      assert.equal(await s.exec("return !!document.querySelector('tr[data-db-name=\"E2E Brocken\"]')"), false);
      await paint();
      await s.screenshot("shell-databases-after-delete.png");
    }),

  "names that differ only in letter case are two collections; a name too long for a file is refused in the dialog": () =>
    withProgram(async (s) => {
      await s.find("#db-switcher-btn");
      await createFromTopBar(s, "HomeZone Müllheim");
      await createFromTopBar(s, "homezone müllheim");

      // Exact names, read in the page: an attribute selector could fold the case.
      const marks = (items, isActive, hasSwitch) =>
        s.exec(`return [...document.querySelectorAll(${JSON.stringify(items)})].map((e) =>
          [e.dataset.dbName, e.matches(${JSON.stringify(isActive)}), !!e.querySelector(${JSON.stringify(hasSwitch)})])`);
      await s.click("#db-switcher-btn");
      await s.find("#db-dropdown");
      assert.deepEqual(await marks("#db-dropdown .db-recent-item", ".active", ".dropdown-check"), [
        ["homezone müllheim", true, true],
        ["HomeZone Müllheim", false, false],
      ]);
      await s.click("#db-switcher-btn");
      await s.click("#tab-databases");
      const rows = await marks("tr[data-db-name]", ".row-active-db", ".db-action-switch");
      assert.deepEqual(rows.sort(), [
        ["HomeZone Müllheim", false, true],
        ["homezone müllheim", true, false],
      ]);
      await s.exec(`[...document.querySelectorAll("tr[data-db-name]")]
        .find((r) => r.dataset.dbName === "HomeZone Müllheim").querySelector(".db-action-switch").click()`);
      await waitText(s, "db-switcher-btn", "HomeZone Müllheim");
      await waitToast(s, "Gewechselt zu „HomeZone Müllheim“");
      await s.click(".toast-close");

      // 130 "ü" are 260 bytes: refused before any file is made, inside the dialog.
      await s.click("#db-switcher-btn");
      await s.click("#db-menu-new");
      await s.type("#new-db-name-input", "ü".repeat(130));
      await s.click("#new-db-submit");
      await waitText(s, "new-db-error", "Der Name ist zu lang (höchstens 244 Bytes in UTF-8).");
      assert.equal(
        await s.exec(`const card = document.getElementById("new-db-dialog");
          const r = document.getElementById('new-db-error').getBoundingClientRect(), c = card.getBoundingClientRect();
          return r.left >= c.left && r.right <= c.right`),
        true,
        "the error stays inside the dialog",
      );
      await s.click("#new-db-dialog .modal-footer .btn-secondary");

      // Renamed to its own name: nothing changes, so nothing is reported.
      await s.exec(`[...document.querySelectorAll("tr[data-db-name]")]
        .find((r) => r.dataset.dbName === "HomeZone Müllheim").querySelector(".db-action-rename").click()`);
      await s.find("#rename-db-name-input");
      await s.click("#rename-db-submit");
      await s.waitFor("return !document.getElementById('rename-db-dialog')");
      await new Promise((r) => setTimeout(r, 500));
      assert.equal(await s.exec("return document.querySelectorAll('.toast').length"), 0);
    }),

  "files dropped on the window go into the open collection": () =>
    withProgram(async (s) => {
      await s.find("#db-switcher-btn");
      await createFromTopBar(s, "E2E Drop");
      // The page sends the drop event itself, in the form the window's native drop sends it.
      const drop = (type, paths) =>
        s.run("const [p, done] = arguments; Promise.resolve(window.__SORVANE__.emit('sorvane://drag-drop', p)).then(() => done(true));", { type, paths });
      await drop("enter", []);
      await s.waitFor("return !!document.getElementById('drag-drop-overlay')");
      assert.match(await s.text("#drag-drop-overlay"), /Ziel-Datenbank: E2E Drop/);
      await paint();
      await s.screenshot("shell-drop-overlay.png");
      await drop("drop", [HOME_ZONE]);
      await s.waitFor("return !document.getElementById('drag-drop-overlay')");
      await s.waitFor("return document.querySelector('#tab-caches .tab-count').textContent === '500'", 30000);
    }),
};
