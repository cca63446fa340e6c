// The macros tab in the real window: a new macro typed, saved, searched and replaced, dry-run, renamed,
// exported, a file imported through the menu, every macro deleted until the example comes back; and the
// GUI example run with its form confirmed and the table reloaded with the user data it wrote.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import assert, { withProgram } from "./assert.mjs";
import { ok, reload, sleep } from "./page.mjs";
import { sharedTestdata } from "./webdriver.mjs";

const POCKET_QUERY = sharedTestdata("cachebox3/GS_PQ/6004539_HomeZone.gpx");

const macroDir = (s) => join(s.dataHome, "com.sorvane.app", "macros");
const areaValue = "return document.getElementById('macro-code-input').value";
const listNames = `return [...document.querySelectorAll('.macro-list-entry')].map((li) => li.getAttribute('data-name'))`;

/** Replaces an input's whole text by typing, as a user would after selecting all. */
async function replaceText(s, css, text) {
  await s.find(css);
  await s.exec(`const el = document.querySelector(${JSON.stringify(css)}); el.focus(); el.select(); return true;`);
  const id = await s.find(css);
  // A line feed is the Enter key.
  await s.cmd("POST", `/element/${id}/value`, { text: text.replace(/\n/g, "\uE007") });
}

async function waitForValue(s, css, expected) {
  await s.waitFor(`return document.querySelector(${JSON.stringify(css)})?.value === ${JSON.stringify(expected)}`);
}

async function openMacrosTab(s) {
  await s.click("#tab-macros");
  await s.find("#macro-workspace");
  await s.waitFor(`return document.querySelectorAll('.macro-list-entry').length > 0`);
}

