// The geocaching website's pocket-query page and its downloads, for the fake
// sites: a "ready for download" tab whose hidden panel shows a spinner for a
// second and then the table of queries, named by text, title, aria-label or
// row text, with a repeated link in other letter case and a nameless one.
// Signed out, the page is the sign-in form carrying the same ids. The
// queries' files are made from the shared HomeZone pocket query.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { sharedTestdata } from "../webdriver.mjs";
import { zipOf } from "./zip_writer.mjs";

const shared = sharedTestdata("cachebox3/GS_PQ");

function split(text) {
  const wpts = text.match(/<wpt[\s\S]*?<\/wpt>/g);
  const head = text.slice(0, text.indexOf("<wpt"));
  const tail = text.slice(text.lastIndexOf("</wpt>") + 6);
  return { head, wpts, tail };
}

let homeZone;
function home() {
  homeZone ??= {
    caches: split(readFileSync(join(shared, "6004539_HomeZone.gpx"), "utf8")),
    waypoints: split(readFileSync(join(shared, "6004539_HomeZone-wpts.gpx"), "utf8")),
  };
  return homeZone;
}
const nameOf = (wpt) => /<name>([^<]*)<\/name>/.exec(wpt)[1];

// Part `part` of `parts` of HomeZone: its caches, its waypoint file, its codes.
export function homeZonePart(part, parts) {
  const { caches, waypoints } = home();
  const mine = caches.wpts.filter((_, i) => i % parts === part);
  const codes = mine.map(nameOf);
  const suffixes = new Set(codes.map((c) => c.slice(2)));
  const wpts = waypoints.wpts.filter((w) => suffixes.has(nameOf(w).slice(2)));
  return { gpx: caches.head + mine.join("\n  ") + caches.tail, wpts: waypoints.head + wpts.join("\n  ") + waypoints.tail, codes };
}

// The queries the page offers: [{ name, id, how: "zip" | "gpx" | "broken" | "nogpx" | "500" | "never", gpx, wpts,
// nameIn: "text" | "title" | "aria" | "row" }]. Set by the flow.
export const pocketQueries = { list: [], extraNameless: null };

const queryLink = (q, label) => {
  const href = `/pocket/downloadpq.ashx?g=${q.id}&src=web`;
  const nameIn = q.nameIn ?? "text";
  const attrs = nameIn === "title" ? ` title="${q.name}"` : nameIn === "aria" ? ` aria-label="${q.name}"` : "";
  const text = nameIn === "text" ? q.name : "";
  return `<tr><td>${nameIn === "row" ? q.name : ""}</td><td><a href="${label ?? href}"${attrs}>${text}</a></td></tr>`;
};

function table() {
  const rows = pocketQueries.list.map((q) => queryLink(q));
  // The first query once more, its address in other letter case: the same query.
  if (pocketQueries.list.length > 0) {
    const first = pocketQueries.list[0];
    rows.push(queryLink(first, `/POCKET/DownloadPQ.ashx?g=${first.id}&src=web`.replace("downloadpq", "DownloadPQ")));
  }
  if (pocketQueries.extraNameless) rows.push(`<tr><td></td><td><a href="/pocket/downloadpq.ashx?g=${pocketQueries.extraNameless}"></a></td></tr>`);
  return `<table id="uxOfflinePQTable"><tbody>${rows.join("")}</tbody></table>`;
}

const shell = (title, body, script) =>
  `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title></head><body>${body}<script>${script}</script></body></html>`;

// The pocket-query page; signed out, the sign-in form with the same ids.
export function pocketPage(signedIn) {
  const tabs = `<ul><li><a id="DownloadablePQs-tab" role="tab" aria-selected="false" href="#DownloadablePQs">Zum Herunterladen bereit</a></li></ul>`;
  // Signed out: the form; once the user has signed in (in any tab) the site lands on its start page.
  if (!signedIn) {
    return shell("Anmelden", tabs + `<div id="DownloadablePQs" style="display:none"></div>` +
      `<form action="/account/signin"><input name="Username"><input id="Password" name="Password" type="password"></form>`,
    `setInterval(async () => { if ((await (await fetch("/__session")).text()) === "yes") location.replace("/"); }, 300);`);
  }
  return shell("Pocket Queries", tabs + `<div id="DownloadablePQs" style="display:none"></div>`, `
    const tab = document.getElementById("DownloadablePQs-tab");
    const panel = document.getElementById("DownloadablePQs");
    tab.addEventListener("click", (e) => {
      e.preventDefault();
      tab.setAttribute("aria-selected", "true");
      panel.style.display = "block";
      panel.innerHTML = '<div class="spinner">Lade…</div>';
      setTimeout(() => { panel.innerHTML = ${JSON.stringify(table())}; }, 1000);
    });`);
}

// Answers a query's download; false when the request is not one.
export function serveQuery(url, res) {
  if (url.pathname.toLowerCase() !== "/pocket/downloadpq.ashx") return false;
  const q = pocketQueries.list.find((p) => p.id === url.searchParams.get("g"));
  const attach = (name, type, body) => {
    const bytes = Buffer.from(body);
    res.writeHead(200, { "content-type": type, "content-length": String(bytes.length),
      "content-disposition": `attachment; filename="${name}"`, "cache-control": "no-store" });
    res.end(bytes);
  };
  if (!q || q.how === "500") {
    // An attachment still, so that the tab stays on its page.
    res.writeHead(500, { "content-type": "application/zip", "content-disposition": `attachment; filename="${q?.id ?? "x"}.zip"` });
    res.end("failure on purpose");
  } else if (q.how === "never") {
    // Never answers: the request stays open until the server closes.
  } else if (q.how === "gpx") {
    attach(`${q.id}.gpx`, "application/gpx+xml", q.gpx);
  } else if (q.how === "broken") {
    attach(`${q.id}.zip`, "application/zip", "PK\x03\x04 this is no archive");
  } else if (q.how === "nogpx") {
    attach(`${q.id}.zip`, "application/zip", zipOf([{ name: "readme.txt", content: "nichts" }]));
  } else {
    attach(`${q.id}.zip`, "application/zip", zipOf([{ name: `${q.id}.gpx`, content: q.gpx }, { name: `${q.id}-wpts.gpx`, content: q.wpts }]));
  }
  return true;
}
