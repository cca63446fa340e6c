// The program's page scripts in the real tabs, against the fake websites: a
// listing's favourite points and note reach the tab and the collection, the
// user's own note stays, the search page reports the signed-in profile, and a
// page on another host that forges every message reaches nothing.
import assert, { withProgram } from "./assert.mjs";
import { origins, startFakeSites } from "./fakes/sites.mjs";
import { until } from "./fakes/with_sites.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const gc = origins.geocaching;

async function ok(s, command, args = {}) {
  const r = await s.invoke(command, args);
  assert.ok(r.ok, `${command}: ${r.error}`);
  return r.value;
}

// Records the named events in the interface page.
async function listen(s, names) {
  await s.exec(`window.__events = [];
    for (const name of ${JSON.stringify(names)})
      window.__SORVANE__.listen(name, (e) => window.__events.push({ name, payload: e.payload }));`);
}
const events = (s, name) => s.exec(`return window.__events.filter((e) => e.name === ${JSON.stringify(name)}).map((e) => e.payload)`);

const tabWith = (s, test) => until(test, () => s.exec(`return window.__events.filter((e) => e.name === "gc-browser-tabs-changed")
  .map((e) => e.payload).filter((e) => ${test}).pop() ?? null`));

const cache = (gcCode, favoritePoints, personalNote) => ({
  gcCode, name: gcCode, cacheType: "Traditional Cache", container: "Small", difficulty: 2, terrain: 2, favoritePoints,
  lat: 50, lon: 8, elevation: null, hasCorrectedCoords: false, owner: "O", placedDate: "2020-01-02", country: "", state: "",
  available: true, archived: false, found: false, foundDate: null, shortDescription: "", longDescription: "",
  encodedHints: "", url: null, userData1: null, userData2: null, userData3: null, userData4: null, userFlag: false,
  personalNote, attributes: null,
});
const settings = (extra) => ({ language: "de", theme: "dark", ...extra });
const stored = async (s, code) => (await ok(s, "get_caches")).find((c) => c.gcCode === code);

async function withSites(flow) {
  const sites = await startFakeSites();
  try {
    await withProgram((s) => flow(s, sites), { env: sites.env() });
  } finally {
    await sites.close();
  }
}

