// The built-in browser's tabs in the real program, against the fake websites
// (tests/e2e/fakes/sites.mjs) reached through the tab context's proxy: the
// first tab, new tabs, selecting, closing, history and reload with their
// events, a resize, new-window requests, the 15-tab cap, a sign-in kept over a
// restart, pages that try to reach the program, and a timer in a hidden tab.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "./assert.mjs";
import { origins } from "./fakes/sites.mjs";
import { invokeOk, withSites } from "./fakes/with_sites.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const gc = origins.geocaching;

// Records every gc-browser-tabs-changed in the interface page.
async function listenTabs(s) {
  await s.exec(`window.__tabEvents = [];
    window.__SORVANE__.listen("gc-browser-tabs-changed", (e) => window.__tabEvents.push(e.payload));`);
}

// Waits for a tabs event that passes `test` (a JS expression over `e`) and answers it.
async function tabsEvent(s, test, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const hit = await s.exec(`return window.__tabEvents.filter((e) => ${test}).pop() ?? null`);
    if (hit) return hit;
    if (Date.now() > end) {
      const last = await s.exec("return window.__tabEvents.slice(-1)[0] ?? null");
      throw new Error(`no tabs event with ${test}; last: ${JSON.stringify(last)}`);
    }
    await sleep(50);
  }
}

const show = (s, top = 115) => invokeOk(s, "gc_browser_sync", { visible: true, topOffset: top });
const hide = (s) => invokeOk(s, "gc_browser_sync", { visible: false, topOffset: 115 });

