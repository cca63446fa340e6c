// The three websites of the built-in browser, faked by one HTTP server on
// 127.0.0.1. The program reaches it as its browser proxy, so the server tells
// the sites apart by the request's host name; the sites' addresses are plain
// http origins of made-up hosts (SORVANE_SITE_ORIGINS). Every request is
// written down; pages report what they saw to "/__record/<name>". A page can
// be switched to answer slowly, fail or answer with a hostile page.
import { createReadStream, statSync } from "node:fs";
import { createServer } from "node:http";
import { macroPages } from "./macro_pages.mjs";
import { createPgcSite } from "./pgc_site.mjs";
import { labLogList, labPublicId, labSearchPage, labSettings, labStartPage } from "./lab_pages.mjs";
import { zipOf } from "./zip_writer.mjs";
import { pocketPage, serveQuery } from "./pq_site.mjs";
import { colouredLink, solidBackground, startPageColour } from "./solid_pages.mjs";

// The Adventure Lab pages' switches of the running server (see lab_pages.mjs).
let labs = labSettings();

export const origins = {
  geocaching: "http://www.geocaching.test",
  labs: "http://labs.geocaching.test",
  projectGc: "http://project-gc.test",
};

const page = (title, body = "", script = "") =>
  `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title></head><body>${body}` +
  (script ? `<script>${script}</script>` : "") + "</body></html>";

// Reports a value of the page to the fake server (same origin).
const reportJs = `function report(name, value) {
  return fetch("/__record/" + name, { method: "POST", body: JSON.stringify(value) });
}`;

const sessionCookie = "srvn_fake_session";

function signedIn(req) {
  return (req.headers.cookie ?? "").split(/;\s*/).some((c) => c.startsWith(sessionCookie + "="));
}

// A cache listing as the page scanner reads it; ?note= fills the note element, ?empty=1 marks it empty.
const listing = (code, favorites) => (req, res, body, url) => {
  const note = url.searchParams.get("note");
  const noteClass = url.searchParams.get("empty") ? ' class="note empty"' : "";
  return page(`${code} Listing`,
    `<span class="favorite-value">\n${favorites}\n</span>` +
    `<span id="ctl00_ContentBody_CoordInfoLinkControl1_uxCoordInfoCode">${code}</span>` +
    `<a id="ctl00_ContentBody_lnkGpxDownload" href="/gpx/${code}">GPX</a>` +
    (note === null ? "" : `<div id="viewCacheNote"${noteClass}>${note}</div>`) +
    `<a id="plain" href="/opened/plain">plain</a>`);
};

// The search page with the signed-in user's data, as the site's own framework embeds it.
const searchPage = () => page("Suche",
  `<script id="__NEXT_DATA__" type="application/json">${JSON.stringify({
    props: { pageProps: { gcUser: { username: " Anna ", homeCoordinate: { latitude: 47.5, longitude: 8.25 } } } },
  })}</script>`);

// Sets the page scripts' messages as titles and in a loop, calls every message handler it can find, clicks
// links with synthetic modified clicks, and reports what it reached.
const forgePage = page("Forge",
  `<a id="link" href="http://www.geocaching.test/opened/forged">x</a>`,
  `${reportJs}
  const tokens = ["__SRVN_PAGE__:999|GC1A2B|cache|Gef%C3%A4lscht",
    '__SRVN_USER_PROFILE__:{"username":"Mallory","homeLat":1,"homeLon":2}',
    "__SRVN_OPEN_TAB__:1|http://www.geocaching.test/opened/forged", "__SRVN_PGC__:clicked_vgps|1"];
  for (let i = 1; i <= 1000; i++) tokens.push("__SRVN_MACRO_RES__:" + i + ":0:1:b:eyJvayI6dHJ1ZSwidmFsdWUiOiJmb3JnZWQifQ==");
  const seen = { handlers: [], posted: 0 };
  const handlers = (window.webkit && window.webkit.messageHandlers) || {};
  const names = new Set(Object.getOwnPropertyNames(handlers).concat(["srvnPage", "sorvane", "srvn", "page"]));
  for (const name of names) {
    try { handlers[name].postMessage(tokens[0]); seen.handlers.push(name); seen.posted++; } catch (e) {}
  }
  // The page itself never follows the link: only a forged message could open it.
  document.getElementById("link").addEventListener("click", (e) => e.preventDefault());
  document.getElementById("link").addEventListener("auxclick", (e) => e.preventDefault());
  let round = 0;
  const loop = setInterval(() => {
    for (const t of tokens.slice(0, 4)) document.title = t;
    document.title = tokens[4 + (round % 1000)];
    const link = document.getElementById("link");
    link.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, ctrlKey: true, button: 0 }));
    link.dispatchEvent(new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 1 }));
    if (++round === 40) { clearInterval(loop); document.title = "Forge done"; report("forge", seen); }
  }, 25);`);

