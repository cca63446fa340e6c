// Project-GC's start page, sign-in and virtual-GPS page, faked for the
// program's list import. The server writes down every list created and every
// code list it was sent, and every click on the build-GPX entry.
//
// Options (set()): submit "reload" (the forms post and the page reloads) or
// "inpage" (the page answers without a reload); build "present", "late"
// (the entry shows 3 s after the list) or "missing"; formDelayMs (the forms
// show this long after their link is clicked); signInAfterMs (a signed-out
// start page follows its sign-in link by itself after this long, as a user
// would); signOutAfterAdds (the session ends after this many add posts).
//
// The export page (/Tools/Export) links a CSV download of `csvRows` ([{code, name, favorites, archived,
// disabled, found}]), as the site offers a list's caches; `csvDownloads` counts the files fetched.
import { colouredLink } from "./solid_pages.mjs";

const sessionCookie = "pgc_fake_session";

const page = (title, body = "", script = "") =>
  `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title></head><body>${body}` +
  (script ? `<script>${script}</script>` : "") + "</body></html>";

const splitCodes = (text) => String(text ?? "").split(",").filter((c) => c !== "");

export function createPgcSite() {
  const options = { submit: "reload", build: "present", formDelayMs: 400, signInAfterMs: null, signOutAfterAdds: null,
    csvRows: [] };
  let csvDownloads = 0;
  const lists = [];  // {id, name, batches: [[codes]], buildClicks}
  let addPosts = 0;
  let sessionEnded = false;

  const signedIn = (req) =>
    !sessionEnded && (req.headers.cookie ?? "").split(/;\s*/).some((c) => c.startsWith(sessionCookie + "="));
  const menu = (req) => signedIn(req)
    ? `<nav><a href="/User/VirtualGPS">Virtual GPS</a> <a href="/User/Logout">Abmelden</a></nav>`
    : `<nav><a id="login" href="/User/Login?submit=anna">Anmelden</a></nav>`;

  const createList = (name, codes) => {
    const list = { id: lists.length + 1, name, batches: [splitCodes(codes)], buildClicks: 0 };
    lists.push(list);
    return list;
  };
  const addTo = (id, codes) => {
    const list = lists.find((l) => l.id === Number(id));
    if (!list) return false;
    list.batches.push(splitCodes(codes));
    if (options.signOutAfterAdds !== null && ++addPosts >= options.signOutAfterAdds) sessionEnded = true;
    return true;
  };

  // The virtual-GPS page: the new-list link with its form, and once a list
  // exists its footer with the add icon and the build-GPX menu entry.
  const vgpsPage = (req, listId) => page("Virtual GPS", `${menu(req)}
    <a id="vgps-menu-new-list" href="#">Neue Liste</a>
    <div id="create" style="display:none">
      <form id="create-form" method="post" action="/User/VirtualGPS">
        <input id="vgps-create-name" name="name"><textarea id="vgps-create-gccodes" name="codes"></textarea>
        <button id="vgps-create-submit" type="submit">Erstellen</button>
      </form>
    </div>
    <div id="list" data-id="${listId ?? ""}" style="${listId ? "" : "display:none"}">
      <p id="list-name">${listId ? lists.find((l) => l.id === listId)?.name ?? "" : ""}</p>
      <span class="vgps-footer-add"><i class="bi bi-plus-lg">+</i></span>
      <div id="add" style="display:none">
        <form id="add-form" method="post" action="/User/VirtualGPS/Add">
          <input type="hidden" name="listId" value="${listId ?? ""}">
          <textarea id="vgps-add-gccodes" name="codes"></textarea><button id="vgps-add-submit" type="submit">Hinzufügen</button>
        </form>
      </div>
      <div id="menu"></div>
    </div>`, `
    const opts = ${JSON.stringify(options)};
    const show = (id) => setTimeout(() => { document.getElementById(id).style.display = ""; }, opts.formDelayMs);
    document.getElementById("vgps-menu-new-list").addEventListener("click", (e) => { e.preventDefault(); show("create"); });
    document.querySelector(".vgps-footer-add i").addEventListener("click", () => show("add"));
    const addBuildEntry = () => {
      if (opts.build === "missing" || document.getElementById("vgps-menu-build-gpx")) return;
      const place = () => {
        const a = document.createElement("a");
        a.id = "vgps-menu-build-gpx"; a.href = "#"; a.textContent = "GPX erstellen";
        a.addEventListener("click", (e) => { e.preventDefault();
          fetch("/api/vgps/build", { method: "POST", body: document.getElementById("list").dataset.id }); });
        document.getElementById("menu").appendChild(a);
      };
      if (opts.build === "late") setTimeout(place, 3000); else place();
    };
    const showList = (id, name) => {
      const list = document.getElementById("list");
      list.dataset.id = id; list.style.display = "";
      document.getElementById("list-name").textContent = name;
      document.querySelector("#add-form input[name=listId]").value = id;
      addBuildEntry();
    };
    if (document.getElementById("list").dataset.id) addBuildEntry();
    if (opts.submit === "inpage") {
      const post = (path, form) => fetch(path, { method: "POST", body: new URLSearchParams(new FormData(form)) }).then((r) => r.json());
      document.getElementById("create-form").addEventListener("submit", async (e) => {
        e.preventDefault();
        const answer = await post("/api/vgps/create", e.target);
        document.getElementById("create").style.display = "none";
        showList(answer.id, answer.name);
      });
      document.getElementById("add-form").addEventListener("submit", async (e) => {
        e.preventDefault();
        await post("/api/vgps/add", e.target);
        document.getElementById("vgps-add-gccodes").value = "";
        document.getElementById("add").style.display = "none";
      });
    }`);

  // The CSV as the site writes it: a header row, then one row per cache; marks are "1" or empty.
  const csvField = (value) => (/[",\n]/.test(String(value)) ? `"${String(value).replace(/"/g, '""')}"` : String(value));
  const csvOf = (rows) => ["GC Code,Cache Name,Favorites,Archived,Disabled,Found",
    ...rows.map((r) => [r.code, r.name ?? r.code, r.favorites ?? "", r.archived ? 1 : "", r.disabled ? 1 : "", r.found ? 1 : ""]
      .map(csvField).join(","))].join("\r\n") + "\r\n";

  const redirect = (res, location, cookie) => {
    res.writeHead(303, { location, "cache-control": "no-store", ...(cookie ? { "set-cookie": cookie } : {}) });
    res.end();
  };
  const html = (res, text) => {
    res.writeHead(200, { "content-type": "text/html; charset=utf-8", "cache-control": "no-store" });
    res.end(text);
  };
  const json = (res, value) => {
    res.writeHead(200, { "content-type": "application/json", "cache-control": "no-store" });
    res.end(JSON.stringify(value));
  };

  // Answers a request for the Project-GC host; false (and nothing sent) for a path it does not know.
  function route(req, res, body, url) {
    const form = new URLSearchParams(body);
    const path = url.pathname;
    if (path === "/") {
      const follow = !signedIn(req) && options.signInAfterMs !== null
        ? `setTimeout(() => document.getElementById("login").click(), ${options.signInAfterMs});` : "";
      html(res, page("Project-GC", `${menu(req)}<h1>Project-GC</h1>`, follow));
    } else if (path === "/User/Login") {
      if (req.method === "POST") {
        sessionEnded = false;
        return redirect(res, "/", `${sessionCookie}=${encodeURIComponent(form.get("user") ?? "")}; Path=/; HttpOnly`);
      }
      const submit = url.searchParams.get("submit");
      html(res, page("Anmelden", `<form method="post" id="form"><input name="user" id="user"><button>Anmelden</button></form>`,
        submit === null ? "" : `document.getElementById("user").value = ${JSON.stringify(submit)}; document.getElementById("form").submit();`));
    } else if (path === "/User/Logout") {
      redirect(res, "/", `${sessionCookie}=; Max-Age=0; Path=/`);
    } else if (path === "/User/VirtualGPS" || path === "/User/VirtualGPS/Add") {
      if (!signedIn(req)) return redirect(res, "/");
      if (req.method !== "POST") return html(res, vgpsPage(req, Number(url.searchParams.get("listId")) || null));
      const list = path.endsWith("/Add") ? lists.find((l) => l.id === Number(form.get("listId"))) : createList(form.get("name"), form.get("codes"));
      if (path.endsWith("/Add")) addTo(form.get("listId"), form.get("codes"));
      if (!signedIn(req)) return redirect(res, "/");
      redirect(res, `/User/VirtualGPS?listId=${list?.id ?? ""}`);
    } else if (path === "/api/vgps/create" && req.method === "POST") {
      const list = createList(form.get("name"), form.get("codes"));
      json(res, { id: list.id, name: list.name });
    } else if (path === "/api/vgps/add" && req.method === "POST") {
      json(res, { ok: addTo(form.get("listId"), form.get("codes")) });
    } else if (path === "/Tools/Export") {
      html(res, page("Export", `${menu(req)}<h1>Export</h1>${colouredLink("pgc-csv-export", "/export.php?format=CSV")}`));
    } else if (path === "/export.php" && url.searchParams.get("format") === "CSV") {
      csvDownloads++;
      const bytes = Buffer.from(csvOf(options.csvRows));
      res.writeHead(200, { "content-type": "text/csv; charset=utf-8", "content-length": String(bytes.length),
        "content-disposition": 'attachment; filename="project-gc-liste.csv"', "cache-control": "no-store" });
      res.end(bytes);
    } else if (path === "/api/vgps/build" && req.method === "POST") {
      const list = lists.find((l) => l.id === Number(body));
      if (list) list.buildClicks++;
      json(res, { ok: !!list });
    } else {
      return false;
    }
  }

  return {
    serve: (req, res, body, url) => route(req, res, body, url) !== false,
    lists,
    get csvDownloads() {
      return csvDownloads;
    },
    set(changes) {
      Object.assign(options, changes);
    },
  };
}
