// A macro drives the real browser on the fake pages: it opens, waits, reads, fills a field a script
// framework controls, clicks, evaluates in the page's world under a strict Content-Security-Policy, reads a
// 1 MB answer, evaluates in two tabs at once; without consent it stops at its first privileged call, and a
// reload of the interface ends a run that waits for a selector; a tab a site import holds is left to it.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import assert, { withProgram } from "./assert.mjs";
import { origins, startFakeSites } from "./fakes/sites.mjs";
import { invokeOk, until } from "./fakes/with_sites.mjs";
import { homeZonePart, pocketQueries } from "./fakes/pq_site.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const site = "http://macro.test";

async function withSites(flow) {
  const sites = await startFakeSites();
  try {
    await withProgram(async (s) => {
      const created = await s.invoke("create_database", { name: "Makro" });
      assert.equal(created.ok, true, created.error);
      await flow(s, sites);
    }, { env: sites.env() });
  } finally {
    await sites.close();
  }
}

function offer(...queries) {
  pocketQueries.list = queries;
  pocketQueries.extraNameless = null;
}

const run = async (s, code, allowBrowserControl) => {
  const r = await s.invoke("run_macro", { code, dryRun: false, filteredGcCodes: [], selectedGcCodes: [], allowBrowserControl });
  assert.equal(r.ok, true, r.error);
  return r.value;
};
// Starts a run from the interface page without waiting for it; its answer lands in window[name].
const startRun = (s, name, code) => s.exec(`
  window[${JSON.stringify(name)}] = undefined;
  window.__SORVANE__.invoke("run_macro", { code: ${JSON.stringify(code)}, dryRun: false, filteredGcCodes: [], selectedGcCodes: [], allowBrowserControl: true })
    .then((v) => { window[${JSON.stringify(name)}] = v; }, (e) => { window[${JSON.stringify(name)}] = { error: String(e) }; });
  return true;`);
const resultOf = async (s, name, timeoutMs = 60000) => {
  await s.waitFor(`return window[${JSON.stringify(name)}] !== undefined`, timeoutMs);
  return s.exec(`return window[${JSON.stringify(name)}]`);
};

const PAGE_MACRO = String.raw`browser_show();
browser_open("${site}/start");
print(browser_wait_load(10000));
print(browser_wait_selector("#late", 5000));
print(browser_text("#late"));
print(browser_texts("li"));
print(browser_attr("#link", "data-kind"));
print(browser_text("[data-x=\"a'b\\\"</script>\"]"));
print(browser_html("h1"));
print(browser_html().contains("<ul><li> eins </li>"));
print(browser_click("#link"));
print(browser_wait_selector("#q", 10000));
print(browser_fill("#q", "Grüße \"zitiert\" </script>"));
print(browser_click("#send"));
print(browser_wait_selector("#got", 10000));
print(browser_text("#got"));
browser_open("${site}/strict");
print(browser_wait_load(10000));
print(browser_wait_selector("p", 5000));
print(browser_eval("try { (0, eval)('1'); return 'eval ran'; } catch (e) { return 'eval blocked'; }"));
print(browser_eval("window.pageSecret + 1"));
print(browser_eval("\"no return here\".length"));
print(browser_eval("let a = 2; return a * 3;"));
print(browser_eval("await new Promise((r) => setTimeout(() => r('spät'), 50))"));
print(type_of(browser_eval("undefined")));
try { browser_eval("throw new Error('kaputt')"); } catch (e) { print(e); }
let big = browser_eval("'x'.repeat(1000000)");
print(big.len());
`;

