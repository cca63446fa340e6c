// The import of the user's found Adventure Lab stages in the real program,
// against the fake websites (tests/e2e/fakes/lab_pages.mjs): the page scripts
// run in a real tab on a list that fills itself, has a page-size menu and
// paging buttons; the finds land in the collection once, however often the
// import runs.
import assert from "./assert.mjs";
import { labSections } from "./fakes/lab_pages.mjs";
import { invokeOk, withSites } from "./fakes/with_sites.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function listenLabs(s) {
  await s.exec(`window.__labs = []; window.__SORVANE__.listen("gc-browser-labs-status", (e) => window.__labs.push(e.payload));`);
}

// The statuses since the listener started, once one of them is final.
async function finalStatus(s, timeoutMs = 120000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const all = await s.exec("return window.__labs");
    const last = all[all.length - 1];
    if (last && !last.active && last.stage !== "cancelled") return all;
    if (Date.now() > end) throw new Error(`no final status; have ${JSON.stringify(all)}`);
    await sleep(200);
  }
}

async function runImport(s) {
  await s.exec("window.__labs = [];");
  await invokeOk(s, "gc_browser_start_labs_import");
  return finalStatus(s);
}

// Starts a run and waits until it reads its first page.
async function startAndWaitForScraping(s) {
  await s.exec("window.__labs = [];");
  await invokeOk(s, "gc_browser_start_labs_import");
  const end = Date.now() + 60000;
  while (!(await s.exec(`return window.__labs.some((p) => p.stage === "scraping")`))) {
    if (Date.now() > end) throw new Error(`no scraping; have ${JSON.stringify(await s.exec("return window.__labs"))}`);
    await sleep(100);
  }
}

const labRows = async (s) => (await invokeOk(s, "get_caches")).filter((c) => c.cacheType === "Adventure Lab");