// The pages of each site: path → handler(req, res, body, url).
const sitePages = {
  "www.geocaching.test": {
    "/": (req) => labs.active ? labStartPage(labs, signedIn(req))
      : page("Geocaching Start", `${solidBackground(startPageColour)}<h1>${signedIn(req) ? "Angemeldet" : "Gast"}</h1>`),
    // The sign-in: its answer sets a session cookie that lasts 30 days. With ?submit=NAME the
    // form fills and sends itself, as a user would; the signed-in page then reports the name.
    "/account/signin": (req, res, body, url) => {
      if (req.method === "POST") {
        const user = new URLSearchParams(body).get("user") ?? "";
        res.setHeader("set-cookie", `${sessionCookie}=${encodeURIComponent(user)}; Max-Age=2592000; Path=/; HttpOnly`);
        const next = url.searchParams.get("next");
        if (next?.startsWith("/")) return page("Angemeldet", "", `location.replace(${JSON.stringify(next)});`);
        return page("Angemeldet", `<p id="who">${user}</p>`, `${reportJs} report("signed-in", { user: ${JSON.stringify(user)} });`);
      }
      const submit = url.searchParams.get("submit");
      return page("Anmelden", `<form method="post" id="form"><input name="user" id="user"><button id="go">Anmelden</button></form>`,
        submit === null ? "" : `setTimeout(() => { document.getElementById("user").value = ${JSON.stringify(submit)};
          document.getElementById("form").submit(); }, ${Number(url.searchParams.get("delay") ?? 0)});`);
    },
    // Asks for two windows as soon as it is shown: a script's window.open and a target=_blank link.
    "/pocket/": (req) => pocketPage(signedIn(req)),
    "/__session": (req) => (signedIn(req) ? "yes" : "no"),
    "/popups": () =>
      page("Popups", `<a id="blank" target="_blank" href="/opened/link">link</a><a id="mail" target="_blank" href="mailto:x@example.org">mail</a>`,
        `window.open("/opened/script"); document.getElementById("mail").click(); document.getElementById("blank").click();`),
    "/opens-many": (req, res, body, url) => {
      const n = Number(url.searchParams.get("n") ?? "16");
      return page("Many", "", `for (let i = 0; i < ${n}; i++) window.open("/opened/many-" + i);`);
    },
    // Reports its view size now and after every resize.
    "/size": () => page("Size", "", `${reportJs}
      const send = () => report("size", { w: window.innerWidth, h: window.innerHeight, at: Date.now() });
      send(); window.addEventListener("resize", send);`),
    // A timer of 200 steps that reports how long it took and what the page's visibility said.
    "/timer": () => page("Timer", "", `${reportJs}
      const started = performance.now(); let steps = 0; const states = new Set();
      const id = setInterval(() => { states.add(document.visibilityState);
        if (++steps === 200) { clearInterval(id); report("timer", { ms: performance.now() - started, states: [...states] }); } }, 5);`),
    // A text field that takes the focus and reports every key the page hears.
    "/keys": () => page("Keys", `<input id="field" autofocus>`, `${reportJs}
      window.addEventListener("keydown", (e) => report("key", { key: e.key }));`),
    // A list of caches whose download button fetches them all as one ZIP.
    "/plan/lists/BM1": () => page("Liste BM1", `<h1>Liste</h1><button type="button" title="GPX herunterladen" id="list-gpx">GPX</button>`,
      `document.getElementById("list-gpx").addEventListener("click", () => { location.href = "/dl/list.zip"; });`),
    "/geocache/GC1A2B": listing("GC1A2B", "1.234"),
    "/geocache/GC2000": listing("GC2000", "7"),
    "/play/search": () => (labs.active ? labSearchPage(labs) : searchPage()),
    "/forge": () => forgePage,
    // Tries every way into the program a page might think of and reports what it reached.
    "/hostile": () => page("Hostile", "", `${reportJs}
      (async () => {
        const seen = {};
        seen.messageHandlers = typeof (window.webkit && window.webkit.messageHandlers);
        try { seen.invokeHandler = typeof window.webkit.messageHandlers.sorvane; } catch (e) { seen.invokeHandler = "throws"; }
        seen.bridge = typeof window.__SORVANE__;
        try { const r = await fetch("app://localhost/index.html"); seen.appFetch = "status " + r.status; } catch (e) { seen.appFetch = "refused"; }
        try { const r = await fetch("file:///etc/hostname"); seen.fileFetch = "status " + r.status; } catch (e) { seen.fileFetch = "refused"; }
        const frame = document.createElement("iframe"); frame.src = "app://localhost/index.html"; document.body.appendChild(frame);
        await new Promise((r) => setTimeout(r, 500));
        try { seen.frame = frame.contentDocument ? String(frame.contentDocument.title) : "no document"; } catch (e) { seen.frame = "blocked"; }
        await report("hostile", seen);
        location.href = "app://localhost/index.html";
        setTimeout(() => report("after-navigation", { href: location.href }), 800);
      })();`),
  },
  "labs.geocaching.test": { "/": () => page("Adventure Lab Start") },
  // Another site that pretends to be the geocaching website's page scripts.
  "evil.test": { "/forge": () => forgePage },
  "macro.test": macroPages,
  "project-gc.test": { "/": () => page("Project-GC Start") },
};

