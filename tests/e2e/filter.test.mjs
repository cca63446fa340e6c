// The quick search, the filter dialog and saved filters in the real program,
// on an imported pocket query of 500 caches.
import assert, { withProgram } from "./assert.mjs";
import { ok, reload, sleep } from "./page.mjs";
import { sharedTestdata } from "./webdriver.mjs";

const POCKET_QUERY = sharedTestdata("cachebox3/GS_PQ/6004539_HomeZone.gpx");
const ROWS = ".cache-table tbody tr[data-gc-code]";
const CTRL = "\uE009";

async function openPocketQuery(s) {
  await ok(s, "create_database", { name: "HomeZone" });
  await ok(s, "import_gpx_files", { paths: [POCKET_QUERY] });
  await reload(s);
  await s.waitFor("return document.querySelector('.result-count')?.textContent === '500 Caches'", 30000);
}

const resultCount = (s) => s.exec("return document.querySelector('.result-count').textContent");
const allRowCodes = (s) =>
  s.run(
    // The table renders a window of rows; scroll through it to read every code.
    `const done = arguments[0];
     const el = document.querySelector('.table-scroll');
     const codes = new Set();
     el.scrollTop = 0;
     const step = () => {
       document.querySelectorAll(${JSON.stringify(ROWS)}).forEach((r) => codes.add(r.dataset.gcCode));
       if (el.scrollTop + el.clientHeight >= el.scrollHeight - 1) { el.scrollTop = 0; done([...codes].sort()); return; }
       el.scrollTop += el.clientHeight;
       requestAnimationFrame(() => requestAnimationFrame(step));
     };
     requestAnimationFrame(step);`,
  );

/** Chooses an option of a select element the way React hears it. */
const choose = (s, css, value) =>
  s.exec(
    `const el = document.querySelector(arguments[0]);
     el.value = arguments[1];
     el.dispatchEvent(new Event('change', { bubbles: true }));`,
    css,
    value,
  );

const clickPill = (s, text) =>
  s.exec(
    `const pill = [...document.querySelectorAll('.filter-toggle-pill')].find((p) => p.firstChild && p.textContent.startsWith(arguments[0]));
     pill.click();`,
    text,
  );

const clickTab = (s, tab) => s.click(`.filter-tabs button[data-tab="${tab}"]`);
const matchLine = (n) => `${n} von 500 Caches entsprechen dem Filter`;

