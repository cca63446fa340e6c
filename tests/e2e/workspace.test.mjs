// The caches tab around the table in the real program: the row menu, the
// detail panel with its personal note, flags, deleting (confirmed through the
// dialog queue), hostile listings shown as text, and the two empty views.
import assert, { withProgram } from "./assert.mjs";
import { ok, reload, setWindowWidth, sleep } from "./page.mjs";
import { sharedTestdata } from "./webdriver.mjs";

const POCKET_QUERY = sharedTestdata("cachebox3/GS_PQ/6004539_HomeZone.gpx");
const POCKET_QUERY_WAYPOINTS = sharedTestdata("cachebox3/GS_PQ/6004539_HomeZone-wpts.gpx");
const NASTY = sharedTestdata("gpsbabel/gc/GCGCA8_nasty.gpx");
const ROWS = ".cache-table tbody tr[data-gc-code]";
const CTRL = "\uE009";
const ENTER = "\uE007";

const resultCount = (s) => s.exec("return document.querySelector('.result-count').textContent");
const waitCount = (s, text) => s.waitFor(`return document.querySelector('.result-count')?.textContent === ${JSON.stringify(text)}`, 30000);
const rowCodes = (s) => s.exec(`return [...document.querySelectorAll(${JSON.stringify(ROWS)})].map((r) => r.dataset.gcCode)`);
const texts = (s, css) => s.exec("return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.trim())", css);

async function openCollection(s, name, files) {
  await ok(s, "create_database", { name });
  if (files.length > 0) await ok(s, "import_gpx_files", { paths: files });
  await reload(s);
}

/** Clicks the first element under `css` whose text contains `text`. */
async function clickText(s, css, text) {
  const found = await s.exec(
    "const el = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1])); if (!el || el.disabled) return false; el.click(); return true;",
    css,
    text,
  );
  assert.ok(found, `no enabled "${text}" in ${css}`);
}

/** A right click on a row's name cell. */
async function openRowMenu(s, code) {
  await s.exec(
    `const td = document.querySelector('tr[data-gc-code="' + arguments[0] + '"] td.col-name');
     const r = td.getBoundingClientRect();
     td.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: r.left + 12, clientY: r.top + 10 }));`,
    code,
  );
  await s.find(".row-context-menu");
}

async function search(s, text, expected) {
  await s.type("#cache-search-input", text);
  await waitCount(s, expected);
}

async function clearSearch(s, total) {
  await s.click(".search-box .icon-btn-clear");
  await waitCount(s, total);
}

async function selectRow(s, code) {
  await s.click(`tr[data-gc-code="${code}"] td.col-name`);
  await s.waitFor(`return document.querySelector('aside.detail-drawer .detail-code')?.textContent === ${JSON.stringify(code)}`);
}

// The table filters on a deferred copy of the search text, so while the keys arrive the count passes through the
// results of each shorter prefix; it is read once the field holds the whole word and the count has stopped moving.
async function settledSearchCount(s, word, total) {
  await s.waitFor(`return document.getElementById('cache-search-input')?.value === ${JSON.stringify(word)}`);
  const pattern = new RegExp(`^(\\d+) / ${total} Caches$`);
  let last = null;
  let steady = 0;
  for (let tries = 0; tries < 200 && steady < 4; tries++) {
    const m = pattern.exec(await resultCount(s));
    const now = m ? Number(m[1]) : null;
    steady = now !== null && now === last ? steady + 1 : 0;
    last = now;
    await sleep(150);
  }
  assert.ok(steady >= 4, `the search count never settled (last ${last})`);
  return last;
}

async function actionsEntry(s, text) {
  await s.click(".toolbar-actions-btn");
  await s.find("#toolbar-actions-dropdown");
  return s.exec(
    `const el = [...document.querySelectorAll('#toolbar-actions-dropdown .dropdown-item')].find((e) => e.textContent.includes(arguments[0]));
     return el ? { label: el.querySelector('span').textContent, count: el.querySelector('.dropdown-item-count')?.textContent ?? null, disabled: el.disabled } : null;`,
    text,
  );
}

