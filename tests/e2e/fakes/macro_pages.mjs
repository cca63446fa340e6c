// Pages a macro drives on the fake host "macro.test": an element that appears late, a form whose field a
// script framework controls (it takes only the input its own value tracker has not seen, as such frameworks
// do), the page after it, a page with a strict Content-Security-Policy, and an element whose attribute holds
// quotes and a closing script tag.
const html = (title, body, script = "", head = "") =>
  `<!doctype html><html><head><meta charset="utf-8">${head}<title>${title}</title></head><body>${body}` +
  (script ? `<script>${script}</script>` : "") + "</body></html>";

export const macroPages = {
  "/start": () =>
    html("Makro-Start", `<h1>Überschrift</h1><ul><li> eins </li><li>zwei</li></ul>` +
      `<a id="link" href="/form" data-kind="weiter">Formular</a>` +
      `<p id="tricky" data-x="a'b&quot;&lt;/script&gt;">heikel</p>`,
      `setTimeout(() => { const d = document.createElement("div"); d.id = "late"; d.textContent = "spät da"; document.body.appendChild(d); }, 700);`),
  "/form": () =>
    html("Formular", `<input id="q" name="q"><button id="send" type="button">Senden</button>`,
      `const input = document.getElementById("q");
       const native = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value");
       let tracked = "", state = "";
       Object.defineProperty(input, "value", { get() { return native.get.call(this); }, set(v) { tracked = String(v); native.set.call(this, v); } });
       input.addEventListener("input", () => { const v = native.get.call(input); if (v !== tracked) { tracked = v; state = v; } });
       document.getElementById("send").addEventListener("click", () => { location.href = "/next?q=" + encodeURIComponent(state); });`),
  "/next": (req, res, body, url) => html("Weiter", `<p id="got">${(url.searchParams.get("q") ?? "").replace(/[<&]/g, "")}</p>`),
  // About `mb` megabytes of paragraphs.
  "/big": (req, res, body, url) => {
    const line = "<p>" + "Zeile mit Text für die Messung. ".repeat(30) + "</p>\n";
    return html("Groß", line.repeat(Math.ceil((Number(url.searchParams.get("mb") ?? "1") * 1048576) / line.length)));
  },
  "/strict": () =>
    html("Streng", `<p>streng</p>`, `window.pageSecret = 41;`,
      `<meta http-equiv="Content-Security-Policy" content="script-src 'self' 'unsafe-inline'">`),
};