export const flows = {
  "quick search, a typical filter and a description rule narrow the list": () =>
    withProgram(async (s) => {
      await openPocketQuery(s);
      const [first] = await ok(s, "get_caches");
      const word = first.name.split(/\s+/)[0];
      await s.type("#cache-search-input", `${first.gcCode.toLowerCase()} ${word}`);
      await s.waitFor(`return document.querySelectorAll(${JSON.stringify(ROWS)}).length === 1`);
      assert.equal(await s.exec(`return document.querySelector(${JSON.stringify(ROWS)}).dataset.gcCode`), first.gcCode);
      assert.equal(await resultCount(s), "1 / 500 Caches");
      await s.click(".search-box .icon-btn-clear");
      await s.waitFor("return document.querySelector('.result-count').textContent === '500 Caches'");

      // Ctrl+F from elsewhere focuses the search box and selects its text.
      await s.type("#cache-search-input", "Tradi");
      await s.click(".result-count");
      await s.cmd("POST", "/actions", {
        actions: [{ type: "key", id: "kb", actions: [{ type: "keyDown", value: CTRL }, { type: "keyDown", value: "f" }, { type: "keyUp", value: "f" }, { type: "keyUp", value: CTRL }] }],
      });
      await s.waitFor(
        "const el = document.getElementById('cache-search-input'); return document.activeElement === el && el.selectionStart === 0 && el.selectionEnd === el.value.length && el.value.length > 0",
      );
      await s.click(".search-box .icon-btn-clear");
      await s.waitFor("return document.querySelector('.result-count').textContent === '500 Caches'");

      // A type and a maximum difficulty: the preview promises what the table then shows.
      await s.click(".filter-open-btn");
      await s.find("#filter-dialog");
      await clickPill(s, "Traditional Cache");
      await choose(s, "#filter-dmax", "2");
      const expected = (await ok(s, "get_caches")).filter((c) => c.cacheType === "Traditional Cache" && c.difficulty !== null && c.difficulty <= 2).length;
      await s.waitFor(`return document.querySelector('.filter-preview-count').textContent === ${JSON.stringify(matchLine(expected))}`);
      await s.click(".filter-apply-btn");
      await s.waitFor(`return document.querySelector('.result-count').textContent === '${expected} / 500 Caches'`);
      assert.equal(await s.exec("return document.querySelector('.filter-open-btn .filter-active-badge').textContent"), "2");
      await s.click(".toolbar-reset-btn");
      await s.waitFor("return document.querySelector('.result-count').textContent === '500 Caches'");

      // A word from one listing: preview and table show what the back end answers for the same groups.
      const detail = await ok(s, "get_cache_detail", { gcCode: first.gcCode });
      const words = `${detail.longDescription ?? ""} ${detail.shortDescription ?? ""}`
        .replace(/<[^>]*>/g, " ")
        .split(/[^A-Za-zÄÖÜäöüß]+/)
        .filter((w) => w.length >= 6);
      assert.ok(words.length > 0, "the first listing has a long word");
      const term = words.sort((a, b) => b.length - a.length)[0];
      const groups = [{ combinator: "and", rules: [{ field: "long", operator: "contains", term, combinator: "and" }] }];
      const matched = (await ok(s, "match_description_rules", { groups })).sort();
      assert.ok(matched.includes(first.gcCode));
      await s.click(".filter-open-btn");
      await clickTab(s, "advanced");
      await s.click(".filter-adv-section .btn-primary");
      await s.type(".filter-adv-section .desc-rule-term", term);
      await s.waitFor(`return document.querySelector('.filter-preview-count').textContent === ${JSON.stringify(matchLine(matched.length))}`);
      await s.click(".filter-apply-btn");
      await s.waitFor(`return document.querySelector('.result-count').textContent === '${matched.length} / 500 Caches'`);
      assert.deepEqual(await allRowCodes(s), matched);
    }),

  "a saved filter comes back after a reload and is marked while unchanged": () =>
    withProgram(async (s) => {
      await openPocketQuery(s);
      await s.click(".filter-open-btn");
      await s.find("#filter-dialog");
      await clickPill(s, "Multi-cache");
      await choose(s, "#filter-found", "unfound");
      await s.click(".filter-preset-start-save");
      await s.type(".filter-preset-input", "Offene Multis");
      await s.click(".filter-preset-save-btn");
      await s.waitFor("return [...document.querySelectorAll('.filter-preset-select option')].some((o) => o.textContent === 'Offene Multis' && o.selected)");
      await s.click(".filter-apply-btn");
      await s.waitFor("return document.querySelector('.result-count').textContent !== '500 Caches'");
      const count = await resultCount(s);
      const rows = await allRowCodes(s);

      await reload(s);
      await s.waitFor("return document.querySelector('.result-count')?.textContent === '500 Caches'", 30000);
      const id = await s.exec("return [...document.querySelector('.toolbar-preset-select').options].find((o) => o.textContent === 'Offene Multis').value");
      await choose(s, ".toolbar-preset-select", id);
      await s.waitFor(`return document.querySelector('.result-count').textContent === ${JSON.stringify(count)}`);
      assert.deepEqual(await allRowCodes(s), rows);
      assert.ok(await s.exec("return document.querySelector('.toolbar-preset-box').classList.contains('has-active')"));

      // One changed field: the preset is no longer marked.
      await s.click(".filter-open-btn");
      await choose(s, "#filter-dmin", "2");
      await s.click(".filter-apply-btn");
      await s.waitFor("return !document.querySelector('.toolbar-preset-box').classList.contains('has-active')");
      assert.equal(await s.exec("return document.querySelector('.toolbar-preset-select').value"), "");

      // Pictures of the four tabs in both themes.
      for (const theme of ["dark", "light"]) {
        if (theme === "light") {
          await ok(s, "save_app_settings", { settings: { ...(await ok(s, "get_app_settings")), theme: "light" } });
          await reload(s);
          await s.waitFor("return document.documentElement.dataset.theme === 'light' && !!document.querySelector('.filter-open-btn')", 30000);
        }
        await s.click(".filter-open-btn");
        await s.find("#filter-dialog");
        await choose(s, ".filter-preset-select", id);
        for (const tab of ["standard", "userData", "logs", "advanced"]) {
          await clickTab(s, tab);
          await sleep(300);
          await s.screenshot(`filter-${tab}-${theme}.png`);
          if (tab === "standard") {
            for (const [part, top] of [["middle", 560], ["end", 100000]]) {
              await s.exec("document.querySelector('.filter-modal-body').scrollTop = arguments[0]", top);
              await sleep(200);
              await s.screenshot(`filter-standard-${part}-${theme}.png`);
            }
          }
        }
        // Delete the preset from the dialog at the end.
        if (theme === "light") {
          await s.click(".filter-preset-del-btn");
          await s.waitFor("return ![...document.querySelectorAll('.filter-preset-select option')].some((o) => o.textContent === 'Offene Multis')");
        } else {
          await s.click("#filter-dialog .modal-header .icon-btn");
        }
      }
      assert.deepEqual(await ok(s, "get_saved_filters"), []);
    }),
};