async function setTheme(s, theme) {
  await ok(s, "save_app_settings", { settings: { ...(await ok(s, "get_app_settings")), theme } });
  await reload(s);
  await s.waitFor(`return document.documentElement.dataset.theme === '${theme}'`);
}

/** Elements in the panel's description, or anywhere in it that a listing's markup would make. */
const markupInPanel = (s) =>
  s.exec(
    `const panel = document.querySelector('aside.detail-drawer');
     return {
       inDescription: [...panel.querySelectorAll('.description-box *')].filter((e) => !e.matches('.desc-short, .desc-long')).map((e) => e.tagName),
       foreign: [...panel.querySelectorAll('script, style, img, iframe, a, font, table, center, b, i, p, br')].map((e) => e.tagName),
       flag: window.__pwned ?? null,
     };`,
  );

// Long unbroken words where the panel and the row menu show a cache's facts.
const LONG_OWNER = "DieGeocachingFreundeAusPankow";
const LONG_NAME = "SchönholzerHeideRundwegMitVielenStationenUndEinemSehrLangenNamen";
const longCache = (gcCode, name) => ({
  gcCode,
  name,
  cacheType: "Traditional Cache",
  container: "Small",
  difficulty: 2.5,
  terrain: 3,
  favoritePoints: 12,
  lat: 52.58,
  lon: 13.39,
  elevation: 48,
  owner: LONG_OWNER,
  placedDate: "2019-05-01",
  country: "Deutschland",
  state: "Berlin-Pankow-Niederschönhausen",
  available: true,
  archived: false,
  found: true,
  foundDate: "2026-12-27",
});

/**
 * What is wrong with the laid-out panel: grid columns of unequal width, a fact
 * that leaves its box or the panel, a label on its value's line, a header that
 * pushes the close button out.
 */
const PANEL_FAULTS = `const panel = document.querySelector('aside.detail-drawer');
  const p = panel.getBoundingClientRect(), faults = [];
  const columns = getComputedStyle(panel.querySelector('.detail-grid')).gridTemplateColumns.split(' ').map(parseFloat);
  if (columns.length !== 2 || Math.abs(columns[0] - columns[1]) > 1) faults.push('columns ' + columns.join(' '));
  for (const kv of panel.querySelectorAll('.detail-kv')) {
    const box = kv.getBoundingClientRect(), label = kv.querySelector('.kv-label'), value = kv.querySelector('.kv-val');
    const l = label.getBoundingClientRect(), v = value.getBoundingClientRect(), name = label.textContent;
    if (box.left < p.left - 0.5 || box.right > p.right + 0.5) faults.push(name + ': box leaves the panel');
    if (v.left < box.left - 0.5 || v.right > box.right + 0.5) faults.push(name + ': value leaves its box');
    if (l.bottom > v.top + 0.5) faults.push(name + ': label on the line of its value');
  }
  const close = panel.querySelector('.detail-close').getBoundingClientRect();
  if (close.left < p.left || close.right > p.right + 0.5 || close.right > window.innerWidth) faults.push('close button outside');
  const title = panel.querySelector('.detail-title').getBoundingClientRect();
  if (title.right > close.left + 0.5) faults.push('title under the buttons');
  const body = panel.querySelector('.detail-body');
  if (body.scrollWidth > body.clientWidth + 1) faults.push('body scrolls sideways');
  return faults;`;

/** What is wrong with the open row menu: its header's two lines run together or leave it, an entry's icon shrinks. */
const MENU_FAULTS = `const menu = document.querySelector('.row-context-menu'), m = menu.getBoundingClientRect(), faults = [];
  const [first, second] = [...menu.querySelector('.context-menu-header').children].map((e) => e.getBoundingClientRect());
  if (first.bottom > second.top + 0.5) faults.push('header lines run together');
  for (const r of [first, second]) if (r.left < m.left || r.right > m.right + 0.5) faults.push('header leaves the menu');
  if (m.right > window.innerWidth || m.bottom > window.innerHeight) faults.push('menu leaves the window');
  for (const item of menu.querySelectorAll('.context-menu-item')) {
    if (Math.round(item.querySelector('svg').getBoundingClientRect().width) !== 13) faults.push(item.textContent + ': icon shrunk');
  }
  return faults;`;