export const gpxOf = (code) =>
  `<?xml version="1.0" encoding="UTF-8"?><gpx version="1.0" creator="fake" xmlns="http://www.topografix.com/GPX/1/0">` +
  `<wpt lat="50.1" lon="8.6"><name>${code}</name><desc>Cache ${code}</desc><type>Geocache|Traditional Cache</type></wpt></gpx>`;

// Files offered for download on every host under "/dl/": name → [content type, body].
const downloads = {
  "GC1A2B3.gpx": () => ["application/gpx+xml", gpxOf("GC1A2B3")],
  "list.zip": () => ["application/zip", zipOf([
    { name: "list-wpts.gpx", content: gpxOf("WP1A2B3") },
    { name: "list.gpx", content: gpxOf("GC2B3C4") },
    { name: "Another.gpx", content: gpxOf("GC3C4D5") },
    { name: "readme.txt", content: "not a gpx" },
  ])],
  "broken.zip": () => ["application/zip", "PK\x03\x04 this is no archive"],
  "nogpx.zip": () => ["application/zip", zipOf([{ name: "readme.txt", content: "nothing" }])],
  "setup.exe": () => ["application/octet-stream", "MZ fake program"],
};

// A listing with a GPX link, and one whose element id imitates a listing's download on any host.
const listingPage = (code) =>
  page(`Listing ${code}`, `<h1>${code}</h1><a id="ctl00_ContentBody_lnkGpxDownload" href="/dl/${code}.gpx">GPX</a>`,
    `if (location.search.includes("click")) document.getElementById("ctl00_ContentBody_lnkGpxDownload").click();`);

// Serves /dl/* on every host: whole files, one that breaks off midway and one that never ends.
function serveDownload(name, res) {
  const headers = (type, length) => ({ "content-type": type, "content-disposition": `attachment; filename="${name}"`,
    "cache-control": "no-store", ...(length === undefined ? {} : { "content-length": String(length) }) });
  if (name === "midway.gpx") {
    res.writeHead(200, headers("application/gpx+xml", 200000));
    res.write("<gpx>" + " ".repeat(5000));
    setTimeout(() => res.destroy(), 300);
    return;
  }
  if (name === "stuck.gpx") {
    res.writeHead(200, headers("application/gpx+xml", 200000));
    res.write("<gpx>" + " ".repeat(5000));  // enough for the browser to start the download, then silence
    return;
  }
  const file = downloads[name];
  if (!file) {
    res.writeHead(404, { "content-type": "text/plain" });
    return res.end("not here");
  }
  const [type, body] = file();
  const bytes = Buffer.from(body);
  res.writeHead(200, headers(type, bytes.length));
  res.end(bytes);
}

