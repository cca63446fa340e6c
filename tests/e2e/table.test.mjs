// The cache table in the real program: an imported pocket query, sorting,
// selection, both themes, and the speed figures of a large collection.
import { join } from "node:path";
import assert, { withProgram } from "./assert.mjs";
import { createFromTopBar, ok, reload, sleep } from "./page.mjs";
import { cacheData, writeLargeGpx } from "./large_collection.mjs";
import { sharedTestdata } from "./webdriver.mjs";

const POCKET_QUERY = sharedTestdata("cachebox3/GS_PQ/6004539_HomeZone.gpx");
const ROWS = ".cache-table tbody tr[data-gc-code]";

const rowCodes = (s) => s.exec(`return [...document.querySelectorAll(${JSON.stringify(ROWS)})].map((r) => r.dataset.gcCode)`);

/** Creates caches from the page in batches of concurrent commands; answers the number made. */
async function createCaches(s, count, budgetMs) {
  await s.cmd("POST", "/timeouts", { script: 600000 });
  const started = Date.now();
  let made = 0;
  const batch = 2000;
  while (made < count) {
    const items = Array.from({ length: Math.min(batch, count - made) }, (_, k) => cacheData(made + k));
    const failed = await s.run(
      `const [items, done] = arguments;
       Promise.all(items.map((data) => window.__SORVANE__.invoke("create_cache", { data }).then(() => null, (e) => String(e))))
         .then((r) => done(r.filter((x) => x !== null).slice(0, 3)));`,
      items,
    );
    assert.deepEqual(failed, []);
    made += items.length;
    if (Date.now() - started > budgetMs) break;
  }
  return { made, ms: Date.now() - started };
}

/**
 * Time from `action` until `predicate` holds after a paint, measured in the
 * page; `sync` is the part spent in the action itself (React renders a click
 * at once), the rest is layout, paint and the frame clock.
 */
async function timeInPage(s, action, predicate) {
  return s.run(
    `const done = arguments[0];
     const t0 = performance.now();
     (${action})();
     const sync = performance.now() - t0;
     const check = () => { if (${predicate}) requestAnimationFrame(() => done({ total: Math.round(performance.now() - t0), sync: Math.round(sync) })); else requestAnimationFrame(check); };
     requestAnimationFrame(check);`,
  );
}

/**
 * Script time of one change: from the event until the predicate holds,
 * checked between tasks (not frames), so it counts the handler and the
 * deferred render that filters, sorts and renders, without the frame waits;
 * a style, layout and paint the browser runs before the next check fall in it
 * too. `committed` ends in the microtask after the task that put the result
 * into the page (a MutationObserver), so it holds only the script work;
 * `painted` is the time until the second frame after the result.
 */
async function scriptTimeInPage(s, action, predicate) {
  return s.run(
    `const done = arguments[0];
     let committed = null;
     const observer = new MutationObserver(() => { if (committed === null && (${predicate})) committed = performance.now() - t0; });
     observer.observe(document.body, { subtree: true, childList: true, characterData: true });
     const t0 = performance.now();
     (${action})();
     const sync = performance.now() - t0;
     const ch = new MessageChannel();
     ch.port1.onmessage = () => {
       if (!(${predicate})) { ch.port2.postMessage(0); return; }
       const script = performance.now() - t0;
       observer.disconnect();
       requestAnimationFrame(() => requestAnimationFrame(() => done({ script: Math.round(script), committed: committed === null ? null : Math.round(committed), sync: Math.round(sync), painted: Math.round(performance.now() - t0) })));
     };
     ch.port2.postMessage(0);`,
  );
}

/** Sets a text field's value the way a keystroke does, so React hears it. */
const typeInPage = (css, value) =>
  `() => { const el = document.querySelector(${JSON.stringify(css)}); Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, ${JSON.stringify(value)}); el.dispatchEvent(new Event('input', { bubbles: true })); }`;

