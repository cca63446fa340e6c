// Steps of the flows through the interface's browser view: the view opened from the main tabs, where its
// chrome ends, where the shell lays the active tab on the screen (x_display.mjs), the panel's buttons, and a
// record of every text the chrome and the toasts showed, so that a status seen for a moment is not missed.
import { readFileSync } from "node:fs";
import { origins } from "./fakes/sites.mjs";
import { linkColour, startPageColour } from "./fakes/solid_pages.mjs";
import { invokeOk } from "./fakes/with_sites.mjs";
import { clickColour, colourBox, sameColour, xDisplay } from "./x_display.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Chooses the main view "Webbrowser" by its tab and waits for the panel's chrome. */
export async function openBrowserView(s) {
  await s.click("#tab-geocaching");
  await s.find(".browser-chrome");
}

/** The window's rectangle on the screen, in screen pixels. */
export async function windowArea(s) {
  const { x, y, width, height } = await s.cmd("GET", "/window/rect");
  return { x, y, width, height };
}

/** Where the chrome ends on the screen: its bottom edge in the window up to the next whole pixel, scaled. */
export async function chromeBottomOnScreen(s, area) {
  const [bottom, ratio] = await s.exec(`const c = document.querySelector('.browser-chrome');
    return [c ? c.getBoundingClientRect().bottom : null, window.devicePixelRatio || 1]`);
  return bottom === null ? null : area.y + Math.ceil(bottom) * ratio;
}

/**
 * Waits until the screen shows the page of colour `colour` over the whole width of the window from the
 * chrome's bottom edge to the window's bottom, and nowhere above it; answers that edge in screen pixels.
 */
export async function tabLaidBelowChrome(s, colour, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    const area = await windowArea(s);
    const top = await chromeBottomOnScreen(s, area);
    const box = await colourBox(colour, area);
    last = { chromeBottom: top, tab: box, window: area };
    if (top !== null && box && box.top === top && box.left === area.x && box.right === area.x + area.width &&
        box.bottom === area.y + area.height && top === (await chromeBottomOnScreen(s, area))) return top;
    if (Date.now() > end) throw new Error(`${what}: the tab is not laid below the chrome: ${JSON.stringify(last)}`);
    await sleep(50);
  }
}

/** Waits until no part of the window shows the page of colour `colour`: its tab is hidden. */
export async function tabHidden(s, colour, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const box = await colourBox(colour, await windowArea(s));
    if (!box) return;
    if (Date.now() > end) throw new Error(`${what}: the tab still shows at ${JSON.stringify(box)}`);
    await sleep(50);
  }
}

/** Clicks, through the display, the link of the page shown in the active tab (a block of the link colour). */
export async function clickLinkInTab(s, what) {
  const area = await windowArea(s);
  const top = await chromeBottomOnScreen(s, area);
  await clickColour(linkColour, { ...area, y: top, height: area.y + area.height - top }, what);
}

/** Clicks, as a user would, the element that `script` (a function body) answers. */
export async function clickFound(s, script, what) {
  let element = null;
  for (let end = Date.now() + 20000; !element; await sleep(100)) {
    element = await s.exec(script);
    if (!element && Date.now() > end) throw new Error(`nothing to click for ${what}`);
  }
  await s.cmd("POST", `/element/${Object.values(element)[0]}/click`, {});
}

/** Clicks the panel's tab with `tabId` (its close button with `{ close: true }`). */
export const clickTab = (s, tabId, { close = false } = {}) =>
  clickFound(s, `return document.querySelector('.browser-tab[data-tab-id="${tabId}"]${close ? " .browser-tab-close" : ""}')`,
    `${close ? "the close button of " : ""}tab ${tabId}`);

/** The ids of the panel's tabs and the selected one. */
export const panelTabs = (s) => s.exec(`const tabs = [...document.querySelectorAll('.browser-tab[data-tab-id]')];
  return { ids: tabs.map((t) => Number(t.dataset.tabId)),
    selected: tabs.filter((t) => t.getAttribute('aria-selected') === 'true').map((t) => Number(t.dataset.tabId)) }`);

/** Waits until the panel lists exactly the tabs `ids` with `selected` chosen. */
export async function waitPanelTabs(s, ids, selected) {
  const end = Date.now() + 20000;
  for (;;) {
    const now = await panelTabs(s);
    if (JSON.stringify(now.ids) === JSON.stringify(ids) && JSON.stringify(now.selected) === JSON.stringify([selected])) return;
    if (Date.now() > end) throw new Error(`panel tabs ${JSON.stringify(now)}, expected ${JSON.stringify({ ids, selected })}`);
    await sleep(50);
  }
}

// The chrome's banners, pills and notice and the toasts, as texts; each text is kept once, in order.
const SHOWN = ".browser-banner-text, .browser-pill-text, .browser-notice-text, .toast";

