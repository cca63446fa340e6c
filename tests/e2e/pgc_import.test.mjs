// GC codes into a new Project-GC virtual-GPS list, in a real tab against the
// fake Project-GC site: 2,500 codes in both ways the site answers a form, a
// sign-in the import waits for, a cancel, and a missing build-GPX entry.
import assert from "./assert.mjs";
import { origins } from "./fakes/sites.mjs";
import { invokeOk, until, withSites } from "./fakes/with_sites.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const pgc = origins.projectGc;

const codes = (n) => Array.from({ length: n }, (_, i) => `GC${(100000 + i).toString(36).toUpperCase()}`);

async function listenStatus(s) {
  await s.exec(`window.__pgc = [];
    window.__SORVANE__.listen("gc-browser-pgc-status", (e) => window.__pgc.push(e.payload));`);
}
const statuses = (s) => s.exec(`return window.__pgc`);

const finalStatus = (s, timeoutMs = 60000) =>
  until("the final status", async () => (await statuses(s)).find((e) => !e.active), timeoutMs);

// Signs in to the fake Project-GC in a tab of its own and waits until the session holds.
async function signIn(s, sites) {
  await invokeOk(s, "gc_browser_open_url", { url: `${pgc}/User/Login?submit=anna` });
  await until("the sign-in", () => sites.requests.some((r) => r.host === "project-gc.test" && r.path === "/User/Login" && r.method === "POST"));
  await sleep(500);
}

// The browser shown, the user signed in to the fake Project-GC with its `options`, and the import started.
async function startSignedIn(s, sites, options, listName, gcCodes) {
  sites.pgc.set(options);
  await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });
  await signIn(s, sites);
  await listenStatus(s);
  await invokeOk(s, "gc_browser_start_pgc_vgps_import", { listName, gcCodes });
}

async function sendAndCheck(s, sites, submit) {
  const sent = codes(2500);
  await startSignedIn(s, sites, { submit, formDelayMs: 300 }, `SRVN_${submit}`, [...sent, "LAB12", " gcx-1 "]);
  const done = await finalStatus(s);
  assert.deepEqual(done, { active: false, stage: "done", listName: `SRVN_${submit}`, currentBatch: 3, totalBatches: 3,
    importedCodes: 2500, totalCodes: 2500, error: null });
  const all = await statuses(s);
  assert.ok(all.some((e) => e.stage === "creating"), JSON.stringify(all));
  assert.ok(all.some((e) => e.stage === "adding" && e.currentBatch === 3 && e.importedCodes === 2000), JSON.stringify(all));
  await until("the build click", () => sites.pgc.lists[0]?.buildClicks === 1, 5000);
  assert.equal(sites.pgc.lists.length, 1);
  const [list] = sites.pgc.lists;
  assert.equal(list.name, `SRVN_${submit}`);
  assert.deepEqual(list.batches.map((b) => b.length), [1000, 1000, 500]);
  assert.deepEqual(list.batches.flat(), sent);
  await sleep(3000);
  assert.equal(list.batches.length, 3, "no piece is sent twice");
  assert.equal(list.buildClicks, 1);
}