/** The filter figures: a search keystroke, clearing it, applying a typical filter, a keystroke in the dialog. */
async function filterFigures(s) {
  const count = "document.querySelector('.result-count').textContent";
  const all = await s.exec(`return ${count}`);
  const searchKey = await scriptTimeInPage(s, typeInPage("#cache-search-input", "q"), `${count} !== ${JSON.stringify(all)}`);
  const searchClear = await scriptTimeInPage(s, "() => document.querySelector('.search-box .icon-btn-clear').click()", `${count} === ${JSON.stringify(all)}`);
  await s.click(".filter-open-btn");
  await s.find("#filter-dialog");
  await s.exec(`for (const type of ['Traditional Cache', 'Multi-cache']) [...document.querySelectorAll('.filter-toggle-pill')].find((p) => p.textContent.startsWith(type)).click();`);
  for (const [id, value] of [["#filter-dmax", "3"], ["#filter-found", "unfound"], ["#filter-avail", "active"]]) {
    await s.exec(`const el = document.querySelector(arguments[0]); el.value = arguments[1]; el.dispatchEvent(new Event('change', { bubbles: true }));`, id, value);
  }
  // One keystroke that narrows the preview: "Cache 1" to "Cache 12".
  await s.type("#filter-name", "Cache 1");
  await sleep(500);
  const preview = "document.querySelector('.filter-preview-count').textContent";
  const before = await s.exec(`return ${preview}`);
  const dialogKey = await scriptTimeInPage(s, typeInPage("#filter-name", "Cache 12"), `${preview} !== ${JSON.stringify(before)}`);
  await s.type("#filter-name", "Brück");
  await sleep(500);
  const apply = await scriptTimeInPage(s, "() => document.querySelector('.filter-apply-btn').click()", `${count} !== ${JSON.stringify(all)}`);
  return { searchKeystroke: searchKey, clearSearch: searchClear, applyTypicalFilter: apply, dialogNameKeystroke: dialogKey };
}

