// Every main view at the window widths a user has, in both languages and both themes, on imported real files:
// nothing a user must read is cut, and no view scrolls sideways as a whole. Screenshots of each view go to the
// run's screenshot folder.
import assert, { withProgram } from "./assert.mjs";
import { measure } from "./layout_checks.mjs";
import { ok, reload, sleep } from "./page.mjs";
import { sharedTestdata } from "./webdriver.mjs";

const FILES = [
  "cachebox3/GS_PQ/6004539_HomeZone.gpx",
  "cachebox3/GS_PQ/6004539_HomeZone-wpts.gpx",
  "cachebox3/GC2T9RW.gpx",
  "cachebox3/GC52BKF.gpx",
  "cachebox3/OCF19A.gpx",
  "cachebox3/GSAK_1_1.gpx",
  "gpsbabel/gc/GC7FA4.gpx",
  "gpsbabel/gc/GCGCA8.gpx",
].map(sharedTestdata);
const WIDTHS = [800, 1100, 1400];
const ROWS = ".cache-table tbody tr[data-gc-code]";

async function setWidth(s, width) {
  await s.cmd("POST", "/window/rect", { width, height: 800 });
  await s.waitFor(`return window.innerWidth === ${width}`);
  await sleep(300);
}

async function useSettings(s, patch) {
  await ok(s, "save_app_settings", { settings: { ...(await ok(s, "get_app_settings")), ...patch } });
  await reload(s);
  await s.waitFor(`return document.documentElement.lang === '${patch.language}' && document.querySelectorAll(${JSON.stringify(ROWS)}).length > 0`, 30000);
}

const choose = (s, css, value) =>
  s.exec(`const el = document.querySelector(arguments[0]); el.value = arguments[1]; el.dispatchEvent(new Event('change', { bubbles: true }));`, css, value);

/** A filter with two description rules, so the toolbar shows its reset button and the rule editor its and/or choice. */
async function openRuleEditor(s) {
  await s.click("#tab-caches");
  await s.click(".filter-open-btn");
  await s.find("#filter-dialog");
  await openFilterTab(s, "advanced");
  await s.find(".filter-adv-section");
  if (!(await s.exec("return document.querySelectorAll('.filter-adv-section .desc-rule-row').length >= 2"))) {
    await s.exec("document.querySelector('.filter-adv-section .filter-section-head .btn-primary').click()");
    await s.exec("document.querySelector('.filter-adv-section .filter-section-head .btn-primary').click()");
    await s.waitFor("return document.querySelectorAll('.filter-adv-section .desc-rule-row').length >= 2");
    await s.type(".filter-adv-section .desc-rule-row:first-child .desc-rule-term", "a");
  }
  await choose(s, ".filter-adv-section .desc-rule-row:first-child .desc-rule-field", "both");
  await sleep(300);
}

// A click through the page: WebDriver's own may land beside the tab while the dialog still moves in.
async function openFilterTab(s, tab) {
  await s.find(`.filter-tabs button[data-tab="${tab}"]`);
  await s.exec(`document.querySelector('.filter-tabs button[data-tab="${tab}"]').click()`);
  await s.waitFor(`return document.querySelector('.filter-tabs button[data-tab="${tab}"]').getAttribute('aria-selected') === 'true'`);
}

/** The log rules show their first row of their own; a user-data rule is added. */
const openLogRules = (s) => openFilterTab(s, "logs");
async function openUserDataRules(s) {
  await openFilterTab(s, "userData");
  if (!(await s.exec("return !!document.querySelector('.filter-adv-section .desc-rule-row')"))) {
    await s.exec("document.querySelector('.filter-adv-section .filter-section-head .btn-primary').click()");
    await s.find(".filter-adv-section .desc-rule-row");
  }
}

async function applyFilter(s) {
  await s.click(".filter-apply-btn");
  await s.waitFor("return !document.getElementById('filter-dialog') && !!document.querySelector('.toolbar-reset-btn')");
}

async function openStats(s) {
  await s.click("#tab-caches");
  await s.click(".toolbar-tools-btn");
  await s.find("#toolbar-tools-dropdown");
  await s.exec(`[...document.querySelectorAll('#toolbar-tools-dropdown .dropdown-item')][0].click()`);
  await s.find("#stats-tab [data-testid=stats-kpis]");
}

async function openMacros(s) {
  await s.click("#tab-macros");
  await s.find("#macro-workspace");
  await s.waitFor("return document.querySelectorAll('.macro-list-entry').length > 0");
  if (!(await s.exec("return !!document.getElementById('macro-replace-input')"))) {
    await s.click("#macro-find-btn");
    await s.find("#macro-find-input");
    await s.exec(`document.querySelector('.macro-find-row button[aria-expanded], .macro-find-row .macro-find-toggle')?.click()`);
  }
  if (!(await s.exec("return !!document.querySelector('.macro-status-pill')"))) {
    await s.click("#macro-dry-run-btn");
    await s.waitFor("return !!document.querySelector('.macro-status-pill')", 30000);
  }
}

/** The views in the order the flow opens them: how to get there and where its pictures come from. */
const VIEWS = [
  { view: "stats", open: openStats, shots: ["stats-kpis", "stats-types", "stats-milestones", "stats-calendar"] },
  { view: "rules", open: openRuleEditor, shots: ["description-rules"] },
  { view: "rules", open: openLogRules, shots: ["log-rules"] },
  { view: "rules", open: openUserDataRules, shots: ["user-data-rules"] },
  { view: "table", open: applyFilter, shots: ["table"] },
  { view: "macros", open: openMacros, shots: ["macros"] },
];

const toolbarHeight = (s) => s.exec("return document.querySelector('.toolbar').offsetHeight");

export const flows = {
  "every view at 800, 1100 and 1400 px in both languages and themes keeps what a user must read": () =>
    withProgram(async (s) => {
      await s.cmd("POST", "/timeouts", { script: 300000 });
      await ok(s, "create_database", { name: "Sammlung" });
      await ok(s, "import_gpx_files", { paths: FILES });
      const faults = [];
      for (const [language, theme] of [["de", "dark"], ["de", "light"], ["en", "dark"], ["en", "light"]]) {
        await useSettings(s, { language, theme });
        for (const width of WIDTHS) {
          const tag = `${language}-${theme}-${width}`;
          await setWidth(s, width);
          await s.click("#tab-caches");
          await s.find(ROWS);
          const unfiltered = await toolbarHeight(s);
          for (const { view, open, shots: parts } of VIEWS) {
            await open(s);
            await sleep(300);
            for (const part of parts) {
              if (part.startsWith("stats-")) await s.exec(`document.querySelector('[data-testid=${part}]').scrollIntoView()`);
              await sleep(150);
              await s.screenshot(`${part}-${tag}.png`);
            }
            for (const fault of [...(await measure(s, view, width)), ...(await measure(s, "topBar", width))]) faults.push(`${tag} ${view}: ${fault}`);
            if (view === "table") {
              const filtered = await toolbarHeight(s);
              if (filtered !== unfiltered) faults.push(`${tag} table: the toolbar grows from ${unfiltered} to ${filtered} px when a filter is set`);
            }
          }
          await s.click("#tab-caches");
          await s.click(".toolbar-reset-btn");
        }
      }
      if (faults.length > 0) console.log(`     ${faults.join("\n     ")}`);
      assert.deepEqual(faults, []);
    }),
};
