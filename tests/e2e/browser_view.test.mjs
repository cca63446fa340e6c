// The interface's browser view in the real program against the fake websites: where the shell lays the
// active tab, read off the X display (the tabs are web views of their own, which WebDriver does not see),
// against the chrome's bottom edge while a notice comes and goes, at 800 px in both languages and under the
// settings dialog; the panel's tab buttons, and the keyboard with the selected tab; quick add of a listing
// and of a list, and a ZIP whose link is clicked in the tab (through the display) imported after its
// question, each ending in the table; a download that breaks off ends with its notice; a listing link of
// the detail panel opened in the system's browser or in the view, as the setting says.
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "./assert.mjs";
import {
  clickFound,
  clickLinkInTab,
  clickTab,
  noneAtEdge,
  openBrowserView,
  pendingDialogAnswers,
  recordShownTexts,
  tabHidden,
  tabLaidBelowChrome,
  timedClick,
  waitPanelTabs,
  twoSolidTabs,
  waitShown,
  windowBackground,
} from "./browser_view.mjs";
import { origins } from "./fakes/sites.mjs";
import { startPageColour } from "./fakes/solid_pages.mjs";
import { invokeOk, until, withSites } from "./fakes/with_sites.mjs";
import { createFromTopBar, reload } from "./page.mjs";
import { recordingOpener } from "./system_opener.mjs";
import { sameColour, xdotool } from "./x_display.mjs";

const gc = origins.geocaching;
const red = [0xc0, 0x40, 0x20];
const noticeText = "Download von „setup.exe“ blockiert — im integrierten Browser sind nur GPX-, ZIP- und CSV-Dateien erlaubt.";
const viewportText = "return document.querySelector('.browser-viewport')?.textContent.trim()";
const clippedButtons = `return [...document.querySelectorAll('.browser-toolbar button')]
  .filter((b) => { const r = b.getBoundingClientRect(); return r.right > window.innerWidth || r.width === 0 || b.scrollWidth > b.clientWidth + 1; })
  .map((b) => b.id || b.textContent)`;

/** Waits until the table lists `codes` (the quick search narrows it to each in turn). */
async function inTable(s, codes) {
  await s.click("#tab-caches");
  for (const code of codes) {
    await s.type("#cache-search-input", code);
    await s.waitFor(`return !!document.querySelector('tr[data-gc-code="${code}"]')`);
  }
  await s.click(".search-box .icon-btn-clear");
}

// One cache whose listing address is the fake site's listing page of GC1A2B (1.234 favourite points).
const listedCacheGpx = `<?xml version="1.0" encoding="UTF-8"?><gpx version="1.0" creator="fake" xmlns="http://www.topografix.com/GPX/1/0">` +
  `<wpt lat="50.1" lon="8.6"><name>GC1A2B</name><desc>Gelistet</desc><url>${gc}/geocache/GC1A2B</url>` +
  `<type>Geocache|Traditional Cache</type></wpt></gpx>`;

