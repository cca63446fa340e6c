// A macro's popup form in the real window: filled and confirmed, its values reach the run; a reload of
// the page while the form is open ends the run.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import assert, { withProgram } from "./assert.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const FORM_MACRO = `
let r = show_form(#{ title: "Wer?", fields: [
    #{ id: "name", label: "Name", required: true },
    #{ id: "menge", type: "number", label: "Menge", value: 2 },
    #{ id: "ok", type: "checkbox", label: "Bestätigt" }
] });
print(r.button);
print(r.values.name);
print(r.values.menge + 1);
print(r.values.ok);
`;

// Starts a run from the page without waiting; its answer lands in window.__macroResult.
const startRun = (code) => `
  window.__macroResult = undefined;
  window.__SORVANE__.invoke("run_macro", { code: ${JSON.stringify(code)}, dryRun: false, filteredGcCodes: [], selectedGcCodes: [] })
    .then((v) => { window.__macroResult = v; }, (e) => { window.__macroResult = { error: String(e) }; });
  return true;`;

export const flows = {
  "a form macro is filled in the dialog and its values come back to the run": async () => {
    await withProgram(async (s) => {
      const created = await s.invoke("create_database", { name: "Makro" });
      assert.equal(created.ok, true, created.error);
      await s.exec(startRun(FORM_MACRO));
      await s.find("#macro-ui-name");
      assert.equal(await s.text("#macro-ui-title"), "Wer?");
      // The first field has the focus: typing goes straight into it.
      await s.waitFor("return document.activeElement?.id === 'macro-ui-name'", 3000);
      // A required field left blank refuses the answer.
      await s.click(".macro-ui-footer .btn-primary");
      await s.waitFor(`return !!document.querySelector('.macro-ui-modal .modal-error')`);
      await s.type("#macro-ui-name", "Anna");
      await s.click("#macro-ui-ok");
      await s.click(".macro-ui-footer .btn-primary");
      await s.waitFor("return window.__macroResult !== undefined");
      const result = await s.exec("return window.__macroResult");
      assert.equal(result.success, true, JSON.stringify(result));
      assert.deepEqual(result.output, ["ok", "Anna", "3", "true"]);
      assert.equal(await s.exec("return document.querySelector('.macro-ui-modal') === null"), true);
    });
  },

  "the form example marks the caches the form asks for and stores their user data": async () => {
    await withProgram(async (s) => {
      const created = await s.invoke("create_database", { name: "Makro" });
      assert.equal(created.ok, true, created.error);
      const setup = await s.invoke("run_macro", {
        code: `create_cache("GC1", "Eins"); set_favorite_points("GC1", 30); create_cache("GC2", "Zwei"); set_favorite_points("GC2", 10);`,
        dryRun: false, filteredGcCodes: [], selectedGcCodes: [],
      });
      assert.equal(setup.ok && setup.value.success, true, JSON.stringify(setup));
      const example = await s.invoke("get_gui_example_macro_code", {});
      assert.equal(example.ok, true, example.error);
      await s.exec(`
        window.__macroResult = undefined;
        window.__SORVANE__.invoke("run_macro", { code: ${JSON.stringify(example.value)}, dryRun: false, filteredGcCodes: ["GC1", "GC2"], selectedGcCodes: [] })
          .then((v) => { window.__macroResult = v; }, (e) => { window.__macroResult = { error: String(e) }; });
        return true;`);
      await s.find("#macro-ui-tag");
      assert.equal(await s.text("#macro-ui-title"), "Caches interaktiv markieren");
      // Its first field, the radio group, has the focus on its checked option.
      await s.waitFor("const f = document.activeElement; return f?.name === 'macro-ui-source' && f.checked", 3000);
      await s.click(".macro-ui-footer .btn-primary");  // "Caches markieren" with the form's defaults
      await s.waitFor(`return document.querySelector('#macro-ui-title')?.textContent === 'Ergebnis'`);
      await s.click(".macro-ui-footer .btn-primary");  // the result's alert
      await s.waitFor("return window.__macroResult !== undefined");
      const result = await s.exec("return window.__macroResult");
      assert.equal(result.success, true, JSON.stringify(result));
      assert.equal(result.output.at(-1), "1 Caches in Benutzerdaten 1 markiert.");
      assert.deepEqual(result.changedGcCodes, ["GC1"]);
      const stored = await s.invoke("run_macro", {
        code: `print(get_cache("GC1").user_data_1); print(get_cache("GC2").user_data_1);`,
        dryRun: true, filteredGcCodes: [], selectedGcCodes: [],
      });
      assert.deepEqual(stored.value.output, ["Top-Cache", ""]);
    });
  },

  "reloading the page while a form is open ends the run": async () => {
    await withProgram(async (s) => {
      const created = await s.invoke("create_database", { name: "Makro" });
      assert.equal(created.ok, true, created.error);
      await s.exec(startRun(FORM_MACRO));
      await s.find("#macro-ui-name");
      await s.exec("location.reload(); return true;");
      const log = join(s.dataHome, "com.sorvane.app", "error.log");
      for (let i = 0; i < 100; i++) {
        if (existsSync(log) && readFileSync(log, "utf8").includes("Script terminated")) break;
        await sleep(100);
      }
      assert.match(readFileSync(log, "utf8"), /\[macro\.run\] Zeile 2: Script terminated/);
      // The program goes on serving the page.
      await s.waitFor("return !!window.__SORVANE__");
      const again = await s.invoke("run_macro", { code: "print(1);", dryRun: false, filteredGcCodes: [], selectedGcCodes: [] });
      assert.equal(again.ok, true, again.error);
      assert.deepEqual(again.value.output, ["1"]);
    });
  },
};