export const flows = {
  "a listing puts its points and code on the tab, writes them when allowed, fills an empty note and keeps a written one": async () => {
    await withSites(async (s) => {
      await ok(s, "create_database", { name: "Seiten" });
      await ok(s, "create_cache", { data: cache("GC1A2B", 3, null) });
      await ok(s, "create_cache", { data: cache("GC2000", null, "Meine eigene Notiz") });
      await ok(s, "save_app_settings", { settings: settings({ scrapeFavoritePoints: false, scrapePersonalNote: true }) });
      await listen(s, ["gc-browser-tabs-changed", "gc-cache-favorites-updated", "gc-cache-personal-note-updated"]);
      await ok(s, "gc_browser_sync", { visible: true, topOffset: 115 });
      await ok(s, "gc_browser_open_url", { url: `${gc}/geocache/GC1A2B?note=Vom%20Listing` });
      const tab = await tabWith(s, `e.tabs.some((t) => t.gcCode === "GC1A2B" && t.quickAddKind === "cache" && t.hasGpxDownload)`);
      assert.ok(tab);
      await until("the note", async () => (await stored(s, "GC1A2B")).personalNote === "Vom Listing");
      await sleep(500);
      assert.equal((await stored(s, "GC1A2B")).favoritePoints, 3, "points stay while the setting is off");
      assert.deepEqual(await events(s, "gc-cache-personal-note-updated"), [{ gcCode: "GC1A2B", personalNote: "Vom Listing" }]);

      await ok(s, "save_app_settings", { settings: settings({ scrapeFavoritePoints: true, scrapePersonalNote: true }) });
      await ok(s, "gc_browser_reload");
      await until("the points", async () => (await stored(s, "GC1A2B")).favoritePoints === 1234);
      assert.deepEqual(await events(s, "gc-cache-favorites-updated"), [{ gcCode: "GC1A2B", favoritePoints: 1234 }]);

      await ok(s, "gc_browser_new_tab", { url: `${gc}/geocache/GC2000?note=Von%20der%20Seite` });
      await until("the second listing's points", async () => (await stored(s, "GC2000")).favoritePoints === 7);
      await sleep(500);
      assert.equal((await stored(s, "GC2000")).personalNote, "Meine eigene Notiz");
      assert.equal((await events(s, "gc-cache-personal-note-updated")).length, 1);
    });
  },

  "the search page's profile is offered once, declined for good, and not read again": async () => {
    await withSites(async (s) => {
      await listen(s, ["gc-browser-tabs-changed", "gc-browser-user-profile"]);
      await ok(s, "gc_browser_sync", { visible: true, topOffset: 115 });
      await ok(s, "gc_browser_open_url", { url: `${gc}/play/search` });
      const profile = await until("the profile", async () => (await events(s, "gc-browser-user-profile"))[0]);
      assert.deepEqual(profile, { username: "Anna", homeLat: 47.5, homeLon: 8.25 });
      const text = await until("the offer", () => s.exec(`return document.getElementById("profile-offer-backdrop")?.textContent ?? null`));
      assert.ok(text.includes("Cachername übernehmen") && text.includes("N 47° 30.000  E 008° 15.000"), text);
      // The same data again opens no second offer.
      await ok(s, "gc_browser_reload");
      await until("a second profile", async () => (await events(s, "gc-browser-user-profile")).length === 2);
      assert.equal(await s.exec(`return document.querySelectorAll("#profile-offer-backdrop").length`), 1);
      await s.exec(`document.querySelector("#profile-offer-dont-ask input").click()`);
      await s.exec(`document.getElementById("profile-offer-decline").click()`);
      await until("the dismissal", async () => {
        const now = await ok(s, "get_app_settings");
        return now.gcProfileSyncDismissedName && now.gcProfileSyncDismissedHome;
      });
      assert.equal(await s.exec(`return document.getElementById("profile-offer-backdrop")`), null);
      const before = (await events(s, "gc-browser-user-profile")).length;
      await ok(s, "gc_browser_reload");
      await tabWith(s, `e.tabs.some((t) => t.url.endsWith("/play/search") && !t.loading)`);
      await sleep(1000);
      assert.equal((await events(s, "gc-browser-user-profile")).length, before);
      assert.equal(await s.exec(`return document.getElementById("profile-offer-backdrop")`), null);
    });
  },

  "a page on another host that forges every message reaches neither the collection, the settings nor a new tab": async () => {
    await withSites(async (s, sites) => {
      await ok(s, "create_database", { name: "Seiten" });
      await ok(s, "create_cache", { data: cache("GC1A2B", 3, null) });
      await ok(s, "save_app_settings", { settings: settings({ scrapeFavoritePoints: true, scrapePersonalNote: true }) });
      await listen(s, ["gc-browser-tabs-changed", "gc-browser-user-profile", "gc-cache-favorites-updated",
        "gc-cache-personal-note-updated"]);
      await ok(s, "gc_browser_sync", { visible: true, topOffset: 115 });
      // The same page on the geocaching website itself, then on another host.
      await ok(s, "gc_browser_open_url", { url: `${gc}/forge` });
      assert.deepEqual(await sites.record("forge"), { handlers: [], posted: 0 }, "no message handler is reachable from the page");
      await ok(s, "gc_browser_open_url", { url: "http://evil.test/forge" });
      await until("the second forge", () => (sites.records.forge ?? []).length === 2);
      assert.deepEqual(sites.records.forge[1], { handlers: [], posted: 0 });
      await sleep(1000);
      const last = await s.exec(`return window.__events.filter((e) => e.name === "gc-browser-tabs-changed").pop().payload`);
      // The start page and the forging page, nothing more.
      assert.deepEqual(last.tabs.map((t) => t.url), [`${gc}/`, `${gc}/forge`, "http://evil.test/forge"], "no tab opened");
      assert.equal(last.tabs[1].title, "Forge done");
      assert.equal(last.tabs[2].title, "Forge done");
      assert.ok(!last.tabs.some((t) => t.title.startsWith("__SRVN_")));
      assert.deepEqual(await events(s, "gc-browser-user-profile"), []);
      assert.deepEqual(await events(s, "gc-cache-favorites-updated"), []);
      assert.deepEqual(await events(s, "gc-cache-personal-note-updated"), []);
      const c = await stored(s, "GC1A2B");
      assert.equal(c.favoritePoints, 3);
      assert.equal(c.personalNote, null);
      const after = await ok(s, "get_app_settings");
      assert.equal(after.cacherName ?? null, null);
      assert.ok(!sites.requests.some((r) => r.path === "/opened/forged"));
    });
  },
};