export const flows = {
  "found Adventure Labs: sign-in wait, every page at the largest size, each stage once": async () => {
    await withSites(async (s, sites) => {
      Object.assign(sites.labs, { active: true, signIn: true, idAt: "start", sections: labSections(30), pageSize: 5 });
      await invokeOk(s, "create_database", { name: "Labs" });
      await listenLabs(s);
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });

      const first = await runImport(s);
      const stages = first.map((p) => p.stage);
      assert.deepEqual([...new Set(stages)],
        ["opening", "waiting_login", "loading_labs", "configuring_page_size", "scraping", "saving", "done"], JSON.stringify(first));
      assert.equal(stages.filter((x) => x === "waiting_login").length, 1);
      const done = first[first.length - 1];
      // 30 adventures at 20 a page after the pick: two pages, 60 stages.
      assert.deepEqual({ pages: done.pagesVisited, scraped: done.scrapedCount, imported: done.importedCount, skipped: done.skippedCount },
        { pages: 2, scraped: 60, imported: 60, skipped: 0 });
      const rows = await labRows(s);
      assert.equal(rows.length, 60);
      const byName = Object.fromEntries(rows.map((c) => [c.name, c]));
      assert.equal(byName["Abenteuer 1: Etappe 1.1"].foundDate, "2023-05-01T23:50:00Z");   // "Found: 1.05.2023"
      assert.equal(byName["Abenteuer 1: Etappe 1.2"].foundDate, "2023-01-05T23:50:00Z");   // "5/1/2023" on a de-DE page
      assert.equal(byName["Abenteuer 3: Etappe 3.1"].foundDate, "2023-03-03T23:50:00Z");   // "3. März 2023"
      assert.equal(byName["Abenteuer 4: Etappe 4.1"].foundDate, "2023-05-04T23:50:00Z");   // "4.05.2023 14:30"
      assert.ok(rows.every((c) => c.found === true && /^LAB\d+$/.test(c.gcCode)), JSON.stringify(rows[0]));
      assert.ok(sites.requests.some((r) => r.method === "POST" && r.path === "/account/signin"));

      const second = await runImport(s);
      const again = second[second.length - 1];
      assert.equal(again.stage, "done");
      assert.equal(again.importedCount, 0);
      assert.equal(again.skippedCount, 60);
      assert.equal((await labRows(s)).length, 60);
    });
  },

  "found Adventure Labs: the id in another script or on the search page; a stuck and a wrapping list stop": async () => {
    await withSites(async (s, sites) => {
      Object.assign(sites.labs, { active: true, idAt: "script", sections: labSections(12), pageSize: 20, paging: "stuck",
        fillDelayMs: 300, lang: "en-US" });
      await invokeOk(s, "create_database", { name: "Labs" });
      await listenLabs(s);
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });

      // One page at the largest size; its next click changes nothing.
      const stuck = await runImport(s);
      const stuckDone = stuck[stuck.length - 1];
      assert.equal(stuckDone.stage, "done", JSON.stringify(stuckDone));
      assert.equal(stuckDone.pagesVisited, 1);
      assert.equal(stuckDone.importedCount, 24);

      Object.assign(sites.labs, { idAt: "search", sections: labSections(45), paging: "wrap" });
      const wrapped = await runImport(s);
      const wrapDone = wrapped[wrapped.length - 1];
      assert.equal(wrapDone.stage, "done", JSON.stringify(wrapDone));
      assert.equal(wrapDone.pagesVisited, 3);
      assert.equal(wrapDone.importedCount, 90 - 24);
      assert.equal(wrapDone.skippedCount, 24);
      assert.ok(sites.requests.some((r) => r.host === "www.geocaching.test" && r.path === "/play/search"));
    });
  },

  "found Adventure Labs: the run finishes while another tab is shown": async () => {
    await withSites(async (s, sites) => {
      Object.assign(sites.labs, { active: true, sections: labSections(30), pageSize: 5, fillDelayMs: 200 });
      await invokeOk(s, "create_database", { name: "Labs" });
      await listenLabs(s);
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });
      await startAndWaitForScraping(s);
      await invokeOk(s, "gc_browser_new_tab", { url: "http://www.geocaching.test/" });
      const all = await finalStatus(s);
      const done = all[all.length - 1];
      assert.equal(done.stage, "done", JSON.stringify(done));
      assert.equal(done.importedCount, 60);
      assert.equal((await labRows(s)).length, 60);
    });
  },

  "found Adventure Labs: cancel and closing the tab end a run with their texts; a collection switch writes nothing": async () => {
    await withSites(async (s, sites) => {
      Object.assign(sites.labs, { active: true, sections: labSections(40), pageSize: 5, fillDelayMs: 200 });
      await invokeOk(s, "create_database", { name: "Labs" });
      await listenLabs(s);
      await s.exec(`window.__tabIds = []; window.__SORVANE__.listen("gc-browser-tabs-changed",
        (e) => window.__tabIds.push(...e.payload.tabs.map((t) => t.id)));`);
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });

      await startAndWaitForScraping(s);
      await invokeOk(s, "gc_browser_cancel_labs_import");
      const cancelled = await s.exec("return window.__labs");
      assert.equal(cancelled[cancelled.length - 1].stage, "cancelled");
      for (let i = 0; i < 100 && (await s.exec(`return window.__labs.filter((p) => p.stage === "cancelled").length`)) < 2; i++) await sleep(100);
      assert.equal(await s.exec(`return window.__labs.filter((p) => p.stage === "cancelled").length`), 2);
      assert.equal((await labRows(s)).length, 0);

      await startAndWaitForScraping(s);
      const tabId = await s.exec("return Math.max(...window.__tabIds)");
      await invokeOk(s, "gc_browser_close_tab", { tabId });
      const closed = await finalStatus(s);
      assert.equal(closed[closed.length - 1].stage, "error");
      assert.equal(closed[closed.length - 1].error, "Der Browser-Tab wurde geschlossen.");
      assert.equal((await labRows(s)).length, 0);

      await startAndWaitForScraping(s);
      await invokeOk(s, "create_database", { name: "Andere" });
      const switched = await finalStatus(s);
      assert.equal(switched[switched.length - 1].error, "Die aktive Datenbank wurde während des Lab-Imports gewechselt.");
      assert.equal((await labRows(s)).length, 0);
    });
  },
};