export async function startFakeSites() {
  labs = labSettings();
  const requests = [];
  const records = {};
  const switches = new Map();  // "host/path" → "slow" | "fail" | "hostile"
  const files = new Map();  // name → path on disk, served as an attachment under "/big/"
  const pgc = createPgcSite();
  const server = createServer((req, res) => {
    let body = "";
    req.on("data", (d) => (body += d));
    req.on("end", async () => {
      const url = new URL(req.url, `http://${req.headers.host}`);
      const host = url.hostname;
      requests.push({ method: req.method, host, path: url.pathname, query: url.search, cookie: req.headers.cookie ?? "", body });
      if (url.pathname.startsWith("/__record/")) {
        const name = url.pathname.slice("/__record/".length);
        (records[name] ??= []).push(JSON.parse(body || "null"));
        res.writeHead(204);
        return res.end();
      }
      if (url.pathname.startsWith("/dl/")) return serveDownload(url.pathname.slice(4), res);
      if (host === "www.geocaching.test" && serveQuery(url, res)) return;
      if (url.pathname.startsWith("/big/") && files.has(url.pathname.slice(5))) {
        const path = files.get(url.pathname.slice(5));
        res.writeHead(200, { "content-type": "application/octet-stream", "content-length": String(statSync(path).size),
          "content-disposition": `attachment; filename="${url.pathname.slice(5)}"`, "cache-control": "no-store" });
        return createReadStream(path).pipe(res);
      }
      if (url.pathname.startsWith("/geocache/") && !sitePages[host]?.[url.pathname]) {
        res.writeHead(200, { "content-type": "text/html; charset=utf-8", "cache-control": "no-store" });
        return res.end(listingPage(url.pathname.slice(10)));
      }
      if (host === "project-gc.test" && !switches.has(`${host}${url.pathname}`) && pgc.serve(req, res, body, url)) return;
      if (host === "labs.geocaching.test" && url.pathname === `/logs/index/${labPublicId}`) {
        res.writeHead(200, { "content-type": "text/html; charset=utf-8", "cache-control": "no-store" });
        return res.end(labLogList(labs));
      }
      const mode = switches.get(`${host}${url.pathname}`);
      if (mode === "slow") await new Promise((r) => setTimeout(r, 3000));
      if (mode === "fail") {
        res.writeHead(500, { "content-type": "text/plain" });
        return res.end("failure on purpose");
      }
      const handler = mode === "hostile" ? sitePages["www.geocaching.test"]["/hostile"] : sitePages[host]?.[url.pathname];
      // "/solid/rrggbb" on every host: a page of one colour, for the flows that find a tab on the screen;
      // with ?download=NAME it shows a link to "/dl/NAME" as a block of the link colour. It reports the keys it gets.
      const solid = /^\/solid\/([0-9a-f]{6})$/.exec(url.pathname);
      if (solid) {
        const rgb = [0, 2, 4].map((i) => parseInt(solid[1].slice(i, i + 2), 16));
        const download = url.searchParams.get("download");
        res.writeHead(200, { "content-type": "text/html; charset=utf-8", "cache-control": "no-store" });
        return res.end(page(`Farbe ${solid[1]}`, solidBackground(rgb) + (download ? colouredLink("dl", `/dl/${encodeURIComponent(download)}`) : ""),
          `${reportJs} window.addEventListener("keydown", (e) => report("key", { key: e.key, page: location.pathname }));`));
      }
      const opened = url.pathname.startsWith("/opened/");
      if (!handler && !opened) {
        res.writeHead(404, { "content-type": "text/plain" });
        return res.end("not here");
      }
      const html = opened ? page(`Opened ${url.pathname.slice(8)}`) : handler(req, res, body, url);
      res.writeHead(200, { "content-type": "text/html; charset=utf-8", "cache-control": "no-store" });
      res.end(html);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const port = server.address().port;
  return {
    port,
    proxy: `http://127.0.0.1:${port}`,
    requests,
    records,
    // Project-GC's virtual GPS: its lists as sent, and its options.
    pgc,
    // The Adventure Lab pages' switches; `active` turns them on.
    get labs() {
      return labs;
    },
    // Waits for the first record of `name` that passes `test`.
    async record(name, test = () => true, timeoutMs = 20000) {
      const end = Date.now() + timeoutMs;
      for (;;) {
        const hit = (records[name] ?? []).find(test);
        if (hit) return hit;
        if (Date.now() > end) throw new Error(`no record ${name} (have ${JSON.stringify(records[name] ?? [])})`);
        await new Promise((r) => setTimeout(r, 50));
      }
    },
    // Serves the file at `path` as "/big/<name>" on every host.
    serveFile(name, path) {
      files.set(name, path);
    },
    setMode(host, path, mode) {
      if (mode) switches.set(`${host}${path}`, mode);
      else switches.delete(`${host}${path}`);
    },
    // The environment that aims the program at these sites.
    env() {
      return { SORVANE_SITE_ORIGINS: JSON.stringify(origins), SORVANE_BROWSER_PROXY: `http://127.0.0.1:${port}` };
    },
    close: () => new Promise((r) => server.close(r)),
  };
}
