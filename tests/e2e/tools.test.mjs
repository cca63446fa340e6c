// The tools of the cache toolbar in the real program, on an imported pocket
// query of 500 caches in N52E013: the elevation run against a local tile
// server, the tour planner's GPX export, the calculator and the hygiene filter.
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import assert, { withProgram } from "./assert.mjs";
import { menuEntry, ok, reload, sleep } from "./page.mjs";
import { sharedTestdata } from "./webdriver.mjs";

const POCKET_QUERY = sharedTestdata("cachebox3/GS_PQ/6004539_HomeZone.gpx");
const ROWS = ".cache-table tbody tr[data-gc-code]";
const SIDE = 1201;

async function openPocketQuery(s) {
  await ok(s, "create_database", { name: "HomeZone" });
  await ok(s, "import_gpx_files", { paths: [POCKET_QUERY] });
  await reload(s);
  await s.waitFor("return document.querySelector('.result-count')?.textContent === '500 Caches'", 30000);
}

const clickButton = (s, scope, text) =>
  s.exec(
    `const b = [...document.querySelectorAll(arguments[0] + ' button')].find((e) => e.textContent.trim().startsWith(arguments[1]));
     if (!b) return false;
     b.click();
     return true;`,
    scope,
    text,
  );

const toastText = (s) => s.exec("return document.querySelector('.toast-text')?.textContent ?? ''");

// ---- elevation -----------------------------------------------------------

/** The test plane: height = row + 2 · column of the SRTM3 grid (row 0 in the north). */
const planeHeight = (lat, lon) => Math.round(((53 - lat) * (SIDE - 1) + 2 * (lon - 13) * (SIDE - 1)) * 10) / 10;

function planeTile() {
  const bytes = Buffer.alloc(SIDE * SIDE * 2);
  for (let r = 0; r < SIDE; r++) for (let c = 0; c < SIDE; c++) bytes.writeInt16BE(r + 2 * c, 2 * (r * SIDE + c));
  return gzipSync(bytes, { level: 1 });
}

/** First source answers 404 for everything; the bucket serves N52E013 alone. */
async function startTileServer() {
  const tile = planeTile();
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(req.url);
    if (req.url === "/elevation-tiles-prod/skadi/N52/N52E013.hgt.gz") {
      res.writeHead(200, { "content-type": "application/octet-stream", "content-length": tile.length });
      res.end(tile);
    } else {
      res.writeHead(404, { "content-length": 0 });
      res.end();
    }
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { origin, requests, close: () => new Promise((r) => server.close(r)) };
}

async function openElevationDialog(s) {
  await menuEntry(s, "actions", "Höhen ermitteln");
  await s.find(".elevation-modal");
}

// ---- tour ------------------------------------------------------------------

/** Serves a 1 x 1 transparent PNG for every map tile and records the paths asked for. */
async function startMapTileServer() {
  const png = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=", "base64");
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(req.url);
    res.writeHead(200, { "content-type": "image/png" });
    res.end(png);
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  return { origin: `http://127.0.0.1:${server.address().port}`, requests, close: () => new Promise((r) => server.close(r)) };
}

const gpxCacheCodes = (file) =>
  [...readFileSync(file, "utf8").matchAll(/<wpt\b[\s\S]*?<name>([^<]+)<\/name>[\s\S]*?<\/wpt>/g)].map((m) => m[1]).filter((n) => n.startsWith("GC"));