export const flows = {
  "2,500 codes reach a new list when the site reloads after each form": async () => {
    await withSites((s, sites) => sendAndCheck(s, sites, "reload"));
  },

  "2,500 codes reach a new list when the site answers in the page": async () => {
    await withSites((s, sites) => sendAndCheck(s, sites, "inpage"));
  },

  // The forms open more slowly than the openers' first repeat click: that click must not open a form again
  // after its submit (the next piece would wait for it to close). The import's tab stays active under another
  // tab and under the interface.
  "the import finishes while another tab is shown, on a site whose forms open slowly": async () => {
    await withSites(async (s, sites) => {
      const sent = codes(2500);
      await startSignedIn(s, sites, { submit: "inpage", formDelayMs: 1500 }, "SRVN_Hinten", sent);
      await until("the list", () => sites.pgc.lists.length === 1);
      await invokeOk(s, "gc_browser_new_tab", { url: `${origins.geocaching}/` });
      // Then the browser itself goes out of sight, as when the user turns to the table.
      await until("the second piece", () => sites.pgc.lists[0].batches.length === 2, 30000);
      await invokeOk(s, "gc_browser_sync", { visible: false, topOffset: 115 });
      const done = await finalStatus(s);
      assert.equal(done.stage, "done", JSON.stringify(done));
      assert.deepEqual(sites.pgc.lists[0].batches.flat(), sent);
      await until("the build click", () => sites.pgc.lists[0].buildClicks === 1, 5000);
    });
  },

  "a signed-out user is asked to sign in and the import goes on by itself afterwards": async () => {
    await withSites(async (s, sites) => {
      sites.pgc.set({ signInAfterMs: 2500 });
      await invokeOk(s, "gc_browser_sync", { visible: true, topOffset: 115 });
      await listenStatus(s);
      await invokeOk(s, "gc_browser_start_pgc_vgps_import", { listName: "SRVN_Login", gcCodes: codes(5) });
      await until("waiting_login", async () => (await statuses(s)).some((e) => e.stage === "waiting_login"), 20000);
      const done = await finalStatus(s);
      assert.equal(done.stage, "done", JSON.stringify(done));
      assert.deepEqual(sites.pgc.lists.map((l) => [l.name, l.batches]), [["SRVN_Login", [codes(5)]]]);
    });
  },

  "a cancel stops the import and nothing more reaches the site": async () => {
    await withSites(async (s, sites) => {
      await startSignedIn(s, sites, { submit: "inpage", formDelayMs: 1500 }, "SRVN_Abbruch", codes(2500));
      await until("the list", () => sites.pgc.lists.length === 1);
      await invokeOk(s, "gc_browser_cancel_pgc_vgps_import");
      const end = await finalStatus(s, 5000);
      assert.equal(end.stage, "cancelled");
      assert.equal(end.listName, "SRVN_Abbruch");
      await sleep(6000);
      assert.equal(sites.pgc.lists[0].batches.length, 1, JSON.stringify(sites.pgc.lists[0].batches.map((b) => b.length)));
      assert.equal(sites.pgc.lists[0].buildClicks, 0);
    });
  },

  "a sign-out midway ends the import as an error, with the pieces sent so far on the site": async () => {
    await withSites(async (s, sites) => {
      await startSignedIn(s, sites, { signOutAfterAdds: 1 }, "SRVN_Mitte", codes(2500));
      await until("the second piece", () => sites.pgc.lists[0]?.batches.length === 2, 30000);
      const signedOut = Date.now();
      const end = await finalStatus(s);
      assert.ok(Date.now() - signedOut < 10000, `told after ${Date.now() - signedOut} ms`);
      assert.equal(end.stage, "error");
      assert.equal(end.error, "Project-GC: Die Anmeldung ist nicht mehr gültig; die Seite der virtuellen GPS-Liste " +
        "wurde verlassen, bevor alle Caches übergeben waren. Bitte erneut anmelden und den Import neu starten.");
      assert.deepEqual(sites.pgc.lists[0].batches.map((b) => b.length), [1000, 1000]);
      assert.equal(sites.pgc.lists[0].buildClicks, 0);
    });
  },

  "a list page without its build-GPX entry ends as an error, not as done": async () => {
    await withSites(async (s, sites) => {
      await startSignedIn(s, sites, { build: "missing" }, "SRVN_Ohne", codes(3));
      const end = await finalStatus(s);
      assert.equal(end.stage, "error");
      assert.equal(end.error, "Project-GC: Der Menüpunkt zum Erstellen der GPX-Datei wurde nicht gefunden.");
      assert.equal(sites.pgc.lists[0].batches.flat().length, 3);
    });
  },
};