export const flows = {
  "the panel and the row menu keep long words inside and labels apart, in both languages and themes from 800 px": () =>
    withProgram(async (s) => {
      await ok(s, "create_database", { name: "Lang" });
      const codes = ["GC1T34W", "GC1T34X", "GC1T34Y"];
      for (const [i, code] of codes.entries()) await ok(s, "create_cache", { data: longCache(code, i === 0 ? LONG_NAME : `Schönholzer Cache ${i}`) });
      for (const [lang, theme] of [["de", "dark"], ["en", "light"], ["de", "light"], ["en", "dark"]]) {
        await ok(s, "save_app_settings", { settings: { ...(await ok(s, "get_app_settings")), language: lang, theme } });
        await reload(s);
        await s.waitFor(`return document.documentElement.dataset.theme === '${theme}' && document.querySelectorAll(${JSON.stringify(ROWS)}).length === 3`, 20000);
        await selectRow(s, codes[0]);
        await s.waitFor("return !!document.querySelector('aside.detail-drawer .wp-list, aside.detail-drawer .userdata-empty-btn')");
        for (const width of [800, 1100, 1400]) {
          const at = `${lang} ${theme} ${width} px`;
          await setWindowWidth(s, width);
          assert.deepEqual(await s.exec(PANEL_FAULTS), [], at);
          await s.screenshot(`panel-${lang}-${theme}-${width}.png`);
        }
        await openRowMenu(s, codes[0]);
        assert.deepEqual(await s.exec(MENU_FAULTS), [], `${lang} ${theme}: one cache's menu`);
        await s.screenshot(`row-menu-${lang}-${theme}.png`);
        await s.exec("window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))");
        await s.waitFor("return !document.querySelector('.row-context-menu')");
        for (const code of codes) await s.click(`tr[data-gc-code="${code}"] td.col-check`);
        await openRowMenu(s, codes[1]);
        assert.match(await s.text(".row-context-menu .context-menu-title"), /^3 /);
        assert.deepEqual(await s.exec(MENU_FAULTS), [], `${lang} ${theme}: the selection's menu`);
        await s.screenshot(`row-menu-many-${lang}-${theme}.png`);
      }
    }),


  "row menu for one and for many, the panel with waypoints and logs, a note across a reload, flags": () =>
    withProgram(async (s) => {
      await openCollection(s, "HomeZone", [POCKET_QUERY, POCKET_QUERY_WAYPOINTS]);
      await waitCount(s, "500 Caches");
      const all = await ok(s, "get_caches");
      const rich = all.find((c) => c.waypointCount > 0 && c.logCount > 5);
      assert.ok(rich, "the pocket query has a cache with waypoints and more than five logs");

      // One cache: its own menu.
      await search(s, rich.gcCode, "1 / 500 Caches");
      await openRowMenu(s, rich.gcCode);
      assert.equal(await s.text(".row-context-menu .context-menu-header .mono"), rich.gcCode);
      const single = await texts(s, ".row-context-menu .context-menu-item");
      for (const label of ["Details anzeigen", "Umkreisfilter ab hier...", "Als Home-Koordinaten setzen", "User-Flag setzen", "GC-Code kopieren", "Aus Datenbank entfernen"]) {
        assert.ok(single.includes(label), `single menu lacks ${label}: ${single}`);
      }
      assert.equal(single.includes("Listing im Browser öffnen"), /^https?:\/\//i.test(rich.url ?? ""));
      await clickText(s, ".row-context-menu .context-menu-item", "Details anzeigen");
      await s.waitFor("return !document.querySelector('.row-context-menu')");

      // The panel: every waypoint, five logs until all are asked for.
      await s.waitFor(`return document.querySelector('aside.detail-drawer .detail-code')?.textContent === ${JSON.stringify(rich.gcCode)}`);
      await s.waitFor(`return document.querySelectorAll('aside.detail-drawer .wp-card').length === ${rich.waypointCount}`);
      await s.waitFor("return document.querySelectorAll('aside.detail-drawer .log-card').length === 5");
      await s.click(".show-more-logs");
      await s.waitFor(`return document.querySelectorAll('aside.detail-drawer .log-card').length === ${rich.logCount}`);
      assert.equal(await s.exec("return document.querySelector('.detail-resize-handle').getAttribute('role')"), "separator");
      await s.screenshot("workspace-panel-dark.png");

      // A note saved with Ctrl+Enter survives a reload.
      await clickText(s, "aside.detail-drawer .userdata-empty-btn", "Persönliche Notiz");
      await s.type(".personal-note-textarea", "Stift mitbringen");
      await s.cmd("POST", "/actions", {
        actions: [{ type: "key", id: "kb", actions: [{ type: "keyDown", value: CTRL }, { type: "keyDown", value: ENTER }, { type: "keyUp", value: ENTER }, { type: "keyUp", value: CTRL }] }],
      });
      await s.waitFor("return document.querySelector('.personal-note-box')?.textContent === 'Stift mitbringen'");
      await reload(s);
      await waitCount(s, "500 Caches");
      await search(s, rich.gcCode, "1 / 500 Caches");
      await selectRow(s, rich.gcCode);
      await s.waitFor("return document.querySelector('.personal-note-box')?.textContent === 'Stift mitbringen'");
      assert.equal((await ok(s, "get_caches")).find((c) => c.gcCode === rich.gcCode).personalNote, "Stift mitbringen");
      await clearSearch(s, "500 Caches");

      // Three rows checked: the menu of one of them acts on all three.
      const three = (await rowCodes(s)).slice(0, 3);
      for (const code of three) await s.click(`tr[data-gc-code="${code}"] td.col-check`);
      await s.waitFor("return document.querySelectorAll('tr.checked').length === 3");
      await openRowMenu(s, three[1]);
      assert.equal(await s.text(".row-context-menu .context-menu-title"), "3 Caches ausgewählt");
      const multi = await texts(s, ".row-context-menu .context-menu-item");
      assert.ok(multi.includes("Alle 3 GC-Codes kopieren") && multi.includes("3 ausgewählte löschen"), `multi menu: ${multi}`);
      assert.ok(!multi.includes("Details anzeigen"));
      await clickText(s, ".row-context-menu .context-menu-item", "User-Flag für 3 setzen");
      await s.waitFor("return document.querySelector('.toolbar-flag-count')?.textContent === '3'");
      const flagged = (await ok(s, "get_caches")).filter((c) => c.userFlag).map((c) => c.gcCode).sort();
      assert.deepEqual(flagged, [...three].sort());
      await s.screenshot("workspace-flags-dark.png");

      const clear = await actionsEntry(s, "Alle User-Flags zurücksetzen");
      assert.deepEqual(clear, { label: "Alle User-Flags zurücksetzen", count: "3", disabled: false });
      await clickText(s, "#toolbar-actions-dropdown .dropdown-item", "Alle User-Flags zurücksetzen");
      await s.waitFor("return !document.querySelector('.toolbar-flag-count')");
      assert.equal((await ok(s, "get_caches")).filter((c) => c.userFlag).length, 0);
    }),

  "deleting one cache after a Cancel, then the filtered caches, then the whole collection": () =>
    withProgram(async (s) => {
      await openCollection(s, "HomeZone", [POCKET_QUERY]);
      await waitCount(s, "500 Caches");
      const [victim] = await rowCodes(s);
      await selectRow(s, victim);

      // Cancel sends nothing; OK deletes.
      s.setDialogAnswers([false]);
      await s.click(".detail-delete");
      await sleep(800);
      assert.equal(await resultCount(s), "500 Caches");
      assert.equal((await ok(s, "get_caches")).length, 500);
      s.setDialogAnswers([true]);
      await s.click(".detail-delete");
      await s.waitFor(`return [...document.querySelectorAll('.toast-text')].some((e) => e.textContent === ${JSON.stringify(`Cache ${victim} wurde gelöscht.`)})`);
      await waitCount(s, "499 Caches");
      assert.ok(!(await ok(s, "get_caches")).some((c) => c.gcCode === victim));

      // With a search active the entry deletes what it shows.
      const word = "Tradi";
      const rest = await ok(s, "get_caches");
      await s.type("#cache-search-input", word);
      const shown = await settledSearchCount(s, word, 499);
      assert.ok(shown > 0 && shown < 499);
      assert.deepEqual(await actionsEntry(s, "löschen"), { label: "Alle Caches aus aktuellem Filter löschen", count: String(shown), disabled: false });
      s.setDialogAnswers([true]);
      await clickText(s, "#toolbar-actions-dropdown .dropdown-item", "Alle Caches aus aktuellem Filter löschen");
      await waitCount(s, `0 / ${499 - shown} Caches`);
      assert.equal((await ok(s, "get_caches")).length, 499 - shown);
      assert.ok(rest.length === 499);

      // Without one it names the whole collection.
      await clearSearch(s, `${499 - shown} Caches`);
      assert.deepEqual(await actionsEntry(s, "löschen"), { label: "Alle Caches der ganzen Datenbank löschen", count: String(499 - shown), disabled: false });
      s.setDialogAnswers([true]);
      await clickText(s, "#toolbar-actions-dropdown .dropdown-item", "Alle Caches der ganzen Datenbank löschen");
      await s.find("#empty-db");
      assert.equal((await ok(s, "get_caches")).length, 0);
    }),

  "hostile listings are shown as text": () =>
    withProgram(async (s) => {
      await ok(s, "create_database", { name: "Nasty" });
      await ok(s, "import_gpx_files", { paths: [NASTY] });
      const hostile = '<script>window.__pwned = "script"</script><img src="x" onerror="window.__pwned = \'onerror\'"><a href="javascript:window.__pwned=1">Link</a> &amp; &lt;b&gt;';
      await ok(s, "create_cache", {
        data: {
          gcCode: "GCEVIL",
          name: '<b onmouseover="window.__pwned=1">Böse</b>',
          cacheType: "Unknown Cache",
          container: "Other",
          difficulty: 2,
          terrain: 2,
          lat: 48.1,
          lon: 11.5,
          available: true,
          archived: false,
          found: false, shortDescription: hostile, longDescription: `<p>Lang</p>${hostile}` },
      });
      await reload(s);
      await waitCount(s, "2 Caches");
      for (const code of ["GCGCA8", "GCEVIL"]) {
        await selectRow(s, code);
        await s.waitFor("return !!document.querySelector('aside.detail-drawer .description-box')");
        await sleep(300);
        assert.deepEqual(await markupInPanel(s), { inDescription: [], foreign: [], flag: null }, code);
      }
      const evil = await s.text("aside.detail-drawer .desc-short");
      assert.ok(evil.includes("Link") && evil.includes("& <b>"), evil);
      assert.ok(!evil.includes("<script"), evil);
      assert.equal(await s.text("aside.detail-drawer .detail-title"), '<b onmouseover="window.__pwned=1">Böse</b>');
      assert.equal(await s.exec("return window.__pwned ?? null"), null);
      await s.screenshot("workspace-hostile-dark.png");
      await setTheme(s, "light");
      await waitCount(s, "2 Caches");
      await selectRow(s, "GCGCA8");
      await s.waitFor("return !!document.querySelector('aside.detail-drawer .description-box')");
      await s.screenshot("workspace-panel-light.png");
    }),

  "the two empty views in both themes": () =>
    withProgram(async (s) => {
      for (const theme of ["dark", "light"]) {
        await setTheme(s, theme);
        await s.find("#empty-no-db");
        assert.ok((await s.text("#empty-no-db")).includes("Neue Datenbank"));
        await s.screenshot(`workspace-empty-no-db-${theme}.png`);
      }
      await ok(s, "create_database", { name: "Leer" });
      for (const theme of ["dark", "light"]) {
        await setTheme(s, theme);
        await s.find("#empty-db");
        assert.equal(await s.text("#empty-db h2"), "Datenbank „Leer“ ist leer");
        const buttons = await s.exec("return [...document.querySelectorAll('#empty-db button')].map((b) => [b.textContent.trim(), b.disabled])");
        assert.deepEqual(buttons.map(([, d]) => d), [false, false], JSON.stringify(buttons));
        await s.screenshot(`workspace-empty-db-${theme}.png`);
      }
    }),
};
