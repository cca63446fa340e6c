// The Adventure Lab side of the fake websites: the signed-in user's public id
// on the geocaching website (start page, search page only, or only inside
// another script) and the Lab log list, which fills itself behind a spinner,
// has a page-size menu that opens on mousedown and previous/next buttons, in a
// variant whose next click changes nothing and one whose last page wraps.

export const labPublicId = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// What the flows switch: where the id is, whether the user must sign in first,
// the list's sections, its language, start size and paging variant.
export function labSettings() {
  return {
    active: false,
    idAt: "start",          // "start" | "search" | "script"
    signIn: false,          // the start page sends a signed-out user to the sign-in first
    lang: "de-DE",
    sections: [],
    pageSize: 5,
    fillDelayMs: 2500,      // the list renders itself after this long behind a spinner
    paging: "normal",       // "normal" | "stuck" (next changes nothing) | "wrap" (last page goes to the first)
  };
}

// Sections of `count` adventures with two stages each, dated in the forms the site shows.
export function labSections(count) {
  const forms = [(d) => `Found: ${d}.05.2023`, (d) => `5/${d}/2023`, (d) => `${d}. März 2023`, (d) => `${d}.05.2023 14:30`];
  const sections = [];
  for (let i = 0; i < count; i++) {
    const day = (i % 27) + 1;
    sections.push({ title: `Abenteuer ${i + 1}`, stages: [
      { title: `Etappe ${i + 1}.1`, date: forms[i % forms.length](day) },
      { title: `Etappe ${i + 1}.2`, date: forms[(i + 1) % forms.length](day) },
    ] });
  }
  return sections;
}

const html = (lang, title, body, script = "") =>
  `<!doctype html><html lang="${lang}"><head><meta charset="utf-8"><title>${title}</title></head><body>${body}` +
  (script ? `<script>${script}</script>` : "") + "</body></html>";

const nextData = (value) => `<script id="__NEXT_DATA__" type="application/json">${JSON.stringify(value)}</script>`;

// The geocaching start page for a signed-in user, with the id where the flow put it.
export function labStartPage(settings, signedIn) {
  if (settings.signIn && !signedIn)
    return html("de-DE", "Weiter zur Anmeldung", "", `location.replace("/account/signin?submit=Lab%20Fan&delay=3000&next=/");`);
  if (settings.idAt === "start")
    return html("de-DE", "Geocaching Start", nextData({ props: { pageProps: { gcUser: { username: "Lab Fan", publicGuid: labPublicId } } } }));
  if (settings.idAt === "script")
    return html("de-DE", "Geocaching Start", `<script>window.__app = {"user": {"publicGuid" : "${labPublicId}"}};</script>`);
  return html("de-DE", "Geocaching Start", "<h1>Start</h1>");
}

// The search page: the id deep inside the framework's data (found by the search through the value).
export function labSearchPage(settings) {
  const user = { username: "Lab Fan", homeCoordinate: { latitude: 47.5, longitude: 8.25 } };
  const data = settings.idAt === "search"
    ? { props: { pageProps: { gcUser: user, session: { account: [{ publicGuid: "not-an-id" }, { publicGuid: ` ${labPublicId} ` }] } } } }
    : { props: { pageProps: { gcUser: user } } };
  return html("de-DE", "Suche", nextData(data));
}

// The log list: a client-rendered page as the Lab website's framework builds it.
export function labLogList(settings) {
  const data = JSON.stringify({ sections: settings.sections, pageSize: settings.pageSize, fillDelayMs: settings.fillDelayMs,
    paging: settings.paging });
  return html(settings.lang, "Adventure Lab Logs", `<div id="root"><div class="MuiCircularProgress-root"></div></div>`, `
  const data = ${data};
  let page = 0, size = data.pageSize;
  const root = document.getElementById("root");
  const pages = () => Math.max(1, Math.ceil(data.sections.length / size));
  const esc = (t) => String(t).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
  function render() {
    const last = page + 1 >= pages();
    const nextDisabled = last && data.paging === "normal";
    const shown = data.sections.slice(page * size, (page + 1) * size);
    root.innerHTML =
      '<div id="logs-per-page-select" role="button" aria-haspopup="listbox">' + size + ' pro Seite</div>' +
      shown.map((s) => '<section class="epic"><h2><span class="adventure-title-text">' + esc(s.title) + '</span></h2><ul>' +
        s.stages.map((st) => '<li><div class="log-body"><div class="key-photo-thumb"></div><div><div>' + esc(st.title) +
          '</div><small class="log-date">' + esc(st.date) + '</small></div></div></li>').join("") + '</ul></section>').join("") +
      '<button class="button button-secondary logs-arrow-button" aria-label="Previous page"' + (page === 0 ? " disabled" : "") + '>&lt;</button>' +
      '<button class="button button-secondary logs-arrow-button" aria-label="Next page"' + (nextDisabled ? " disabled" : "") + '>&gt;</button>';
    const [prev, next] = root.querySelectorAll("button.logs-arrow-button");
    prev.addEventListener("click", () => { if (page > 0) { page--; render(); } });
    next.addEventListener("click", () => {
      if (data.paging === "stuck") return;
      if (page + 1 < pages()) page++;
      else if (data.paging === "wrap") page = 0;
      render();
    });
    document.getElementById("logs-per-page-select").addEventListener("mousedown", openMenu);
  }
  function openMenu() {
    if (document.querySelector("ul[role=listbox]")) return;
    const menu = document.createElement("ul");
    menu.setAttribute("role", "listbox");
    menu.innerHTML = [5, 10, 20].map((v) => '<li class="MuiButtonBase-root MuiMenuItem-root" role="option" data-value="' + v + '">' + v + '</li>').join("");
    document.body.appendChild(menu);
    for (const li of menu.querySelectorAll("li")) li.addEventListener("click", () => {
      size = Number(li.dataset.value); page = 0; menu.remove();
      root.innerHTML = '<div class="MuiCircularProgress-root"></div>';
      setTimeout(render, 400);
    });
  }
  setTimeout(render, data.fillDelayMs);`);
}