export const flows = {
  "a macro is written, saved, replaced, dry-run, renamed, exported, imported and deleted": async () => {
    await withProgram(async (s) => {
      await ok(s, "create_database", { name: "Makro" });
      await ok(s, "import_gpx_files", { paths: [POCKET_QUERY] });
      await reload(s);
      await openMacrosTab(s);
      // The empty folder got the example.
      assert.deepEqual(await s.exec(listNames), ["Beispiel_Makro"]);

      await s.click("#macro-new-btn");
      await waitForValue(s, "#macro-name-input", "Makro_1");
      await replaceText(s, "#macro-code-input", 'for c in caches() { set_user_data(c.gc_code, 2, "Probe"); }\nprint("hallo welt");\nprint("welt");\n');
      await replaceText(s, "#macro-name-input", "Tour");
      await s.click("#macro-save-btn");
      await s.waitFor(`${listNames}.includes("Tour")`);
      assert.match(readFileSync(join(macroDir(s), "Tour.rhai"), "utf8"), /\nprint\("hallo welt"\);\nprint\("welt"\);\n$/);

      // Find and replace.
      await s.click("#macro-find-btn");
      await replaceText(s, "#macro-find-input", "welt");
      await s.waitFor(`return document.querySelector('.macro-find-counter')?.textContent === "1 / 2"`);
      await s.click('[aria-label="Ersetzen ein-/ausblenden"]');
      await replaceText(s, "#macro-replace-input", "Sorvane");
      await s.exec(`[...document.querySelectorAll('.macro-replace-row button')].find((b) => b.textContent === "Alle ersetzen").click(); return true;`);
      await s.waitFor(`return document.getElementById('macro-code-input').value.endsWith('print("hallo Sorvane");\\nprint("Sorvane");\\n')`);

      // A dry run shows its output; the unsaved text is run as it stands and nothing is stored.
      await s.click("#macro-dry-run-btn");
      await s.waitFor(`return document.querySelector('.macro-status-pill')?.textContent === "Testlauf (nicht gespeichert)"`);
      assert.equal(await s.text(".macro-console-output"), "hallo Sorvane\nSorvane");
      assert.match(readFileSync(join(macroDir(s), "Tour.rhai"), "utf8"), /hallo welt/);
      const afterDry = await ok(s, "get_caches", {});
      assert.ok(afterDry.length > 0 && afterDry.every((c) => c.userData2 !== "Probe"));

      // Rename: saved under the new name, the old file gone.
      await replaceText(s, "#macro-name-input", "Tour 2");
      await s.click("#macro-save-btn");
      await s.waitFor(`const n = ${listNames.replace("return ", "")}; return n.includes("Tour 2") && !n.includes("Tour")`);
      assert.equal(existsSync(join(macroDir(s), "Tour.rhai")), false);
      assert.match(readFileSync(join(macroDir(s), "Tour 2.rhai"), "utf8"), /hallo Sorvane/);

      // Export through the save dialog.
      const exported = join(s.dataHome, "export.rhai");
      s.setDialogAnswers([exported]);
      await s.click("#macro-export-btn");
      for (let i = 0; i < 100 && !existsSync(exported); i++) await sleep(100);
      assert.match(readFileSync(exported, "utf8"), /hallo Sorvane/);

      // Import through the menu: the imported macro is opened.
      const source = join(s.dataHome, "Importiert.rhai");
      writeFileSync(source, 'print("von aussen");\n');
      s.setDialogAnswers([[source]]);
      await s.click("#import-menu-btn");
      await s.click("#import-menu-macro");
      await waitForValue(s, "#macro-name-input", "Importiert");
      await s.waitFor(`${areaValue} === 'print("von aussen");\\n'`);

      // Deleting every macro brings the example back, opened.
      for (const name of ["Importiert", "Tour 2", "Beispiel_Makro"]) {
        s.setDialogAnswers([true]);
        await s.click(`.macro-list-entry[data-name="${name}"] .macro-list-delete`);
        await s.waitFor(`return !document.querySelector('.macro-list-entry[data-name="${name}"]') || ${JSON.stringify(name)} === "Beispiel_Makro"`);
        await sleep(200);
      }
      await s.waitFor(`const n = ${listNames.replace("return ", "")}; return n.length === 1 && n[0] === "Beispiel_Makro"`);
      await waitForValue(s, "#macro-name-input", "Beispiel_Makro");
    });
  },

  "the GUI example runs with its form confirmed and the table shows the user data it wrote": async () => {
    await withProgram(async (s) => {
      await ok(s, "create_database", { name: "Makro" });
      await ok(s, "import_gpx_files", { paths: [POCKET_QUERY] });
      await reload(s);
      await openMacrosTab(s);
      await s.click("#macro-gui-example-btn");
      await waitForValue(s, "#macro-name-input", "Beispiel_GUI_Makro");
      await s.click("#macro-run-btn");
      await s.find("#macro-ui-min_fav");
      await replaceText(s, "#macro-ui-min_fav", "0");
      await replaceText(s, "#macro-ui-tag", "E2E-Markiert");
      await s.click("#macro-ui-only_unfound");
      await s.click(".macro-ui-footer .btn-primary");
      // The closing alert of the example.
      await s.waitFor(`return document.getElementById('macro-ui-title')?.textContent === "Ergebnis"`);
      await s.click(".macro-ui-footer .btn-primary");
      await s.waitFor(`return document.querySelector('.macro-status-pill')?.textContent === "Erfolgreich"`);
      const caches = await ok(s, "get_caches", {});
      const marked = caches.filter((c) => c.userData1 === "E2E-Markiert").map((c) => c.gcCode).sort();
      assert.ok(marked.length > 0, JSON.stringify(caches[0]));
      // The quick search looks into the user data: only a reloaded list finds the new text.
      await s.click("#tab-caches");
      await replaceText(s, "#cache-search-input", "E2E-Markiert");
      await s.waitFor(`return document.querySelectorAll("tbody tr[data-gc-code]").length > 0`);
      const shown = await s.exec(`return [...document.querySelectorAll("tbody tr[data-gc-code]")].map((r) => r.getAttribute("data-gc-code")).sort()`);
      assert.deepEqual(shown.filter((code) => !marked.includes(code)), []);
    });
  },
};
