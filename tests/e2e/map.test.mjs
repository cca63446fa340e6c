// The map in the real program: a pocket query on the map, its card, the area
// filter and the measuring tool; the detached map window and its link; and the
// base layers against a local tile server.
import { createServer } from "node:http";
import assert, { withProgram } from "./assert.mjs";

const POCKET_QUERY = "/work/shared/testdata/cachebox3/GS_PQ/6004539_HomeZone.gpx";
const ROWS = ".cache-table tbody tr[data-gc-code]";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function ok(s, cmd, args) {
  const r = await s.invoke(cmd, args);
  assert.equal(r.ok, true, `${cmd}: ${r.error}`);
  return r.value;
}

async function reload(s) {
  await s.exec("location.reload()");
  await sleep(300);
  await s.waitFor("return !!window.__SORVANE__ && document.readyState === 'complete'", 20000);
}

async function collectionWithPocketQuery(s) {
  await ok(s, "create_database", { name: "Karte" });
  await ok(s, "import_gpx_files", { paths: [POCKET_QUERY] });
  await reload(s);
  await s.waitFor(`return document.querySelectorAll(${JSON.stringify(ROWS)}).length > 0`);
}

// Synthetic mouse events at a point of the map container, as Leaflet reads them.
const MOUSE = `
  const [type, x, y] = arguments;
  const box = document.querySelector('[data-testid=map-container]').getBoundingClientRect();
  const cx = box.left + x, cy = box.top + y;
  const target = document.elementFromPoint(cx, cy);
  target.dispatchEvent(new MouseEvent(type, { clientX: cx, clientY: cy, bubbles: true, cancelable: true, button: 0, buttons: type === 'mouseup' ? 0 : 1 }));
  return target.tagName;`;
const mouse = (s, type, x, y) => s.exec(MOUSE, type, x, y);
const clickAt = async (s, x, y) => {
  const tag = await mouse(s, "mousedown", x, y);
  await mouse(s, "mouseup", x, y);
  await mouse(s, "click", x, y);
  return tag;
};

/** The centre of the selected cache's marker relative to the map container. */
const selectedMarkerPoint = (s) =>
  s.exec(`const m = document.querySelector('.gc-marker.is-selected'); if (!m) return null;
    const r = m.getBoundingClientRect(), box = document.querySelector('[data-testid=map-container]').getBoundingClientRect();
    return { x: r.left + r.width / 2 - box.left, y: r.top + r.height / 2 - box.top };`);

const press = (s, css) => s.exec("document.querySelector(arguments[0]).click()", css);

const selectedRow = (s) => s.exec(`const r = document.querySelector('${ROWS}.selected'); return r ? r.dataset.gcCode : null;`);

/** The title of the current window as the window system shows it. */
const windowTitle = (s) => s.run("const done = arguments[0]; window.__SORVANE__.plugin('window|title').then(done, (e) => done(String(e)));");

async function waitForHandles(s, count) {
  const end = Date.now() + 20000;
  for (;;) {
    const handles = await s.cmd("GET", "/window/handles");
    if (handles.length === count) return handles;
    if (Date.now() > end) throw new Error(`expected ${count} windows, have ${handles.length}`);
    await sleep(100);
  }
}

async function otherWindow(s, main) {
  const handles = await waitForHandles(s, 2);
  return handles.find((h) => h !== main);
}