export const flows = {
  "the table shows an imported pocket query, sorts by difficulty and selects a row": () =>
    withProgram(async (s) => {
      await ok(s, "create_database", { name: "T" });
      const imported = await s.invoke("import_gpx_files", { paths: [POCKET_QUERY] });
      if (!imported.ok) {
        // Without the import, a few caches typed in stand for it.
        for (let i = 0; i < 40; i++) await ok(s, "create_cache", { data: cacheData(i) });
      }
      const total = (await ok(s, "get_caches")).length;
      assert.ok(total > 0);
      await reload(s);
      await s.waitFor(`return document.querySelectorAll(${JSON.stringify(ROWS)}).length > 0`, 20000);
      const rendered = (await rowCodes(s)).length;
      assert.equal(rendered, Math.min(total, await s.exec("return Math.ceil((document.querySelector('.table-scroll').clientHeight || 600) / 33) + 30")));
      assert.equal(await s.exec("return document.querySelector('.cache-table thead th').getBoundingClientRect().height"), 34);
      // Rows follow each other every 33 px (the first one also carries half of the header's collapsed border).
      const tops = await s.exec(`return [...document.querySelectorAll(${JSON.stringify(ROWS)})].slice(0, 6).map((r) => r.getBoundingClientRect().top)`);
      for (let i = 2; i < tops.length; i++) assert.equal(tops[i] - tops[i - 1], 33);
      const scrollHeight = await s.exec("return document.querySelector('.table-scroll').scrollHeight");
      assert.ok(Math.abs(scrollHeight - (34 + total * 33)) <= 2, `scroll height ${scrollHeight} for ${total} rows`);

      const byCode = await rowCodes(s);
      assert.deepEqual(byCode, [...byCode].sort((a, b) => a.localeCompare(b)));
      await s.click('th[data-col-id="difficulty"]');
      await s.waitFor("return !!document.querySelector('th[data-col-id=\"difficulty\"] .sort-icon.active')");
      const diffs = await s.exec(`return [...document.querySelectorAll(${JSON.stringify(ROWS)})].map((r) => parseFloat(r.querySelector('td.col-dt').textContent))`);
      assert.deepEqual(diffs, [...diffs].sort((a, b) => a - b));
      const stored = JSON.parse(await ok(s, "get_table_columns"));
      assert.equal(stored.sortField, "difficulty");
      assert.equal(stored.sortDir, "asc");

      const third = (await rowCodes(s))[2];
      await s.click(`tr[data-gc-code="${third}"] td.col-name`);
      await s.waitFor(`return document.querySelector('tr[data-gc-code="${third}"]').classList.contains('selected')`);

      await s.screenshot("table-dark.png");
      await ok(s, "save_app_settings", { settings: { ...(await ok(s, "get_app_settings")), theme: "light" } });
      await reload(s);
      await s.waitFor(`return document.documentElement.dataset.theme === 'light' && document.querySelectorAll(${JSON.stringify(ROWS)}).length > 0`, 20000);
      // The sort came back with the collection's stored preferences.
      assert.ok(await s.exec("return !!document.querySelector('th[data-col-id=\"difficulty\"] .sort-icon.active')"));
      await s.screenshot("table-light.png");
    }),

  "a column grip resizes over its whole width, and a long scroll jump paints rows at once": () =>
    withProgram(async (s) => {
      await ok(s, "create_database", { name: "T" });
      await ok(s, "import_gpx_files", { paths: [POCKET_QUERY] });
      await reload(s);
      await s.waitFor(`return document.querySelectorAll(${JSON.stringify(ROWS)}).length > 0`, 20000);
      const order = () => s.exec("return [...document.querySelectorAll('thead th[data-col-id]')].map((th) => th.dataset.colId)");
      const before = await order();
      const width = (id) => s.exec(`return Math.round(document.querySelector('th[data-col-id="${id}"]').getBoundingClientRect().width)`);
      // Each edge of the name column's grip is the grip itself, not the next header; a drag from its right edge resizes.
      for (const edge of ["left", "right"]) {
        const startWidth = await width("name");
        const at = await s.exec(
          `const grip = document.querySelector('th[data-col-id="name"] .col-resize-handle');
           const r = grip.getBoundingClientRect();
           const x = arguments[0] === 'left' ? r.left + 1 : r.right - 1, y = r.top + r.height / 2;
           const el = document.elementFromPoint(x, y);
           el.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, buttons: 1, clientX: x, clientY: y }));
           return { x, y, hit: el === grip };`,
          edge,
        );
        assert.equal(at.hit, true, `the ${edge} edge of the grip is covered`);
        // The pointer moves and is released in later tasks, as a hand would.
        for (const [type, dx] of [["mousemove", 20], ["mousemove", 40], ["mouseup", 40]]) {
          await sleep(100);
          await s.exec(
            "const [type, x, y] = arguments; window.dispatchEvent(new MouseEvent(type, { bubbles: true, button: 0, buttons: type === 'mouseup' ? 0 : 1, clientX: x, clientY: y }));",
            type,
            at.x + dx,
            at.y,
          );
        }
        await s.waitFor(`return Math.round(document.querySelector('th[data-col-id="name"]').getBoundingClientRect().width) === ${startWidth + 40}`);
        assert.deepEqual(await order(), before);
      }

      // After a jump of many screens the frame that follows shows rows, not the spacer.
      for (const part of [0.5, 1, 0.2]) {
        const hit = await s.run(
          `const [part, done] = arguments;
           const el = document.querySelector('.table-scroll');
           el.scrollTop = Math.round((el.scrollHeight - el.clientHeight) * part);
           requestAnimationFrame(() => {
             const r = el.getBoundingClientRect();
             const row = document.elementFromPoint(r.left + 80, r.top + r.height / 2)?.closest('tr');
             done(row ? row.dataset.gcCode ?? row.className : null);
           });`,
          part,
        );
        assert.match(String(hit), /^GC/, `after a jump to ${part} of the list the frame showed ${hit}`);
      }
    }),

  // SORVANE_IMPORT_GPX names the file for the documented figure (the 10,000-cache pocket query of
  // `gpx_import_bench --generate 20 FILE`); without it a small generated file keeps the run short.
  "speed of a GPX import through the page": () =>
    withProgram(async (s) => {
      await createFromTopBar(s, "Import");
      let gpx = process.env.SORVANE_IMPORT_GPX;
      if (!gpx) {
        gpx = join(s.dataHome, "import.gpx");
        writeLargeGpx(gpx, 2000);
      }
      await s.cmd("POST", "/timeouts", { script: 600000 });
      s.setDialogAnswers([[gpx]]);
      // From the menu press to the summary shown and the imported rows painted (the description
      // index is drained in the background afterwards).
      // The commands the page calls meanwhile, each with its start and answer (ms after the press).
      const { ms, commands } = await s.run(
        `const done = arguments[0];
         const t0 = performance.now();
         const commands = [];
         const handler = window.webkit.messageHandlers.sorvane;
         handler.postMessage = function (message) {
           const mark = { cmd: message.cmd, start: Math.round(performance.now() - t0) };
           commands.push(mark);
           const answer = Object.getPrototypeOf(handler).postMessage.call(handler, message);
           answer.then(() => { mark.end = Math.round(performance.now() - t0); }, () => {});
           return answer;
         };
         const finish = () => { delete handler.postMessage; done({ ms: performance.now() - t0, commands }); };
         document.getElementById('import-menu-btn').click();
         const open = () => {
           const item = document.getElementById('import-menu-gpx');
           if (!item) return requestAnimationFrame(open);
           item.click();
           const check = () => {
             if (document.querySelector('[data-testid="import-summary"]') && document.querySelectorAll(${JSON.stringify(ROWS)}).length > 0)
               requestAnimationFrame(finish);
             else requestAnimationFrame(check);
           };
           requestAnimationFrame(check);
         };
         requestAnimationFrame(open);`,
      );
      const count = (await ok(s, "get_db_status")).cacheCount;
      assert.ok(count > 0);
      // The same list asked for again once the import's after-work has settled, for comparison.
      await new Promise((resolve) => setTimeout(resolve, Number(process.env.SORVANE_IMPORT_SETTLE_MS ?? 0)));
      const listAgainMs = await s.run("const done = arguments[0]; const t0 = performance.now(); window.__SORVANE__.invoke('get_caches', {}).then(() => done(Math.round(performance.now() - t0)));");
      console.log(`     figures ${JSON.stringify({ caches: count, menuToRowsPaintedMs: Math.round(ms), listAgainMs, commands })}`);
    }, { gpuPainting: true }),

  "speed of a large collection": () =>
    withProgram(async (s) => {
      // 20,000 by default to keep the whole run short; SORVANE_TABLE_CACHES=100000 for the documented figures.
      const wanted = Number(process.env.SORVANE_TABLE_CACHES ?? 20000);
      await ok(s, "create_database", { name: "Small" });
      await ok(s, "create_cache", { data: cacheData(999999) });
      await ok(s, "create_database", { name: "Big" });
      const gpx = join(s.dataHome, "large.gpx");
      writeLargeGpx(gpx, wanted);
      await s.cmd("POST", "/timeouts", { script: 600000 });
      const started = Date.now();
      const imported = await s.invoke("import_gpx_files", { paths: [gpx] });
      let made = wanted;
      let ms = Date.now() - started;
      if (!imported.ok) {
        // Without the import the caches are typed in, as many as the time allows.
        ({ made, ms } = await createCaches(s, wanted, Number(process.env.SORVANE_TABLE_BUDGET_MS ?? 240000)));
      }
      console.log(`     ${imported.ok ? "imported" : "created"} ${made} caches in ${ms} ms`);
      const directList = await s.run("const done = arguments[0]; const t0 = performance.now(); window.__SORVANE__.invoke('get_caches', {}).then(() => done(performance.now() - t0));");
      console.log(`     get_caches answered in ${Math.round(directList)} ms`);
      await reload(s);
      await s.waitFor(`return document.querySelectorAll(${JSON.stringify(ROWS)}).length > 0`, 600000);

      // Switch to the small collection and back to the big one, timing the big list's arrival and its first rows.
      await s.click("#db-switcher-btn");
      await s.click('button[data-db-name="Small"]');
      await s.waitFor(`return document.querySelectorAll(${JSON.stringify(ROWS)}).length === 1`, 600000);
      const frozen = await s.exec("return Object.isFrozen(window.__SORVANE__) || !Object.getOwnPropertyDescriptor(window.__SORVANE__, 'invoke')?.writable");
      if (!frozen) {
        await s.exec(`const b = window.__SORVANE__; const inner = b.invoke.bind(b);
          b.invoke = (cmd, args) => { const p = inner(cmd, args); if (cmd === 'get_caches') p.then(() => { window.__listAt = performance.now(); }); return p; };`);
      }
      await s.click("#db-switcher-btn");
      const t = await s.run(
        `const done = arguments[0];
         const t0 = performance.now();
         document.querySelector('button[data-db-name="Big"]').click();
         const check = () => {
           if (document.querySelectorAll(${JSON.stringify(ROWS)}).length > 1) requestAnimationFrame(() => done({ click: t0, list: window.__listAt ?? null, rows: performance.now() }));
           else requestAnimationFrame(check);
         };
         requestAnimationFrame(check);`,
      );

      const frameMs = await timeInPage(s, "() => { document.body.dataset.tick = String(Date.now()); }", "true");
      const scrollMs = await timeInPage(
        s,
        "() => { const el = document.querySelector('.table-scroll'); window.__firstBefore = document.querySelector('" + ROWS + "').dataset.gcCode; el.scrollTop += el.clientHeight; }",
        "document.querySelector('" + ROWS + "').dataset.gcCode !== window.__firstBefore",
      );
      // A user looks at the list for a moment before sorting; the table ranks the names meanwhile.
      await sleep(3000);
      const sortBy = (col) => timeInPage(s, `() => document.querySelector('th[data-col-id="${col}"]').click()`, "true");
      const sortMs = await sortBy("name");
      const sortAgainMs = await sortBy("name");
      const difficultyMs = await sortBy("difficulty");
      assert.ok(await s.exec("return !!document.querySelector('th[data-col-id=\"difficulty\"] .sort-icon.active')"));
      const sorts = await s.exec("return performance.getEntriesByName('cache-table-sort').slice(-3).map((m) => Math.round(m.duration))");
      // The filter passes and the table's sorts of the search keystroke, the clearing and the Apply.
      const measured = (name) => s.exec("return performance.getEntriesByName(arguments[0]).map((m) => Math.round(m.duration))", name);
      const [filtersBefore, sortsBefore] = [(await measured("cache-filter")).length, (await measured("cache-table-sort")).length];
      const filters = await filterFigures(s);
      const filterPassesMs = (await measured("cache-filter")).slice(filtersBefore);
      const filterSortsMs = (await measured("cache-table-sort")).slice(sortsBefore);
      const figures = {
        caches: made,
        lastThreeSortsOnlyMs: sorts,
        createMs: ms,
        listAnswerMs: t.list === null ? null : Math.round(t.list - t.click),
        firstRowsAfterAnswerMs: t.list === null ? null : Math.round(t.rows - t.list),
        switchToFirstRowsMs: Math.round(t.rows - t.click),
        getCachesDirectMs: Math.round(directList),
        emptyFrameMs: frameMs,
        scrollOneScreenMs: scrollMs,
        sortByNameMs: sortMs,
        sortByNameDescMs: sortAgainMs,
        sortByDifficultyMs: difficultyMs,
        filters,
        filterPassesMs,
        filterSortsMs,
      };
      console.log(`     figures ${JSON.stringify(figures)}`);
      assert.ok((await rowCodes(s)).length <= Math.ceil(1024 / 33) + 30);
    }, { gpuPainting: true }),
};