export const flows = {
  "the tab lies exactly below the chrome with and without a notice and after a resize; tabs by the panel's buttons; hidden under the settings": async () => {
    await withSites(async (s, sites) => {
      await openBrowserView(s);
      const plain = await tabLaidBelowChrome(s, startPageColour, "tab 1 on the start page");
      await waitPanelTabs(s, [1], 1);
      await s.waitFor(`return document.querySelector('.browser-tab[data-tab-id="1"]').textContent.includes("Geocaching Start")`);

      // A page whose download is refused: the notice grows the chrome and the tab moves down; dismissed, up.
      await invokeOk(s, "gc_browser_open_url", { url: `${gc}/solid/c04020?download=setup.exe` });
      await clickLinkInTab(s, "the program's download link");
      await s.waitFor(`return document.querySelector('.browser-notice')?.textContent.includes(${JSON.stringify(noticeText)})`);
      await waitPanelTabs(s, [1, 2], 2);
      const withNotice = await tabLaidBelowChrome(s, red, "tab 2 under the notice");
      assert.ok(withNotice > plain, `the notice moves the tab down (${plain} → ${withNotice})`);
      await s.click(".browser-notice .browser-notice-close");
      await s.waitFor("return !document.querySelector('.browser-notice')");
      assert.equal(await tabLaidBelowChrome(s, red, "tab 2 after the notice"), plain);

      // The narrowest window the chrome is made for: still from its bottom to the window's edges, and the
      // toolbar's buttons all inside the window.
      await s.cmd("POST", "/window/rect", { width: 800, height: 620 });
      await s.waitFor("return window.innerWidth === 800");
      await tabLaidBelowChrome(s, red, "tab 2 after a resize");
      assert.deepEqual(await s.exec(clippedButtons), [], "toolbar buttons cut off at 800 px");

      // New tab, select and close by the panel's buttons.
      await s.click("#browser-new-tab-btn");
      await waitPanelTabs(s, [1, 2, 3], 3);
      await tabLaidBelowChrome(s, startPageColour, "the new tab on the start page");
      await clickTab(s, 2);
      await waitPanelTabs(s, [1, 2, 3], 2);
      await tabLaidBelowChrome(s, red, "tab 2 selected again");
      // The tab selected by the panel takes the keyboard without a click into it: keys typed on the display
      // reach its page, not the interface.
      await s.exec("window.__keys = []; window.addEventListener('keydown', (e) => window.__keys.push(e.key), true); return true;");
      await xdotool("type", "q");
      assert.deepEqual(await sites.record("key", (k) => k.key === "q"), { key: "q", page: "/solid/c04020" });
      assert.deepEqual(await s.exec("return window.__keys"), []);
      await clickTab(s, 3, { close: true });
      await waitPanelTabs(s, [1, 2], 2);
      await clickTab(s, 1);
      await waitPanelTabs(s, [1, 2], 1);
      await tabLaidBelowChrome(s, startPageColour, "tab 1 selected");
      await clickTab(s, 2, { close: true });
      await waitPanelTabs(s, [1], 1);
      assert.equal(await s.exec("return document.querySelectorAll('.browser-tab .browser-tab-close').length"), 0, "the last tab has no close button");

      // The settings dialog takes the whole window: the tab is hidden, and shown again once it closes.
      await s.click("#open-settings");
      await s.find("#settings-dialog");
      await tabHidden(s, startPageColour, "under the settings dialog");
      assert.equal(await s.exec(viewportText), "Browser-Ansicht vorübergehend ausgeblendet");
      await s.click("#settings-language-en");
      await s.waitFor("return document.documentElement.lang === 'en'");
      await s.click("#settings-close");
      await s.waitFor("return !document.getElementById('settings-dialog')");
      await tabLaidBelowChrome(s, startPageColour, "tab 1 after the settings, in English");
      assert.equal(await s.exec(viewportText), "Loading web page...");
      assert.deepEqual(await s.exec(clippedButtons), [], "toolbar buttons cut off at 800 px in English");

      // Leaving the view hides the tab; coming back shows the same one.
      await s.click("#tab-caches");
      await tabHidden(s, startPageColour, "on the cache table");
      await openBrowserView(s);
      await waitPanelTabs(s, [1], 1);
      await tabLaidBelowChrome(s, startPageColour, "tab 1 back in the view");
    });
  },

  "opening the settings over the active tab never shows the other tab, the bare window or the tab over the dialog": async () => {
    await withSites(async (s) => {
      const { edge, area, x, col } = await twoSolidTabs(s);
      // The whole height of the tab's area in the window's middle column, from the click until no tab shows
      // there and a while after: the hidden tab 1 (the start page) must not show in any sample, nor the
      // window's own background, nor the active tab once the dialog's backdrop has reached the chrome.
      const watch = { depth: area.y + area.height - edge, afterMs: 300 };
      for (let i = 1; i <= 10; i++) {
        const chromeBefore = (await x.image(col, edge - 1, 1, 1)).at(0, 0);
        const opened = await timedClick(s, x, col, edge, "#open-settings",
          noneAtEdge(red, startPageColour), watch);
        const count = (test) => opened.samples.filter(test).length;
        const other = count((p) => p.tab.some((c) => sameColour(c, startPageColour)));
        assert.equal(other, 0, `opening ${i}: the inactive tab showed through in ${other} samples`);
        const bare = count((p) => p.tab.some((c) => sameColour(c, windowBackground)));
        assert.equal(bare, 0, `opening ${i}: the window's background showed in ${bare} samples`);
        const covering = count((p) => !sameColour(p.chrome, chromeBefore) && p.tab.some((c) => sameColour(c, red)));
        assert.equal(covering, 0, `opening ${i}: the tab lay over the dialog in ${covering} samples`);
        await s.click("#settings-close");
        await s.waitFor("return !document.getElementById('settings-dialog')");
        await tabLaidBelowChrome(s, red, `tab 2 after closing the settings ${i}`);
      }
    });
  },
  "quick add of a listing and of a list, and a downloaded ZIP asked for, land in the table": async () => {
    await withSites(async (s) => {
      await createFromTopBar(s, "Schnell");
      await openBrowserView(s);
      await recordShownTexts(s);
      await s.waitFor("return document.getElementById('browser-policy-badge')?.textContent.trim() === 'Nur GPX / ZIP / CSV'");

      // A listing: the quick-add button imports its GPX without a question.
      await invokeOk(s, "gc_browser_open_url", { url: `${gc}/geocache/GC1A2B3` });
      await s.waitFor("return document.getElementById('browser-quick-add-btn')?.disabled === false");
      assert.equal(await s.exec("return document.querySelector('.browser-quick-add').title"), "GC1A2B3 direkt als GPX in „Schnell“ importieren");
      await s.click("#browser-quick-add-btn");
      await waitShown(s, "the quick-add pill", (t) => t === "GC1A2B3 zu „Schnell“ hinzugefügt");
      assert.ok((await invokeOk(s, "get_caches")).some((c) => c.gcCode === "GC1A2B3"));

      // A list: the button asks first (the native question answered yes), then imports its ZIP unasked.
      await invokeOk(s, "gc_browser_open_url", { url: `${gc}/plan/lists/BM1` });
      await s.waitFor(`return document.querySelector('.browser-quick-add')?.title === "Geöffnete Liste als GPX in „Schnell“ importieren (nach Rückfrage)"`);
      s.setDialogAnswers([true]);
      await s.click("#browser-quick-add-btn");
      const listPill = await waitShown(s, "the list's pill", (t) => t.startsWith("Liste in „Schnell“ importiert ("));
      // The list's archive holds two caches and, as its waypoint file, one more point.
      assert.equal(listPill, "Liste in „Schnell“ importiert (3 neu, 0 akt.)");
      assert.deepEqual(pendingDialogAnswers(s), [], "the list's question was asked");

      // The same ZIP fetched by a plain link: asked for, imported, and the import report shown.
      s.setDialogAnswers([true]);
      await invokeOk(s, "gc_browser_open_url", { url: `${gc}/solid/c04020?download=list.zip` });
      await clickLinkInTab(s, "the archive's download link");
      await s.find('[data-testid="import-summary"]', 60000);
      assert.deepEqual(pendingDialogAnswers(s), [], "the ZIP's question was asked");
      await tabHidden(s, red, "under the import report");
      await clickFound(s, `return document.querySelector('[data-testid="import-summary"] .modal-header .icon-btn')`, "the report's close button");
      await s.waitFor(`return !document.querySelector('[data-testid="import-summary"]')`);
      await tabLaidBelowChrome(s, red, "the tab after the report");

      // A download that breaks off: the failure's notice, and no progress pill left behind.
      await invokeOk(s, "gc_browser_open_url", { url: `${gc}/solid/c04020?download=midway.gpx` });
      await clickLinkInTab(s, "the download that breaks off");
      await waitShown(s, "the failure's notice", (t) => t.startsWith("Download von „midway.gpx“ fehlgeschlagen: "));
      await s.waitFor("return !document.getElementById('browser-progress-pill')");

      const codes = (await invokeOk(s, "get_caches")).map((c) => c.gcCode).sort();
      assert.deepEqual(codes, ["GC1A2B3", "GC2B3C4", "GC3C4D5", "WP1A2B3"]);
      await inTable(s, ["GC1A2B3", "GC2B3C4", "GC3C4D5"]);
    });
  },

  "a listing link of the detail panel: the system's browser with that setting, else the browser view, and the listing's points in the table": async () => {
    const home = mkdtempSync(join(tmpdir(), "sorvane-e2e-"));
    const opener = recordingOpener(home);
    const listing = `${gc}/geocache/GC1A2B`;
    try {
      await withSites(async (s) => {
        await invokeOk(s, "create_database", { name: "Links" });
        const gpx = join(home, "gelistet.gpx");
        writeFileSync(gpx, listedCacheGpx);
        await invokeOk(s, "import_gpx_files", { paths: [gpx] });
        const settings = await invokeOk(s, "get_app_settings");
        await invokeOk(s, "save_app_settings", { settings: { ...settings, scrapeFavoritePoints: true, listingBrowser: "system" } });
        await reload(s);
        await s.click('tr[data-gc-code="GC1A2B"] td.col-name');

        // "system": the address goes to the system's browser and the table stays.
        await s.click(".detail-listing-btn");
        await until("the system's browser", () => existsSync(opener.record) && readFileSync(opener.record, "utf8").trim() === listing);
        assert.ok(await s.exec("return document.getElementById('tab-caches').className.includes('active') && !document.querySelector('.browser-chrome')"));

        // The built-in browser: the view with tab 1 on the listing, whose points then reach the table.
        await invokeOk(s, "save_app_settings", { settings: { ...settings, scrapeFavoritePoints: true, listingBrowser: "internal" } });
        await reload(s);
        await s.click('tr[data-gc-code="GC1A2B"] td.col-name');
        await s.click(".detail-listing-btn");
        await s.find(".browser-chrome");
        await waitPanelTabs(s, [1], 1);
        await s.waitFor(`return document.querySelector('.browser-tab[data-tab-id="1"]')?.textContent.includes("GC1A2B Listing")`);
        await s.waitFor("return document.querySelector('.browser-quick-add')?.title === 'GC1A2B direkt als GPX in „Links“ importieren'");
        await s.click("#tab-caches");
        await s.waitFor(`return document.querySelector('tr[data-gc-code="GC1A2B"] td.col-fav')?.textContent.replace(/\\D/g, '') === '1234'`);
        assert.equal(readFileSync(opener.record, "utf8").trim(), listing, "the system's browser was asked once");
      }, { dataHome: home, env: { XDG_CONFIG_HOME: opener.config } });
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  },
};