export const flows = {
  "the first sync opens tab 1 on the start page; new tab, select, close, back, forward and reload send their events": async () => {
    await withSites(async (s, sites) => {
      await listenTabs(s);
      await show(s);
      let e = await tabsEvent(s, "e.tabs.length === 1 && e.activeTabId === 1 && !e.tabs[0].loading");
      assert.equal(e.tabs[0].url, `${gc}/`);
      assert.ok(sites.requests.some((r) => r.host === "www.geocaching.test" && r.path === "/"));
      // The interface keeps the whole window; the tab lies over it below the strip.
      assert.equal(await s.exec("return window.innerHeight"), 750);

      await invokeOk(s, "gc_browser_new_tab", { url: `${gc}/size` });
      e = await tabsEvent(s, "e.tabs.length === 2 && e.activeTabId === 2");
      assert.equal(e.tabs[1].url, `${gc}/size`);
      const size = await sites.record("size");
      assert.equal(size.h, 750 - 115);

      await invokeOk(s, "gc_browser_open_preset", { site: "geocaching" });
      const second = (url) => `e.tabs.length === 2 && e.activeTabId === 2 && e.tabs[1].url === "${url}" && !e.tabs[1].loading`;
      await tabsEvent(s, second(`${gc}/`));
      await s.exec("window.__tabEvents.length = 0");
      await invokeOk(s, "gc_browser_go_back");
      await tabsEvent(s, second(`${gc}/size`));
      await invokeOk(s, "gc_browser_go_forward");
      await tabsEvent(s, second(`${gc}/`));
      const before = sites.requests.filter((r) => r.path === "/").length;
      await invokeOk(s, "gc_browser_reload");
      for (let i = 0; i < 100 && sites.requests.filter((r) => r.path === "/").length === before; i++) await sleep(50);
      assert.ok(sites.requests.filter((r) => r.path === "/").length > before, "reload asked the site again");

      await invokeOk(s, "gc_browser_select_tab", { tabId: 1 });
      await tabsEvent(s, "e.activeTabId === 1 && e.tabs.length === 2");
      await invokeOk(s, "gc_browser_close_tab", { tabId: 1 });
      e = await tabsEvent(s, "e.tabs.length === 1");
      assert.equal(e.activeTabId, 2);
      await invokeOk(s, "gc_browser_close_tab", { tabId: 2 });  // the last tab stays
      assert.equal((await s.exec("return window.__tabEvents.slice(-1)[0]")).tabs.length, 1);

      const wrong = await s.invoke("gc_browser_open_url", { url: "ftp://example.org/" });
      assert.equal(wrong.error, "Es werden nur http- und https-URLs unterstützt.");
      await hide(s);
      assert.equal(await s.exec("return window.innerHeight"), 750);
    });
  },

  "a window resize lays the tab out again": async () => {
    await withSites(async (s, sites) => {
      await invokeOk(s, "gc_browser_open_url", { url: `${gc}/size` });
      await show(s);
      await sites.record("size", (r) => r.h === 750 - 115);
      await s.cmd("POST", "/window/rect", { width: 900, height: 640 });
      const after = await sites.record("size", (r) => r.w === 900 && r.h === 640 - 115);
      assert.equal(after.w, 900);
      assert.equal(await s.exec("return window.innerHeight"), 640);
    });
  },

  "window.open and target=_blank links become tabs, mailto opens nothing, and 16 opens stay at 15": async () => {
    await withSites(async (s) => {
      await listenTabs(s);
      await invokeOk(s, "gc_browser_open_url", { url: `${gc}/popups` });
      await show(s);
      const e = await tabsEvent(s, "e.tabs.length === 3");
      const urls = e.tabs.map((t) => t.url).sort();
      assert.deepEqual(urls, [`${gc}/opened/link`, `${gc}/opened/script`, `${gc}/popups`]);
      await sleep(500);
      assert.equal((await s.exec("return window.__tabEvents.slice(-1)[0]")).tabs.length, 3);

      await invokeOk(s, "gc_browser_new_tab", { url: `${gc}/opens-many?n=16` });
      // From the cap on, each further open sends the active tab to its page, and on
      // a loaded machine those loads can run for a while: judge the tabs once their
      // events have been quiet for a second.
      let count = -1;
      for (let quietSince = Date.now(), end = Date.now() + 20000; Date.now() < end; await sleep(100)) {
        const now = await s.exec("return window.__tabEvents.length");
        if (now !== count) [count, quietSince] = [now, Date.now()];
        else if (Date.now() - quietSince >= 1000) break;
      }
      const last = await s.exec("return window.__tabEvents.slice(-1)[0]");
      assert.equal(last.tabs.length, 15);
      assert.ok(last.tabs.every((t) => !t.loading), JSON.stringify(last.tabs));
      assert.equal(last.tabs.filter((t) => t.url.includes("/opened/many-")).length, 11, JSON.stringify(last.tabs));
    });
  },

  "a persistent cookie set by the sign-in is sent again after a restart": async () => {
    const home = mkdtempSync(join(tmpdir(), "sorvane-e2e-"));
    const startPageCookie = (sites) => sites.requests.find((r) => r.host === "www.geocaching.test" && r.path === "/")?.cookie;
    try {
      await withSites(async (s, sites) => {
        await show(s);
        await invokeOk(s, "gc_browser_new_tab", { url: `${gc}/account/signin?submit=cacher` });
        const signedIn = await sites.record("signed-in");
        assert.equal(signedIn.user, "cacher");
        assert.ok(!startPageCookie(sites).includes("srvn_fake_session"), "no session before the sign-in");
      }, { dataHome: home });
      await withSites(async (s, sites) => {
        await show(s);
        for (let i = 0; i < 200 && startPageCookie(sites) === undefined; i++) await sleep(50);
        assert.ok(startPageCookie(sites).includes("srvn_fake_session=cacher"), `cookie sent: ${startPageCookie(sites)}`);
      }, { dataHome: home });
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  },

  "a page in a tab reaches neither the bridge nor app:// nor local files": async () => {
    await withSites(async (s, sites) => {
      await invokeOk(s, "gc_browser_open_url", { url: `${gc}/hostile` });
      await show(s);
      const seen = await sites.record("hostile");
      assert.equal(seen.messageHandlers, "undefined");
      assert.ok(seen.invokeHandler === "throws" || seen.invokeHandler === "undefined", seen.invokeHandler);
      assert.equal(seen.bridge, "undefined");
      assert.equal(seen.appFetch, "refused");
      assert.equal(seen.fileFetch, "refused");
      assert.notEqual(seen.frame, "Sorvane");
      const after = await sites.record("after-navigation");
      assert.ok(after.href.startsWith(gc), after.href);
    });
  },

  "a slow page keeps its tab loading until it is there; a failing page ends the loading": async () => {
    await withSites(async (s, sites) => {
      await listenTabs(s);
      await show(s);
      await tabsEvent(s, "e.tabs.length === 1 && !e.tabs[0].loading");
      sites.setMode("www.geocaching.test", "/slow", "slow");
      sites.setMode("www.geocaching.test", "/broken", "fail");
      const opened = Date.now();
      await invokeOk(s, "gc_browser_new_tab", { url: `${gc}/slow` });
      assert.ok(Date.now() - opened < 2500, "the command does not wait for the page");
      await tabsEvent(s, `e.tabs.length === 2 && e.tabs[1].url === "${gc}/slow" && e.tabs[1].loading`);
      await tabsEvent(s, `e.tabs.length === 2 && e.tabs[1].url === "${gc}/slow" && !e.tabs[1].loading`, 10000);
      assert.ok(Date.now() - opened >= 2900, "finished only once the slow answer came");
      await invokeOk(s, "gc_browser_new_tab", { url: `${gc}/broken` });
      const e = await tabsEvent(s, `e.tabs.length === 3 && e.tabs[2].url === "${gc}/broken" && !e.tabs[2].loading`);
      assert.equal(e.activeTabId, 3);
      assert.ok(sites.requests.some((r) => r.path === "/broken"));
    });
  },

  "a timer in a hidden tab runs at full speed": async () => {
    await withSites(async (s, sites) => {
      await show(s);
      await invokeOk(s, "gc_browser_new_tab", { url: `${gc}/size` });
      await sites.record("size");
      // The timer's tab opens, then the first tab is selected again: the timer runs hidden.
      await invokeOk(s, "gc_browser_new_tab", { url: `${gc}/timer` });
      await invokeOk(s, "gc_browser_select_tab", { tabId: 1 });
      await hide(s);
      const timer = await sites.record("timer", () => true, 30000);
      // 200 steps of 5 ms; a throttled view manages about two a second.
      assert.ok(timer.ms < 10000, `the hidden timer took ${Math.round(timer.ms)} ms`);
      assert.deepEqual(timer.states, ["visible"]);
      console.log(`     hidden tab: 200 timer steps of 5 ms in ${Math.round(timer.ms)} ms`);
    });
  },

  // Figures for docs/PERFORMANCE.md: the command's own share and the time to the finished page for a new
  // tab, the time from the interface's resize to the tab's new size, and the longest frame of the
  // interface meanwhile; median and worst of 20 each.
  "speed of opening a tab and of the re-layout after a resize": async () => {
    await withSites(async (s, sites) => {
      await show(s);
      await s.exec(`window.__frames = { last: performance.now(), worst: 0 };
        const tick = (now) => { window.__frames.worst = Math.max(window.__frames.worst, now - window.__frames.last);
          window.__frames.last = now; requestAnimationFrame(tick); };
        requestAnimationFrame(tick);
        window.__resizedAt = []; window.addEventListener("resize", () => window.__resizedAt.push(Date.now()));`);
      const stats = (xs) => { const v = [...xs].sort((a, b) => a - b); return { median: Math.round(v[v.length >> 1] * 10) / 10, worst: Math.round(v[v.length - 1] * 10) / 10 }; };
      const invokeMs = [], finishedMs = [];
      for (let i = 0; i < 20; i++) {
        if (i === 13) await invokeOk(s, "gc_browser_close_tab", { tabId: 2 });  // stays below 15 tabs
        const r = await s.run(`const [url, done] = arguments;
          const started = performance.now(); let answered = 0;
          const stop = window.__SORVANE__.listen("gc-browser-tabs-changed", (e) => {
            const tab = e.payload.tabs.find((t) => t.id === e.payload.activeTabId);
            if (answered && tab && tab.url === url && !tab.loading) done({ invoke: answered - started, finished: performance.now() - started });
          });
          window.__SORVANE__.invoke("gc_browser_new_tab", { url }).then(() => { answered = performance.now(); });`, `${gc}/opened/speed-${i}`);
        invokeMs.push(r.invoke);
        finishedMs.push(r.finished);
      }
      await invokeOk(s, "gc_browser_new_tab", { url: `${gc}/size` });
      await sites.record("size");
      // The same resizes with the browser hidden: the interface's frames without any re-layout of tabs.
      await hide(s);
      await s.exec("window.__frames.worst = 0");
      for (let i = 0; i < 20; i++) {
        const count = await s.exec("return window.__resizedAt.length");
        await s.cmd("POST", "/window/rect", i % 2 ? { width: 1000, height: 700 } : { width: 900, height: 640 });
        await s.waitFor(`return window.__resizedAt.length > ${count}`);
        await sleep(30);
      }
      const worstFrameHidden = await s.exec("return window.__frames.worst");
      await show(s);
      await s.exec("window.__frames.worst = 0");
      const relayoutMs = [];
      for (let i = 0; i < 20; i++) {
        const width = i % 2 ? 1000 : 900;
        const height = i % 2 ? 700 : 640;
        const before = (sites.records.size ?? []).length;
        await s.cmd("POST", "/window/rect", { width, height });
        const report = await sites.record("size", (r) => r.w === width && r.h === height - 115 && sites.records.size.indexOf(r) >= before);
        const resizedAt = await s.exec("return window.__resizedAt.slice(-1)[0]");
        relayoutMs.push(report.at - resizedAt);
      }
      const worstFrame = await s.exec("return window.__frames.worst");
      const figures = { newTabCommand: stats(invokeMs), newTabToFinished: stats(finishedMs), resizeToTabBounds: stats(relayoutMs), worstInterfaceFrameMs: Math.round(worstFrame), worstInterfaceFrameHiddenMs: Math.round(worstFrameHidden) };
      console.log(`     browser figures ${JSON.stringify(figures)}`);
    });
  },
};
