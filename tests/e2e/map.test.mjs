// The map in the real program: a pocket query on the map, its card, the area
// filter and the measuring tool; the detached map window and its link; and the
// base layers against a local tile server.
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import assert, { withProgram } from "./assert.mjs";
import { ok, reload, sleep } from "./page.mjs";
import { importLargeCollection, largeCount } from "./large_collection.mjs";
import { sharedTestdata } from "./webdriver.mjs";

const POCKET_QUERY = sharedTestdata("cachebox3/GS_PQ/6004539_HomeZone.gpx");
const ROWS = ".cache-table tbody tr[data-gc-code]";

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

const ESCAPE = "\uE00C";
const pressEscape = (s) =>
  s.cmd("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: ESCAPE }, { type: "keyUp", value: ESCAPE }] }] });

/** The map toolbar's buttons that something else lies over at their centre (a map pane spilling out of its container). */
const COVERED_TOOLBAR_BUTTONS = `return [...document.querySelectorAll('[data-testid=map-toolbar] button')].filter((b) => {
    const r = b.getBoundingClientRect();
    return !b.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
  }).map((b) => b.dataset.testid || b.textContent.trim());`;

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

/** Detaches the map from the map tab; answers both window handles. */
async function detachFromMapTab(s) {
  const main = await s.cmd("GET", "/window");
  await s.click("#tab-map");
  await s.find("[data-testid=map-view]");
  await press(s, "[data-testid=map-detach-btn]");
  return { main, detached: await otherWindow(s, main) };
}

/**
 * Serves a 1 x 1 transparent PNG for every tile and records the paths asked for; while the flow sets
 * `control.failing`, every tile is refused as a blocked server would.
 */
async function withTileServer(flow) {
  const requests = [];
  const control = { failing: false };
  const png = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=", "base64");
  const server = createServer((req, res) => {
    requests.push(req.url);
    if (control.failing) {
      res.writeHead(403, { "content-type": "text/plain" });
      res.end("blocked");
      return;
    }
    res.writeHead(200, { "content-type": "image/png" });
    res.end(png);
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  try {
    await flow(`http://127.0.0.1:${server.address().port}`, requests, control);
  } finally {
    server.close();
  }
}

// The map's view read from its OSM tiles: the zoom, and the centre of the map
// container in tile units of that zoom. The current zoom's tiles are those of
// the level Leaflet puts on top (it may keep tiles of another zoom beneath).
const TILE_VIEW = `const origin = arguments[0];
  const box = document.querySelector('[data-testid=map-container]').getBoundingClientRect();
  const levels = [...document.querySelectorAll('.leaflet-tile-pane .leaflet-tile-container')];
  if (levels.length === 0) return null;
  const top = levels.reduce((a, b) => (Number(b.style.zIndex) > Number(a.style.zIndex) ? b : a));
  const tiles = [...top.querySelectorAll('img.leaflet-tile-loaded')].filter((i) => i.src.startsWith(origin + '/osm/'));
  const parts = (i) => i.src.slice(origin.length).split('/');
  if (tiles.length === 0 || new Set(tiles.map((i) => parts(i)[2])).size !== 1) return null;
  const [, , z, x, y] = parts(tiles[0]), r = tiles[0].getBoundingClientRect();
  return { z: Number(z), x: Number(x) + (box.left + box.width / 2 - r.left) / r.width, y: parseInt(y, 10) + (box.top + box.height / 2 - r.top) / r.height };`;

/** The view once two readings 300 ms apart agree (no animation, no second zoom level). */
async function steadyView(s, origin) {
  const end = Date.now() + 15000;
  let last = null;
  for (;;) {
    const now = await s.exec(TILE_VIEW, origin);
    if (now && last && now.z === last.z && Math.abs(now.x - last.x) < 1e-4 && Math.abs(now.y - last.y) < 1e-4) return now;
    if (Date.now() > end) throw new Error(`the map did not settle: ${JSON.stringify(now)}`);
    last = now;
    await sleep(300);
  }
}

function isRunning(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// One step of the map without animation, timed in the page: the step itself
// and the map's timed work it causes (markers, clusters, circles, canvas
// redraws), beside the time to the second animation frame.
const MAP_STEP = `const [kind, done] = arguments;
  const map = document.querySelector('[data-testid=map-container]').leafletMap;
  performance.clearMeasures();
  const t0 = performance.now();
  if (kind === 'left') map.panBy([-300, 0], { animate: false });
  else if (kind === 'right') map.panBy([300, 0], { animate: false });
  else map.setZoom(map.getZoom() + (kind === 'in' ? 1 : -1), { animate: false });
  const sync = performance.now() - t0;
  const frames = (n, then) => (n === 0 ? then() : requestAnimationFrame(() => frames(n - 1, then)));
  frames(2, () => {
    const frame2 = performance.now() - t0;
    // A picture laid by the circle workers is waited for (it is on the canvas when "circles-ready" ends).
    const circlesDone = (then) => (document.querySelector('canvas[data-circles-waiting]')?.dataset.circlesWaiting === '1' ? setTimeout(() => circlesDone(then), 5) : then());
    // Work that React's effects do after the first frames, and the redraw they ask for, counts too.
    setTimeout(() => circlesDone(() => frames(3, () => {
      // Work timed inside the step call is already in \`sync\`.
      const work = performance.getEntriesByType('measure').filter((m) => m.name.startsWith('map-') && m.startTime >= t0 + sync);
      const all = performance.getEntriesByType('measure').filter((m) => m.startTime >= t0);
      const part = (name) => all.filter((m) => m.name === name).reduce((n, m) => n + m.duration, 0);
      const busy = sync + work.reduce((n, m) => n + m.duration, 0);
      // With the circles laid by workers, the new picture is whole from the step's start until it is on the
      // canvas (all the page did meanwhile, and the waiting, is in that wall time), plus the work after it.
      const ready = all.filter((m) => m.name === 'circles-ready').map((m) => m.startTime + m.duration - t0);
      const readyMs = ready.length ? Math.max(...ready) : 0;
      const afterReady = work.filter((m) => m.startTime >= t0 + readyMs).reduce((n, m) => n + m.duration, 0);
      done({ script: busy, picture: Math.max(busy, readyMs + afterReady), frame2, zoom: map.getZoom(), sync, markers: part('map-markers'), redraw: part('map-canvas-redraw'), laid: part('circles-laid'), bands: part('map-circle-band') + part('map-circle-put'), ready: readyMs });
    })), 100);
  });`;

/** A digest of the map canvas's pixels and how many hold paint. */
const CANVAS_DIGEST = `const c = document.querySelector('canvas[data-circles-waiting]');
  const d = new Uint32Array(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.buffer);
  let hash = 2166136261, painted = 0;
  for (let i = 0; i < d.length; i++) {
    if (d[i] !== 0) painted++;
    hash = Math.imul(hash ^ d[i], 16777619);
  }
  return { hash: hash >>> 0, painted, width: c.width, height: c.height };`;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const summary = (xs) => ({ median: Math.round(median(xs) * 10) / 10, worst: Math.round(Math.max(...xs) * 10) / 10 });

/** Ten steps of one kind pair (pans left and right, or zooms in and out) at a zoom. */
async function timeSteps(s, zoom, kinds) {
  await s.exec("const m = document.querySelector('[data-testid=map-container]').leafletMap; m.setView([49.5, 8.5], arguments[0], { animate: false });", zoom);
  await sleep(500);
  const runs = [];
  for (let i = 0; i < 10; i++) runs.push(await s.run(MAP_STEP, kinds[i % 2]));
  const median1 = (key) => Math.round(median(runs.map((r) => r[key])) * 10) / 10;
  return {
    // The page's own work in the step: the step call, and every map task it causes until all is drawn.
    script: summary(runs.map((r) => r.script)),
    // From the step's start until the new picture is whole on the canvas (the workers' laying included).
    picture: summary(runs.map((r) => r.picture)),
    // Every step's script time in order: whether a worst step is the series' first or one at random.
    steps: runs.map((r) => Math.round(r.script)),
    secondFrame: summary(runs.map((r) => r.frame2)),
    // Where the script time goes (medians): the step call itself, the markers' effect, the canvas
    // redraws, and within those the laying of the cache circles (not added again); the workers' bands
    // copied and put on the page.
    // \`ready\`: from the step's start to the workers' picture on the canvas (0: laid on the page's thread).
    split: { sync: median1("sync"), markers: median1("markers"), redraw: median1("redraw"), laid: median1("laid"), bands: median1("bands"), ready: median1("ready") },
  };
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
      await s.screenshot("map-docked.png");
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
      await s.screenshot("map-area.png");
      assert.equal(await s.exec("return document.querySelector('#tab-caches .tab-count').textContent"), "500");

      // Two points measured across the map: distance and bearing east. The toolbar takes real clicks after the drawing.
      assert.deepEqual(await s.exec(COVERED_TOOLBAR_BUTTONS), [], "after the rectangle");
      await s.click("[data-testid=map-measure-btn]");
      await s.find("[data-testid=map-measure-bar]");
      await clickAt(s, box.w * 0.3, box.h * 0.8);
      await clickAt(s, box.w * 0.7, box.h * 0.8);
      await s.find("[data-testid=map-measure-total]");
      assert.match(await s.text("[data-testid=map-measure-total]"), /^\d+(,\d)? k?m$/);
      assert.match(await s.text("[data-testid=map-measure-bearing]"), /^O (89|90|91)°$/);
      await s.screenshot("map-measure.png");

      // Escape ends the measuring; the toolbar still works and nothing of the map lies over it.
      await pressEscape(s);
      await s.waitFor("return !document.querySelector('[data-testid=map-measure-bar]')");
      assert.ok(await s.exec("return document.querySelector('[data-testid=map-container]').classList.contains('leaflet-container')"));
      assert.deepEqual(await s.exec(COVERED_TOOLBAR_BUTTONS), [], "after measuring");
      await s.click("[data-testid=map-cluster-btn]");
      await s.waitFor("return document.querySelector('[data-testid=map-cluster-btn]').getAttribute('aria-pressed') === 'true'");
      await s.click("[data-testid=map-area-pill] .icon-btn");
      await s.waitFor("return !document.querySelector('[data-testid=map-area-pill]') && document.querySelector('.map-count-label').textContent === '500 Caches auf der Karte'");
      await s.screenshot("map-toolbar-after-tools.png");
    }),

  "the detached map: its own window and title, selection to the table, language, dock by its close button, reload while detached":
    () =>
      withProgram(async (s) => {
        await collectionWithPocketQuery(s);
        const { main, detached } = await detachFromMapTab(s);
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
        await s.screenshot("map-detached.png");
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
        await s.screenshot("map-placeholder.png");

        // Its own dock button closes it and brings the map back into the main window.
        await s.cmd("POST", "/window", { handle: detached });
        await press(s, "[data-testid=map-dock-btn]");
        await s.cmd("POST", "/window", { handle: main });
        await waitForHandles(s, 1);
        await s.find("[data-testid=map-view]");
        assert.equal(await s.exec("return !!document.querySelector('.map-detached-placeholder')"), false);
      }),

  "base layers load from a local tile server; a switch drops the old layer; Esri takes the row first": () =>
    withTileServer((origin, requests) =>
      withProgram(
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
      ),
    ),

  "tiles refused by their server: a notice over the map that takes no clicks, in both languages and themes, gone once tiles load": () =>
    withTileServer((origin, requests, control) =>
      withProgram(
        async (s) => {
          control.failing = true;
          await collectionWithPocketQuery(s);
          const code = await s.exec(`return document.querySelectorAll('${ROWS}')[3].dataset.gcCode`);
          await s.click(`tr[data-gc-code="${code}"] td.col-name`);
          await s.click("#tab-map");
          await s.find("[data-testid=map-info-card]");
          await s.find("[data-testid=map-tile-notice]");
          assert.equal(await s.text("[data-testid=map-tile-notice]"), "Kartenkacheln konnten nicht geladen werden.");
          await sleep(1200); // the first fit
          const through = await s.exec(`const n = document.querySelector('[data-testid=map-tile-notice]'), r = n.getBoundingClientRect();
            const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            return !n.contains(hit) && !!hit.closest('[data-testid=map-container]');`);
          assert.ok(through, "a click on the notice reaches the map");
          // The caches still answer a click.
          const at = await selectedMarkerPoint(s);
          await s.click(".map-card-close");
          await s.waitFor("return !document.querySelector('[data-testid=map-info-card]')");
          assert.equal(await clickAt(s, at.x, at.y), "CANVAS");
          assert.equal(await s.text(".map-card-code"), code);
          await s.screenshot("map-tiles-failing-de-dark.png");

          await ok(s, "save_app_settings", { settings: { ...(await ok(s, "get_app_settings")), language: "en", theme: "light" } });
          await reload(s);
          await s.click("#tab-map");
          await s.waitFor("return document.querySelector('[data-testid=map-tile-notice]')?.textContent === 'Map tiles could not be loaded.'");
          await s.screenshot("map-tiles-failing-en-light.png");

          // The server answers again: the next tiles load and the notice goes.
          control.failing = false;
          const asked = requests.length;
          await s.exec("const m = document.querySelector('[data-testid=map-container]').leafletMap; m.panBy([m.getSize().x, 0], { animate: false });");
          await s.waitFor(`return document.querySelectorAll('.leaflet-tile-pane img.leaflet-tile-loaded[src^="${origin}/osm/"]').length > 0`);
          await s.waitFor("return !document.querySelector('[data-testid=map-tile-notice]')");
          assert.ok(requests.length > asked);
        },
        { env: { SORVANE_TILE_SERVER: origin } },
      ),
    ),

  "docking at zoom 16 keeps the view; closing the main window closes the detached one and ends the program": () =>
    withTileServer((origin) =>
      withProgram(
        async (s) => {
          await collectionWithPocketQuery(s);
          const { main, detached } = await detachFromMapTab(s);
          await s.cmd("POST", "/window", { handle: detached });
          await s.find("[data-testid=detached-map-app] [data-testid=map-view]");
          await s.waitFor("return /^500 Caches/.test(document.querySelector('.map-count-label').textContent)");
          await sleep(1200); // the first fit
          let view = await steadyView(s, origin);
          for (let i = 0; i < 12 && view.z !== 16; i++) {
            await press(s, view.z < 16 ? ".leaflet-control-zoom-in" : ".leaflet-control-zoom-out");
            await sleep(400);
            view = await steadyView(s, origin);
          }
          assert.equal(view.z, 16);

          await press(s, "[data-testid=map-dock-btn]");
          await s.cmd("POST", "/window", { handle: main });
          await waitForHandles(s, 1);
          await s.find("[data-testid=map-view]");
          const docked = await steadyView(s, origin);
          assert.equal(docked.z, 16);
          // The same centre, to a pixel (a tile is 256 pixels).
          assert.ok(Math.abs(docked.x - view.x) * 256 < 1.5 && Math.abs(docked.y - view.y) * 256 < 1.5, JSON.stringify({ view, docked }));

          // Detached again, then the main window closes: both windows go and the program ends.
          await press(s, "[data-testid=map-detach-btn]");
          await otherWindow(s, main);
          const program = Number(execFileSync("pgrep", ["-P", String(s.driver.pid)], { encoding: "utf8" }).trim().split("\n")[0]);
          assert.ok(program > 0, "the program runs under the driver");
          await s.cmd("DELETE", "/window").catch(() => undefined);
          const end = Date.now() + 15000;
          while (isRunning(program)) {
            if (Date.now() > end) throw new Error("the program still runs after its main window closed");
            await sleep(100);
          }
        },
        { env: { SORVANE_TILE_SERVER: origin } },
      ),
    ),

  "speed of the map with a large collection": () =>
    withProgram(async (s) => {
      const wanted = largeCount("SORVANE_MAP_CACHES");
      await ok(s, "create_database", { name: "Small" });
      await importLargeCollection(s, "Big", wanted);
      await s.click("#db-switcher-btn");
      await s.click('button[data-db-name="Small"]');
      await s.waitFor("return document.querySelector('#tab-caches .tab-count').textContent.replace(/\\D/g, '') === '0'", 60000);
      await s.click("#tab-map");
      await s.find("[data-testid=map-view]");

      // The first draw after the big list arrives: the markers' build and the canvas redraw after it.
      await s.click("#db-switcher-btn");
      const clickedAt = await s.exec("performance.clearMeasures(); return performance.now();");
      await s.click('button[data-db-name="Big"]');
      await s.waitFor(`return (document.querySelector('.map-count-label') || {}).textContent === '${wanted} Caches auf der Karte'`, 600000);
      // The markers' effect and the redraw after it may come well after the count shows.
      await s.waitFor(`const from = ${clickedAt}; const all = performance.getEntriesByType('measure').filter((m) => m.startTime >= from);
        const markers = all.filter((m) => m.name === 'map-markers');
        return markers.some((k) => all.some((m) => m.name === 'map-canvas-redraw' && m.startTime >= k.startTime + k.duration));`, 600000);
      await sleep(1500);
      const firstDraw = await s.exec(`const [from] = arguments;
        const all = performance.getEntriesByType('measure').filter((m) => m.startTime >= from);
        const markers = all.filter((m) => m.name === 'map-markers').sort((a, b) => b.duration - a.duration)[0];
        if (!markers) return null;
        const redraw = all.find((m) => m.name === 'map-canvas-redraw' && m.startTime >= markers.startTime + markers.duration);
        // A picture laid by the circle workers is on the canvas when the last "circles-ready" ends.
        const ready = all.filter((m) => m.name === 'circles-ready' && m.startTime >= markers.startTime).map((m) => m.startTime + m.duration - from);
        return { markersMs: Math.round(markers.duration), redrawMs: redraw ? Math.round(redraw.duration) : null,
                 clickToRedrawEndMs: redraw ? Math.round(redraw.startTime + redraw.duration - from) : null,
                 clickToCirclesMs: ready.length ? Math.round(Math.max(...ready)) : null };`, clickedAt);

      // The list is built into the map more than once after a switch (the last pass some 2.5 s after the
      // click); the steps are timed once that has stopped, so that no step carries such a pass.
      await s.waitFor(`const last = performance.getEntriesByName('map-markers').reduce((t, m) => Math.max(t, m.startTime + m.duration), 0);
        return performance.now() - last > 2000;`, 30000);
      const figures = { caches: wanted, firstDraw, clustersOff: {}, clustersOn: {} };
      for (const zoom of [6, 10, 15]) {
        figures.clustersOff[`zoom${zoom}`] = { pan: await timeSteps(s, zoom, ["right", "left"]), zoom: await timeSteps(s, zoom, ["in", "out"]) };
      }
      await press(s, "[data-testid=map-cluster-btn]");
      await s.waitFor("return document.querySelector('[data-testid=map-cluster-btn]').getAttribute('aria-pressed') === 'true'");
      for (const zoom of [6, 14]) {
        figures.clustersOn[`zoom${zoom}`] = { pan: await timeSteps(s, zoom, ["right", "left"]), zoom: await timeSteps(s, zoom, ["out", "in"]) };
      }
      console.log(`     map figures ${JSON.stringify(figures)}`);

      // The circles the workers lay are the bytes the page lays: after a zoom laid by the workers, two pans
      // by the view's width out and two back leave a canvas whose every part the page laid itself (as the
      // uncovered strips of the pans), which must be the same. (Last, so that a program without the workers
      // still prints its figures.)
      await press(s, "[data-testid=map-cluster-btn]");
      await s.waitFor("return document.querySelector('[data-testid=map-cluster-btn]').getAttribute('aria-pressed') === 'false'");
      await s.exec("performance.clearMeasures(); document.querySelector('[data-testid=map-container]').leafletMap.setView([49.5, 8.5], 7, { animate: false });");
      await s.waitFor("return document.querySelector('canvas[data-circles-waiting]').dataset.circlesWaiting === '0' && performance.getEntriesByName('circles-ready').length > 0", 30000);
      const byWorkers = await s.exec(CANVAS_DIGEST);
      await s.exec("const m = document.querySelector('[data-testid=map-container]').leafletMap; const w = m.getSize().x; for (const dx of [w, w, -w, -w]) m.panBy([dx, 0], { animate: false });");
      await sleep(300);
      const panned = await s.exec(CANVAS_DIGEST);
      assert.ok(byWorkers.painted > 10000, JSON.stringify(byWorkers));
      assert.deepEqual(panned, byWorkers);
    }, { gpuPainting: true }),
};
