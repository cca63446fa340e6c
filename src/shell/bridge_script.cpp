/*
 * Builds the JavaScript that carries calls from the interface's pages to the program and events
 * back to them. A call becomes a message with the key, the command and its arguments, and its
 * promise settles with the parsed reply or rejects with a text. Events travel the other way: the
 * host evaluates a call to _deliver, which hands them to the listeners kept in the page.
 */
#include "shell/bridge_script.h"

namespace sorvane::shell {

namespace {

// The early return keeps a second run from building the API again and leaves pages without the
// message handler alone. joinRuns puts brackets around each run before parsing: the runs "1,2" and
// "3" become [1,2] and [3], and concat makes [1,2,3] of them. The empty catch marks a failed
// request as handled in case parsing throws before the await. _deliver walks a copy of the
// listeners, so one may unsubscribe during delivery, and an exception in one does not stop the
// others. The schemes in the click handler match those of allowed_url_scheme.
constexpr const char* kScript = R"JS((() => {
  if (window.__SORVANE__ || !window.webkit || !window.webkit.messageHandlers || !window.webkit.messageHandlers.sorvane) return;
  const KEY = "@KEY@";
  const handler = window.webkit.messageHandlers.sorvane;
  const listeners = new Map();
  let nextListener = 1;
  const asText = (e) => (typeof e === "string" ? e : (e && e.message) || String(e));
  const send = (cmd, args) => handler.postMessage({ key: KEY, cmd, args: args === undefined ? {} : args });
  // A long list arrives in runs of its elements ({answer, run, last}): the next
  // run is asked for before this one is parsed, so it crosses meanwhile; the
  // runs are joined into the one answer the caller gets.
  const isRun = (reply) => reply !== null && typeof reply === "object" && typeof reply.answer === "number" && typeof reply.run === "string";
  async function joinRuns(first) {
    const parts = [];
    for (let reply = first; ;) {
      const next = reply.last ? null : send("plugin:answer|next", { answer: first.answer });
      if (next) next.catch(() => {});
      parts.push(JSON.parse("[" + reply.run + "]"));
      if (!next) return parts.length === 1 ? parts[0] : [].concat(...parts);
      reply = await next.catch((e) => { throw asText(e); });
      if (!isRun(reply) || reply.answer !== first.answer) throw "Die Antwort des Programms kam nicht vollst\u00e4ndig an.";
    }
  }
  // Every other answer arrives as JSON text.
  const post = (cmd, args) =>
    send(cmd, args).then(
      (reply) => (typeof reply === "string" ? JSON.parse(reply) : isRun(reply) ? joinRuns(reply) : reply),
      (e) => { throw asText(e); });
  const api = {
    invoke: (cmd, args) => post(String(cmd), args),
    plugin: (name, args) => post("plugin:" + String(name), args),
    listen(event, fn) {
      const id = nextListener++;
      listeners.set(id, { event: String(event), fn });
      return Promise.resolve(() => { listeners.delete(id); });
    },
    emit: (event, payload) => post("plugin:event|emit", { event, payload: payload === undefined ? null : payload }),
    emitTo: (target, event, payload) =>
      post("plugin:event|emit_to", { target, event, payload: payload === undefined ? null : payload }),
    _deliver(message) {
      for (const l of Array.from(listeners.values())) {
        if (l.event !== message.event) continue;
        try { l.fn({ event: message.event, payload: message.payload, sender: message.sender || null }); } catch (err) { console.error(err); }
      }
    },
  };
  Object.freeze(api);
  Object.defineProperty(window, "__SORVANE__", { value: api, writable: false, configurable: false, enumerable: false });

  // Links meant for a new window open in the system's handler.
  window.addEventListener("click", (ev) => {
    if (ev.defaultPrevented || ev.button !== 0 || ev.metaKey || ev.altKey) return;
    const link = ev.composedPath().find((el) => el instanceof HTMLAnchorElement || el instanceof SVGAElement);
    if (!link) return;
    const href = link.href && (typeof link.href === "string" ? link.href : link.href.baseVal);
    if (!href) return;
    const base = document.querySelector("base");
    const target = link.getAttribute("target") || (base && base.getAttribute("target")) || "";
    if (target !== "_blank" && !ev.ctrlKey && !ev.shiftKey) return;
    let scheme;
    try { scheme = new URL(href, document.baseURI).protocol; } catch (_) { return; }
    if (["http:", "https:", "mailto:", "tel:"].includes(scheme)) {
      ev.preventDefault();
      post("plugin:opener|open_url", { url: href }).catch(() => {});
    }
  });

  // alert shows a native message and returns at once; confirm answers a promise.
  window.alert = (text) => { post("plugin:dialog|message", { message: String(text === undefined ? "" : text) }).catch(() => {}); };
  window.confirm = (text) =>
    post("plugin:dialog|message", { message: String(text === undefined ? "" : text), buttons: "OkCancel" })
      .then((answer) => answer === true || answer === "Ok" || answer === "ok")
      .catch(() => false);
})();
)JS";

}  // namespace

// Called for each new window; the result goes into that view's user script, so the key has to be
// the one on_message compares with.
std::string bridge_script(const std::string& invoke_key) {
    std::string s = kScript;
    const std::string marker = "@KEY@";
    // Replaces the first marker only, and the script must contain one, as replace throws when find
    // returns npos. The key lands unescaped in a double-quoted JavaScript string, so it must hold
    // no quote, backslash or line break.
    s.replace(s.find(marker), marker.size(), invoke_key);
    return s;
}

}  // namespace sorvane::shell