/** Starts recording every text the chrome and the toasts show from now on (kept over view changes). */
export async function recordShownTexts(s) {
  await s.exec(`window.__shown = [];
    const note = () => {
      for (const el of document.querySelectorAll(${JSON.stringify(SHOWN)})) {
        const text = el.textContent.trim();
        if (text && !window.__shown.includes(text)) window.__shown.push(text);
      }
    };
    window.__shownObserver?.disconnect();
    window.__shownObserver = new MutationObserver(note);
    window.__shownObserver.observe(document.body, { subtree: true, childList: true, characterData: true });
    note();
    return true;`);
}

export const shownTexts = (s) => s.exec("return window.__shown");

/** Waits until a recorded text passes `test`; answers it. */
export async function waitShown(s, what, test, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const hit = (await shownTexts(s)).find(test);
    if (hit) return hit;
    if (Date.now() > end) throw new Error(`${what} was never shown; shown: ${JSON.stringify(await shownTexts(s))}`);
    await sleep(100);
  }
}

/** The dialog answers not yet taken by a native dialog. */
export const pendingDialogAnswers = (s) => JSON.parse(readFileSync(s.dialogQueue, "utf8"));

/**
 * Polls one screen column from the chrome's last row down `depth` pixels into the tab's area, about a
 * thousand times a second, until `done` ({ chrome, tab }: the chrome's colour and the tab area's colours)
 * is true, and then on for `afterMs`; answers when `done` held (Date.now()) and every sample taken.
 */
function watchEdge(x, col, edge, done, { depth = 2, afterMs = 0, timeoutMs = 10000 } = {}) {
  const samples = [];
  const end = Date.now() + timeoutMs;
  return (async () => {
    let doneAt = null;
    for (;;) {
      const image = await x.image(col, edge - 1, 1, depth + 1);
      const at = Date.now();
      const sample = { at, chrome: image.at(0, 0), tab: Array.from({ length: depth }, (_, i) => image.at(0, i + 1)) };
      samples.push(sample);
      if (doneAt === null && done(sample)) doneAt = at;
      if (doneAt !== null && at >= doneAt + afterMs) return { at: doneAt, samples };
      if (at > end) throw new Error(`the edge never changed; last ${JSON.stringify(sample)}`);
      await sleep(1);
    }
  })();
}

/** A condition of watchEdge: the tab area shows `colour` and the chrome's row does not. */
export const showsAtEdge = (colour) => (sample) =>
  !sameColour(sample.chrome, colour) && sample.tab.every((c) => sameColour(c, colour));
/** A condition of watchEdge: the tab area shows none of `colours`. */
export const noneAtEdge = (...colours) => (sample) => sample.tab.every((c) => colours.every((k) => !sameColour(c, k)));

/**
 * Clicks the element `css` from inside the page while the edge is watched (watchEdge with `watch`); answers
 * the milliseconds from the click to the watched change and to the interface's first frame after the click,
 * and the samples taken from the click on.
 */
export async function timedClick(s, x, col, edge, css, done, watch = {}) {
  const watching = watchEdge(x, col, edge, done, watch);
  const { clickedAt } = await s.exec(`const el = document.querySelector(${JSON.stringify(css)});
    window.__frameAfterClick = null;
    const clickedAt = Date.now();
    el.click();
    requestAnimationFrame(() => { window.__frameAfterClick = Date.now(); });
    return { clickedAt };`);
  const { at, samples } = await watching;
  await s.waitFor("return window.__frameAfterClick !== null");
  const frameAt = await s.exec("return window.__frameAfterClick");
  return { ms: at - clickedAt, frameMs: frameAt - clickedAt, clickedAt, samples: samples.filter((p) => p.at >= clickedAt) };
}

/** GTK's light window background, seen where no view has painted (yet). */
export const windowBackground = [246, 245, 244];

/** The colour of the solid page that `twoSolidTabs` opens in tab 2. */
export const secondTabColour = [0xc0, 0x40, 0x20];

/**
 * Opens the browser view with tab 1 on the start page and tab 2, active, on a solid page of
 * `secondTabColour`, for watching the edge: answers the chrome's bottom on the screen, the window's area,
 * the display and the window's middle column.
 */
export async function twoSolidTabs(s) {
  await openBrowserView(s);
  await tabLaidBelowChrome(s, startPageColour, "tab 1");
  await invokeOk(s, "gc_browser_open_url", { url: `${origins.geocaching}/solid/c04020` });
  await waitPanelTabs(s, [1, 2], 2);
  const edge = await tabLaidBelowChrome(s, secondTabColour, "tab 2");
  const area = await windowArea(s);
  return { edge, area, x: await xDisplay(), col: area.x + Math.floor(area.width / 2) };
}