export const flows = {
  "a macro with consent opens, waits, reads, fills, clicks and evaluates in the page's world": async () => {
    await withSites(async (s) => {
      const result = await run(s, PAGE_MACRO, true);
      assert.equal(result.success, true, JSON.stringify(result));
      assert.deepEqual(result.output, [
        "true", "true", "spät da", `["eins", "zwei"]`, "weiter", "heikel", "<h1>Überschrift</h1>", "true",
        "true", "true", "true", "true", "true", `Grüße "zitiert" /script>`,
        "true", "true", "eval blocked", "42", "14", "6", "spät", "()", "Browser-Skriptfehler: kaputt", "1000000",
      ]);
      // The interface followed the macro to the browser.
      await s.waitFor("return document.getElementById('tab-geocaching')?.className.includes('active')", 5000);
    });
  },

  "without consent the same macro stops at its first privileged call": async () => {
    await withSites(async (s) => {
      const result = await run(s, PAGE_MACRO, false);
      assert.equal(result.success, false);
      assert.equal(result.error, "Runtime error: browser_wait_load() erfordert eine ausdrückliche Freigabe zur Browser-Steuerung vor dem Ausführen. (line 3, position 7)");
      assert.equal(result.errorLine, 3);
    });
  },

  "two macros evaluate in two tabs at once and each gets its own 1 MB answer": async () => {
    await withSites(async (s) => {
      await startRun(s, "__a", String.raw`browser_new_tab("${site}/start"); browser_wait_load(10000);
        let v = browser_eval("await new Promise((r) => setTimeout(r, 2500)); return location.pathname + ':' + 'a'.repeat(1000000);");
        print(v.sub_string(0, 8)); print(v.len());`);
      await sleep(1200);
      await startRun(s, "__b", String.raw`browser_new_tab("${site}/strict"); browser_wait_load(10000);
        let v = browser_eval("location.pathname + ':' + 'b'.repeat(1000000)");
        print(v.sub_string(0, 9)); print(v.len());`);
      const a = await resultOf(s, "__a");
      const b = await resultOf(s, "__b");
      assert.deepEqual(a.output, ["/start:a", "1000007"], JSON.stringify(a).slice(0, 300));
      assert.deepEqual(b.output, ["/strict:b", "1000008"], JSON.stringify(b).slice(0, 300));
    });
  },

  "send_to_project_gc hands the codes to the Project-GC list import under the collection's default name": async () => {
    await withSites(async (s, sites) => {
      sites.pgc.set({ submit: "inpage" });
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });
      await invokeOk(s, "gc_browser_open_url", { url: `${origins.projectGc}/User/Login?submit=anna` });
      await until("the sign-in", () => sites.requests.some((r) => r.host === "project-gc.test" && r.path === "/User/Login" && r.method === "POST"));
      await sleep(500);
      await s.exec(`window.__pgc = []; window.__SORVANE__.listen("gc-browser-pgc-status", (e) => window.__pgc.push(e.payload)); return true;`);
      // Safe functions: no consent needed.
      const result = await run(s, `send_to_project_gc(["GC1A2B", "", " ", #{gc_code: "GC2000"}, #{x: 1}, 42]);`, false);
      assert.equal(result.success, true, JSON.stringify(result));
      const done = await until("the final status", async () => (await s.exec("return window.__pgc")).find((e) => !e.active), 60000);
      assert.equal(done.stage, "done", JSON.stringify(done));
      assert.equal(done.listName, "SRVN_Makro");
      assert.deepEqual(sites.pgc.lists.map((l) => [l.name, l.batches.flat()]), [["SRVN_Makro", ["GC1A2B", "GC2000"]]]);
    });
  },

  "while an import drives the active tab, a macro's open makes a new tab and its reload is refused": async () => {
    await withSites(async (s, sites) => {
      sites.pgc.set({ submit: "inpage", formDelayMs: 1500 });
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });
      await invokeOk(s, "gc_browser_open_url", { url: `${origins.projectGc}/User/Login?submit=anna` });
      await until("the sign-in", () => sites.requests.some((r) => r.host === "project-gc.test" && r.path === "/User/Login" && r.method === "POST"));
      await sleep(500);
      await s.exec(`window.__pgc = []; window.__SORVANE__.listen("gc-browser-pgc-status", (e) => window.__pgc.push(e.payload)); return true;`);
      const codes = Array.from({ length: 1500 }, (_, i) => `GC${(100000 + i).toString(36).toUpperCase()}`);
      await invokeOk(s, "gc_browser_start_pgc_vgps_import", { listName: "SRVN_Import", gcCodes: codes });
      await until("the list", () => sites.pgc.lists.length === 1);
      const result = await run(s, String.raw`let before = browser_tabs().len();
        let pgc_tabs = || browser_tabs().filter(|t| t.url.contains("project-gc.test")).len();
        let pgc_before = pgc_tabs.call();
        try { browser_reload(); } catch (e) { print(e); }
        let id = browser_open("${site}/start");
        print(browser_tabs().len() - before);
        print(browser_url());
        print(pgc_tabs.call() == pgc_before);`, false);
      assert.equal(result.success, true, JSON.stringify(result));
      assert.deepEqual(result.output, ["Dieser Browser-Tab wird gerade von einem Import verwendet.", "1", `${site}/start`, "true"]);
      // The import's tab was neither reloaded nor navigated, and the import goes on under the macro's tab.
      const done = await until("the final status", async () => (await s.exec("return window.__pgc")).find((e) => !e.active), 60000);
      assert.equal(done.stage, "done", JSON.stringify(done));
      assert.deepEqual(sites.pgc.lists[0].batches.flat(), codes);
    });
  },

  "while a pocket-query run holds its tab, a macro's open makes a new tab and its reload is refused": async () => {
    offer({ name: "Berlin Nord", id: "101", how: "zip", ...homeZonePart(0, 4), nameIn: "text" });
    await withSites(async (s) => {
      await s.exec(`window.__pq = []; window.__SORVANE__.listen("gc-browser-pq-status", (e) => window.__pq.push(e.payload)); return true;`);
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });
      // Not signed in, the run waits on the site's page in its own tab, which is then the active one.
      await invokeOk(s, "gc_browser_start_pq_import", { settings: { nameInclude: "berlin" } });
      await s.waitFor(`return window.__pq.some((p) => p.stage === "waiting_login")`, 30000);
      const result = await run(s, String.raw`let before = browser_tabs().len();
        let pq_url = browser_url();
        try { browser_reload(); } catch (e) { print(e); }
        browser_open("${site}/start");
        print(browser_tabs().len() - before);
        print(browser_url());
        print(browser_tabs().filter(|t| t.url == pq_url).len());`, false);
      assert.equal(result.success, true, JSON.stringify(result));
      assert.deepEqual(result.output, ["Dieser Browser-Tab wird gerade von einem Import verwendet.", "1", `${site}/start`, "1"]);
      // The run's tab was left where it waits: after the sign-in it goes on and finishes.
      await invokeOk(s, "gc_browser_open_url", { url: `${origins.geocaching}/account/signin?submit=Anna&next=/` });
      await s.waitFor(`return window.__pq.some((p) => !p.active)`, 60000);
      const final = await s.exec(`return window.__pq.find((p) => !p.active)`);
      assert.equal(final.stage, "done", JSON.stringify(final));
      assert.equal(final.summary.filesProcessed > 0, true, JSON.stringify(final.summary));
    });
  },

  "a reload of the interface ends a run that waits for a selector": async () => {
    await withSites(async (s) => {
      await startRun(s, "__w", String.raw`browser_open("${site}/start"); browser_wait_load(10000);
        browser_wait_selector("#never", 60000);
        print("not reached");`);
      await sleep(2000);
      const log = join(s.dataHome, "com.sorvane.app", "error.log");
      const before = existsSync(log) ? readFileSync(log, "utf8").length : 0;
      const started = Date.now();
      await s.exec("location.reload(); return true;");
      let ended = 0;
      while (Date.now() - started < 10000) {
        if (existsSync(log) && readFileSync(log, "utf8").slice(before).includes("Script terminated")) {
          ended = Date.now() - started;
          break;
        }
        await sleep(5);
      }
      assert.ok(ended > 0, "the run did not end");
      console.log(`    run ended ${ended} ms after the reload was asked for`);
      assert.match(readFileSync(log, "utf8").slice(before), /\[macro\.run\] Zeile 2: Script terminated/);
      assert.ok(ended < 250, `ended after ${ended} ms`);
    });
  },
};