export const flows = {
  "a pocket query on the map: a marker opens the card, the table selects it, a rectangle filters, two points measure": () =>
    withProgram(async (s) => {
      await collectionWithPocketQuery(s);
      const code = await s.exec(`return document.querySelectorAll('${ROWS}')[3].dataset.gcCode`);
      await s.click(`tr[data-gc-code="${code}"] td.col-name`);
      await s.click("#tab-map");
      await s.find("[data-testid=map-info-card]");
      await sleep(1200); // the first fit
      const at = await selectedMarkerPoint(s);
      assert.ok(at, "the selected cache has its marker");
      // Deselect with the card's close button, then click the cache's circle on the canvas.
      await s.click(".map-card-close");
      await s.waitFor("return !document.querySelector('[data-testid=map-info-card]')");
      assert.equal(await clickAt(s, at.x, at.y), "CANVAS");
      await s.find("[data-testid=map-info-card]");
      const shown = await s.text(".map-card-code");
      await s.screenshot("/tmp/mapshots/map-docked.png");
      await s.click(".map-card-actions .btn-primary");
      await s.waitFor(`return document.querySelector('#tab-caches').classList.contains('active') && !!document.querySelector('${ROWS}.selected')`);
      assert.equal(await selectedRow(s), shown);

      // A rectangle over the upper left quarter of the caches narrows the list.
      await s.click("#tab-map");
      await s.find("[data-testid=map-view]");
      await sleep(500);
      const total = await s.exec("return document.querySelector('.map-count-label').textContent");
      assert.match(total, /^500 Caches auf der Karte$/);
      await s.click("[data-testid=map-area-menu-btn]");
      await s.click("[data-testid=map-draw-rect]");
      await s.find("[data-testid=map-draw-banner]");
      const box = await s.exec("const r = document.querySelector('[data-testid=map-container]').getBoundingClientRect(); return { w: r.width, h: r.height };");
      await mouse(s, "mousedown", box.w * 0.2, box.h * 0.2);
      await mouse(s, "mousemove", box.w * 0.35, box.h * 0.4);
      await mouse(s, "mousemove", box.w * 0.5, box.h * 0.55);
      await mouse(s, "mouseup", box.w * 0.5, box.h * 0.55);
      await s.waitFor("return !!document.querySelector('[data-testid=map-area-pill]')");
      assert.equal(await s.text("[data-testid=map-area-pill]"), "Bereich: Rechteck");
      const label = await s.text(".map-count-label");
      const m = /^(\d+) von 500 Caches auf der Karte \(gefiltert\)$/.exec(label);
      assert.ok(m, label);
      assert.ok(Number(m[1]) > 0 && Number(m[1]) < 500, label);
      await s.screenshot("/tmp/mapshots/map-area.png");
      assert.equal(await s.exec("return document.querySelector('#tab-caches .tab-count').textContent"), "500");

      // Two points measured across the map: distance and bearing east.
      await press(s, "[data-testid=map-measure-btn]");
      await s.find("[data-testid=map-measure-bar]");
      await clickAt(s, box.w * 0.3, box.h * 0.8);
      await clickAt(s, box.w * 0.7, box.h * 0.8);
      await s.find("[data-testid=map-measure-total]");
      assert.match(await s.text("[data-testid=map-measure-total]"), /^\d+(,\d)? k?m$/);
      assert.match(await s.text("[data-testid=map-measure-bearing]"), /^O (89|90|91)°$/);
      await s.screenshot("/tmp/mapshots/map-measure.png");
    }),

  "the detached map: its own window and title, selection to the table, language, dock by its close button, reload while detached":
    () =>
      withProgram(async (s) => {
        await collectionWithPocketQuery(s);
        const main = await s.cmd("GET", "/window");
        await s.click("#tab-map");
        await s.find("[data-testid=map-view]");
        await press(s, "[data-testid=map-detach-btn]");
        const detached = await otherWindow(s, main);
        // The main window moved to the table; its map tab shows the placeholder.
        await s.waitFor("return document.querySelector('#tab-caches').classList.contains('active')");
        await s.click("#tab-map");
        await s.find(".map-detached-placeholder [data-testid=map-dock]");
        await s.find(".map-detached-placeholder [data-testid=map-focus-detached]");

        await s.cmd("POST", "/window", { handle: detached });
        await s.find("[data-testid=detached-map-app] [data-testid=map-view]");
        assert.equal(await windowTitle(s), "Sorvane — Karte");
        await s.waitFor("return /^500 Caches/.test(document.querySelector('.map-count-label').textContent)");

        // A selection made in the main window shows there; one made there reaches the table.
        await s.cmd("POST", "/window", { handle: main });
        await s.click("#tab-caches");
        const code = await s.exec(`return document.querySelectorAll('${ROWS}')[5].dataset.gcCode`);
        await s.click(`tr[data-gc-code="${code}"] td.col-name`);
        await s.cmd("POST", "/window", { handle: detached });
        await s.find("[data-testid=map-info-card]");
        await sleep(800);
        const at = await selectedMarkerPoint(s);
        await s.click(".map-card-close");
        await s.cmd("POST", "/window", { handle: main });
        await s.waitFor(`return !document.querySelector('${ROWS}.selected')`);
        await s.cmd("POST", "/window", { handle: detached });
        await s.waitFor("return !document.querySelector('[data-testid=map-info-card]')");
        assert.equal(await clickAt(s, at.x, at.y), "CANVAS");
        await s.find("[data-testid=map-info-card]");
        const picked = await s.text(".map-card-code");
        await s.screenshot("/tmp/mapshots/map-detached.png");
        await s.cmd("POST", "/window", { handle: main });
        await s.waitFor(`return !!document.querySelector('${ROWS}.selected')`);
        assert.equal(await selectedRow(s), picked);

        // English in the main window retitles the detached one.
        await ok(s, "save_app_settings", { settings: { ...(await ok(s, "get_app_settings")), language: "en" } });
        await reload(s);
        await s.cmd("POST", "/window", { handle: detached });
        await s.waitFor("return document.documentElement.lang === 'en'");
        await s.waitFor("return true");
        for (let i = 0; i < 50 && (await windowTitle(s)) !== "Sorvane — Map"; i++) await sleep(100);
        assert.equal(await windowTitle(s), "Sorvane — Map");
        // The reloaded main page starts detached.
        await s.cmd("POST", "/window", { handle: main });
        await s.click("#tab-map");
        await s.find(".map-detached-placeholder");
        await s.screenshot("/tmp/mapshots/map-placeholder.png");

        // Its own dock button closes it and brings the map back into the main window.
        await s.cmd("POST", "/window", { handle: detached });
        await press(s, "[data-testid=map-dock-btn]");
        await s.cmd("POST", "/window", { handle: main });
        await waitForHandles(s, 1);
        await s.find("[data-testid=map-view]");
        assert.equal(await s.exec("return !!document.querySelector('.map-detached-placeholder')"), false);
      }),

  "base layers load from a local tile server; a switch drops the old layer; Esri takes the row first": async () => {
    const requests = [];
    // A 1 x 1 transparent PNG for every tile.
    const png = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=", "base64");
    const server = createServer((req, res) => {
      requests.push(req.url);
      res.writeHead(200, { "content-type": "image/png" });
      res.end(png);
    });
    await new Promise((r) => server.listen(0, "127.0.0.1", r));
    const origin = `http://127.0.0.1:${server.address().port}`;
    try {
      await withProgram(
        async (s) => {
          await collectionWithPocketQuery(s);
          await s.click("#tab-map");
          await s.find("[data-testid=map-view]");
          await s.waitFor(`return document.querySelectorAll('.leaflet-tile-pane img.leaflet-tile-loaded[src^="${origin}/osm/"]').length > 0`);
          await sleep(800);
          const zoom = (url) => Number(url.split("/")[2]);
          const osm = requests.filter((u) => u.startsWith("/osm/"));
          assert.ok(osm.every((u) => /^\/osm\/\d+\/\d+\/\d+\.png$/.test(u)), osm.join(" "));
          const z = Math.max(...osm.map(zoom));
          const osmTiles = new Set(osm.filter((u) => zoom(u) === z).map((u) => u.split("/").slice(3).join("/").replace(".png", "")));

          await press(s, '[data-layer="sat"]');
          await s.waitFor(`return document.querySelectorAll('.leaflet-tile-pane img[src^="${origin}/sat/"]').length > 0
            && document.querySelectorAll('.leaflet-tile-pane img[src^="${origin}/osm/"]').length === 0`);
          await sleep(800);
          const prefix = "/sat/ArcGIS/rest/services/World_Imagery/MapServer/tile/";
          const sat = requests.filter((u) => u.startsWith("/sat/"));
          assert.ok(sat.every((u) => u.startsWith(prefix)), sat.join(" "));
          // The same view asks Esri for the same tiles with row and column swapped.
          const satTiles = new Set(
            sat
              .map((u) => u.slice(prefix.length).split("/").map(Number))
              .filter(([tz]) => tz === z)
              .map(([, y, x]) => `${x}/${y}`),
          );
          for (const t of osmTiles) assert.ok(satTiles.has(t), `tile ${t} of ${[...satTiles].join(" ")}`);
          assert.ok(requests.every((u) => u.startsWith("/osm/") || u.startsWith("/sat/")));
        },
        { env: { SORVANE_TILE_SERVER: origin } },
      );
    } finally {
      server.close();
    }
  },
};