export const flows = {
  "elevations for 500 caches from the second source, then all tiles local": async () => {
    const tiles = await startTileServer();
    try {
      await withProgram(
        async (s) => {
          await openPocketQuery(s);
          await openElevationDialog(s);
          assert.ok(await clickButton(s, ".elevation-modal .elevation-scope", "Gesamte Datenbank (500)"));
          await s.waitFor("return [...document.querySelectorAll('.elevation-modal .modal-footer button')].some((b) => b.textContent.includes('Höhen berechnen (500)') && !b.disabled)");
          assert.ok(await clickButton(s, ".elevation-modal .modal-footer", "Höhen berechnen"));
          await s.waitFor("return !!document.querySelector('[data-testid=elevation-run-result]')", 60000);
          const result = await s.text("[data-testid=elevation-run-result]");
          assert.ok(result.includes("Aktualisiert: 500 · Kacheln geladen: 1"), result);
          await s.waitFor("return document.querySelector('.toast-text')?.textContent === 'Höhen für 500 Caches gespeichert.'");
          await s.screenshot("tools-elevation-done.png");

          const caches = await ok(s, "get_caches");
          assert.equal(caches.length, 500);
          for (const c of caches) assert.ok(Math.abs(c.elevation - planeHeight(c.lat, c.lon)) <= 0.11, `${c.gcCode}: ${c.elevation} vs ${planeHeight(c.lat, c.lon)}`);

          // The elevation column, shown, holds the plane's values.
          await s.exec("document.querySelector('.elevation-modal .modal-footer .btn-secondary').click()");
          await ok(s, "save_table_columns", { configJson: JSON.stringify({ hidden: [] }) });
          await reload(s);
          await s.waitFor("return !!document.querySelector('.cache-table thead th[data-col-id=elevation]')", 30000);
          const cells = await s.exec(
            `const i = [...document.querySelector('.cache-table thead tr').children].findIndex((th) => th.dataset.colId === 'elevation');
             return [...document.querySelectorAll(${JSON.stringify(ROWS)})].slice(0, 5).map((r) => [r.dataset.gcCode, r.children[i].textContent]);`,
          );
          const byCode = new Map(caches.map((c) => [c.gcCode, c]));
          for (const [code, text] of cells) {
            const c = byCode.get(code);
            assert.equal(text, `${Math.round(planeHeight(c.lat, c.lon)).toLocaleString("de-DE")} m`, code);
          }

          // Reopened: nothing is missing, and overwriting needs no download.
          await openElevationDialog(s);
          await s.waitFor("return document.querySelector('.elevation-modal').textContent.includes('Nur fehlende Höhen berechnen (0)')");
          await s.exec("document.querySelectorAll('.elevation-modal input[name=elevation-mode]')[1].click()");
          await s.waitFor("return document.querySelector('[data-testid=dem-needed-tiles]')?.textContent.includes('alle lokal vorhanden')");
          await s.screenshot("tools-elevation-reopened.png");
          assert.deepEqual(tiles.requests, ["/SRVN/dem/N52/N52E013.hgt.gz", "/elevation-tiles-prod/skadi/N52/N52E013.hgt.gz"]);
        },
        { env: { SORVANE_DEM_SOURCES: `${tiles.origin},${tiles.origin}` } },
      );
    } finally {
      await tiles.close();
    }
  },

  "three checked caches into the tour, optimised and exported as GPX in tour order": async () => {
    const mapTiles = await startMapTileServer();
    try {
      await withProgram(async (s) => {
        await openPocketQuery(s);
        const codes = await s.exec(`return [...document.querySelectorAll(${JSON.stringify(ROWS)})].slice(0, 3).map((r) => r.dataset.gcCode)`);
        for (const code of codes) await s.click(`tr[data-gc-code="${code}"] td.col-check`);
        await s.waitFor(`return document.querySelectorAll('${ROWS} .row-checkbox:checked').length === 3`);
        await menuEntry(s, "tools", "Tour- & Routenplaner");
        await s.find("[data-testid=tour-dialog]");
        const shown = () => s.exec("return [...document.querySelectorAll('.tour-stop-row')].map((r) => r.dataset.code)");
        assert.deepEqual([...(await shown())].sort(), [...codes].sort());
        assert.ok(await clickButton(s, "[data-testid=tour-dialog] .tour-actions", "Route optimieren"));
        await s.waitFor("return /Route (optimiert|ist bereits optimal)/.test(document.querySelector('.toast-text')?.textContent ?? '')");
        const order = await shown();
        await sleep(400);
        await s.screenshot("tools-tour.png");

        const file = join(s.dataHome, "tour.gpx");
        s.setDialogAnswers([file]);
        assert.ok(await clickButton(s, "[data-testid=tour-dialog] .modal-footer", "GPX exportieren"));
        await s.waitFor("return (document.querySelector('.toast-text')?.textContent ?? '').includes('3 Caches')", 30000);
        assert.deepEqual(gpxCacheCodes(file), order);
        // The planner's own map takes its tiles from the shared OSM layer.
        assert.ok(mapTiles.requests.some((p) => /^\/osm\/\d+\/\d+\/\d+\.png$/.test(p)), JSON.stringify(mapTiles.requests.slice(0, 3)));
      }, { env: { SORVANE_TILE_SERVER: mapTiles.origin } });
    } finally {
      await mapTiles.close();
    }
  },

  "the calculator shows a UTM text four ways and saves a projection as a waypoint": () =>
    withProgram(async (s) => {
      await openPocketQuery(s);
      const code = await s.exec(`return document.querySelector(${JSON.stringify(ROWS)}).dataset.gcCode`);
      await s.click(`tr[data-gc-code="${code}"] td.col-name`);
      await s.waitFor(`return document.querySelector('tr[data-gc-code="${code}"]').classList.contains('selected')`);
      const before = (await ok(s, "get_waypoints", { parentGcCode: code })).length;

      await menuEntry(s, "tools", "Koordinaten- & Mystery-Rechner");
      await s.find("[data-testid=calculator-dialog]");
      await s.type("[data-testid=calc-input]", "33U 390000 5820000");
      await s.waitFor("return document.querySelectorAll('[data-testid=conv-cards] .calc-card').length === 4");
      const cards = await s.exec("return [...document.querySelectorAll('[data-testid=conv-cards] .calc-card-value')].map((e) => e.textContent)");
      assert.equal(cards[3], "33U 390000 5820000");
      assert.match(cards[0], /^N 52° \d\d\.\d{3} {2}E 013° \d\d\.\d{3}$/);
      await s.screenshot("tools-calculator.png");

      await s.click("[data-testid=calculator-dialog] button[data-tab=projection]");
      await s.type("[data-testid=calc-distance]", "250");
      await s.type("[data-testid=calc-bearing]", "90");
      await s.click("[data-testid=calc-save-wp]");
      await s.waitFor("return (document.querySelector('.toast-text')?.textContent ?? '').length > 0");
      const toast = await toastText(s);
      const after = await ok(s, "get_waypoints", { parentGcCode: code });
      assert.equal(after.length, before + 1, toast);
      assert.ok(after.some((w) => w.code.startsWith("P") && w.code.endsWith(code.slice(2))), JSON.stringify(after.map((w) => w.code)));
    }),

  "'Filtern' on a hygiene card narrows the table to that card's caches": () =>
    withProgram(async (s) => {
      await openPocketQuery(s);
      await menuEntry(s, "tools", "DNF-Analyse & Datenbank-Hygiene");
      await s.find(".db-health-modal");
      await sleep(300);
      await s.screenshot("tools-hygiene.png");
      // The first card with findings, other than one that holds every cache.
      const picked = await s.exec(
        `const cards = [...document.querySelectorAll('.db-health-card')].filter((c) => c.querySelector('.db-health-card-actions button'));
         const card = cards.find((c) => Number(c.querySelector('.db-health-count-badge').textContent) < 500);
         if (!card) return null;
         const count = Number(card.querySelector('.db-health-count-badge').textContent);
         card.querySelector('.db-health-card-actions button').click();
         return { id: card.dataset.card, count };`,
      );
      assert.ok(picked, "a card with findings");
      await s.waitFor(`return document.querySelector('.result-count').textContent === '${picked.count} / 500 Caches'`, 30000);
      assert.equal(await s.exec("return document.querySelector('.db-health-modal')"), null);
    }),
};
