// The three websites of the built-in browser, faked by one HTTP server on
// 127.0.0.1. The program reaches it as its browser proxy, so the server tells
// the sites apart by the request's host name; the sites' addresses are plain
// http origins of made-up hosts (SORVANE_SITE_ORIGINS). Every request is
// written down; pages report what they saw to "/__record/<name>". A page can
// be switched to answer slowly, fail or answer with a hostile page.
import { createServer } from "node:http";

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

// The pages of each site: path → handler(req, res, body, url).
const sitePages = {
  "www.geocaching.test": {
    "/": (req) => page("Geocaching Start", `<h1>${signedIn(req) ? "Angemeldet" : "Gast"}</h1>`),
    // The sign-in: its answer sets a session cookie that lasts 30 days. With ?submit=NAME the
    // form fills and sends itself, as a user would; the signed-in page then reports the name.
    "/account/signin": (req, res, body, url) => {
      if (req.method === "POST") {
        const user = new URLSearchParams(body).get("user") ?? "";
        res.setHeader("set-cookie", `${sessionCookie}=${encodeURIComponent(user)}; Max-Age=2592000; Path=/; HttpOnly`);
        return page("Angemeldet", `<p id="who">${user}</p>`, `${reportJs} report("signed-in", { user: ${JSON.stringify(user)} });`);
      }
      const submit = url.searchParams.get("submit");
      return page("Anmelden", `<form method="post" id="form"><input name="user" id="user"><button id="go">Anmelden</button></form>`,
        submit === null ? "" : `document.getElementById("user").value = ${JSON.stringify(submit)}; document.getElementById("form").submit();`);
    },
    // Asks for two windows as soon as it is shown: a script's window.open and a target=_blank link.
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
  "project-gc.test": { "/": () => page("Project-GC Start") },
};

export async function startFakeSites() {
  const requests = [];
  const records = {};
  const switches = new Map();  // "host/path" → "slow" | "fail" | "hostile"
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
      const mode = switches.get(`${host}${url.pathname}`);
      if (mode === "slow") await new Promise((r) => setTimeout(r, 3000));
      if (mode === "fail") {
        res.writeHead(500, { "content-type": "text/plain" });
        return res.end("failure on purpose");
      }
      const handler = mode === "hostile" ? sitePages["www.geocaching.test"]["/hostile"] : sitePages[host]?.[url.pathname];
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
