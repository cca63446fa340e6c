/*
 * Builds the JavaScript that runs in the tabs and reports back to the host by messages. The
 * scanner installs a scan function on window, click listeners for links that ask for a new tab,
 * and an observer that scans again when the page changes. The two rescan scripts only call that
 * function, so the scanner has to run before them in the same page. The profile reader stands
 * alone and reads the data block embedded in the page. Each script is closed off by wrapped(),
 * which also gives it the function for sending. Prefixes and field order must match what
 * page_messages reads.
 */
#include "browser/page_scripts.h"

#include "browser/site_origins.h"
#include "util/json.h"

namespace sorvane::browser {

namespace {

// Posts one message to the host; only the program's world has the handler.
constexpr const char* kSend =
    "var __srvnSend = function (text) {"
    "  try { window.webkit.messageHandlers.srvnPage.postMessage(String(text)); } catch (e) {}"
    "};";

// Placeholder texts the site shows in an empty note element.
constexpr const char* kPlaceholders =
    "['click to enter a note', 'klicke, um eine notiz einzugeben', 'zum eingeben einer notiz klicken',"
    " 'add a personal cache note', 'persönliche cache-notiz hinzufügen']";

// Running this again in one page replaces the scan function, but __srvnNewTabHooked stops a second
// set of listeners. The payload is fav|gc|kind|note: bars are stripped from fav and encoded in the
// note, so the host can split it. An unforced scan sends only a changed payload, and the 350 ms
// timer merges bursts of page changes into one scan. The result tells whether a GPX download was
// found, not whether a message went out. The note limit of 2000 must equal kPageNoteLimit, by
// which the host recognises a cut note.
constexpr const char* kScannerBody = R"JS(
  if (window.top !== window) return;
  window.__srvnScanPage = function (force) {
    try {
      var host = (location.hostname || '').toLowerCase();
      if (host === PGC_DOMAIN || host.endsWith('.' + PGC_DOMAIN) || host === LABS_HOST) return false;
      var fav = '';
      var favs = document.querySelectorAll('span.favorite-value');
      for (var i = 0; i < favs.length; i++) {
        var t = (favs[i].textContent || '').replace(/[\r\n|]/g, '').trim();
        if (/[0-9]/.test(t)) { fav = t; break; }
      }
      var gc = '';
      var codeEl = document.getElementById('ctl00_ContentBody_CoordInfoLinkControl1_uxCoordInfoCode');
      if (codeEl) gc = (codeEl.textContent || '').replace(/[^A-Za-z0-9]/g, '').toUpperCase();
      if (!gc) {
        var link = document.querySelector('link[rel="canonical"], meta[property="og:url"]');
        var linked = link ? (link.getAttribute('href') || link.getAttribute('content') || '') : '';
        var sources = [location.href, linked, document.title || ''];
        for (var j = 0; j < sources.length && !gc; j++) {
          var m = /\bGC[A-Z0-9]{2,8}\b/i.exec(sources[j]);
          if (m) gc = m[0].toUpperCase();
        }
      }
      var kind = 'none';
      var gpx = document.getElementById('ctl00_ContentBody_lnkGpxDownload');
      if (gpx && !gpx.disabled && !gpx.hasAttribute('disabled')) kind = 'cache';
      else {
        var buttons = document.querySelectorAll('button[type="button"]');
        for (var b = 0; b < buttons.length; b++) {
          var title = buttons[b].getAttribute('title');
          if ((title === 'Download GPX' || title === 'GPX herunterladen') && !buttons[b].disabled) { kind = 'list'; break; }
        }
      }
      var noteEnc = '';
      var noteEl = document.getElementById('viewCacheNote');
      if (noteEl) {
        var text = (typeof noteEl.innerText === 'string' ? noteEl.innerText : noteEl.textContent) || '';
        text = text.replace(/\r\n/g, '\n').trim();
        var lower = text.toLowerCase();
        var marked = Array.prototype.some.call(noteEl.classList, function (c) { return c.toLowerCase() === 'empty'; })
          || !!noteEl.querySelector('.placeholder, .empty, [data-placeholder]');
        var asPlaceholder = ['placeholder', 'data-placeholder', 'aria-placeholder'].some(function (a) {
          var v = noteEl.getAttribute(a);
          return v !== null && v.trim().toLowerCase() === lower;
        });
        if (text && !marked && !asPlaceholder && PLACEHOLDERS.indexOf(lower) < 0) {
          var cut = text.slice(0, 2000);
          // A cut between the halves of a pair keeps its length, as U+FFFD.
          var last = cut.charCodeAt(cut.length - 1);
          if (last >= 0xD800 && last <= 0xDBFF) cut = cut.slice(0, -1) + '\uFFFD';
          noteEnc = encodeURIComponent(cut);
        }
      }
      var payload = fav + '|' + gc + '|' + kind + '|' + noteEnc;
      if (force || payload !== window.__srvnLastPagePayload) {
        window.__srvnLastPagePayload = payload;
        __srvnSend('__SRVN_PAGE__:' + payload);
      }
      return kind !== 'none';
    } catch (e) {
      return false;
    }
  };
  if (window.__srvnNewTabHooked) return;
  window.__srvnNewTabHooked = true;
  var findLink = function (ev) {
    var path = ev.composedPath ? ev.composedPath() : [];
    for (var i = 0; i < path.length; i++) {
      if (path[i] && path[i].tagName === 'A' && path[i].href) return path[i];
    }
    for (var node = ev.target; node && node !== document; node = node.parentNode || node.host) {
      if (node.tagName === 'A' && node.href) return node;
    }
    return null;
  };
  var openFrom = function (ev, link) {
    var raw = (link.getAttribute('href') || '').trim();
    if (!raw || raw.charAt(0) === '#' || /^javascript:/i.test(raw)) return;
    var url;
    try { url = new URL(link.href, location.href); } catch (e) { return; }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') return;
    __srvnSend('__SRVN_OPEN_TAB__:' + Date.now() + '|' + url.href);
    ev.preventDefault();
    ev.stopPropagation();
  };
  // Only the user's own clicks count: a page's scripted click is not trusted.
  window.addEventListener('click', function (ev) {
    try {
      if (!ev.isTrusted || ev.defaultPrevented || (ev.button !== 0 && ev.button !== 1)) return;
      var link = findLink(ev);
      if (!link) return;
      var target = (link.getAttribute('target') || '').trim().toLowerCase();
      var named = target !== '' && target !== '_self' && target !== '_top' && target !== '_parent';
      if (named || ev.ctrlKey || ev.metaKey || ev.button === 1) openFrom(ev, link);
    } catch (e) {}
  }, true);
  window.addEventListener('auxclick', function (ev) {
    try {
      if (!ev.isTrusted || ev.defaultPrevented || ev.button !== 1) return;
      var link = findLink(ev);
      if (link) openFrom(ev, link);
    } catch (e) {}
  }, true);
  var schedule = function () {
    clearTimeout(window.__srvnScanDebounce);
    window.__srvnScanDebounce = setTimeout(function () { window.__srvnScanPage(false); }, 350);
  };
  var startObserver = function () {
    if (window.__srvnObserverStarted || !document.body) return;
    window.__srvnObserverStarted = true;
    new MutationObserver(schedule).observe(document.body, { childList: true, subtree: true });
    schedule();
  };
  if (document.body) startObserver();
  else document.addEventListener('DOMContentLoaded', startObserver, { once: true });
  window.addEventListener('popstate', schedule);
  window.addEventListener('hashchange', schedule);
)JS";

// Sends at most one message per run, and none when the page has no data block, no user, or neither
// a name nor a full position. A position near (0, 0) is turned into nulls first, so such a user is
// reported by name alone. An incomplete position still travels with a name, as one number and one
// null, and detected_profile drops it later. A JSON.parse failure ends in the wrapper's catch. The
// three keys are the ones parse_raw_profile looks up.
constexpr const char* kProfileBody = R"JS(
  if (window.top !== window) return;
  var el = document.getElementById('__NEXT_DATA__');
  if (!el || !el.textContent) return;
  var data = JSON.parse(el.textContent);
  var props = data && data.props;
  var user = (props && props.pageProps && props.pageProps.gcUser) || (props && props.gcUser);
  if (!user || typeof user !== 'object') return;
  var name = typeof user.username === 'string' ? user.username.trim() : '';
  var home = user.homeCoordinate || {};
  var number = function (v) { return typeof v === 'number' && isFinite(v) ? v : null; };
  var lat = number(home.latitude), lon = number(home.longitude);
  if (lat !== null && lon !== null && Math.abs(lat) < 0.000001 && Math.abs(lon) < 0.000001) { lat = null; lon = null; }
  if (!name && (lat === null || lon === null)) return;
  __srvnSend('__SRVN_USER_PROFILE__:' + JSON.stringify({ username: name || null, homeLat: lat, homeLon: lon }));
)JS";

// Every script runs at once and swallows its own exceptions.
std::string wrapped(const std::string& body) {
    // The enclosing function is what makes a plain return in a body legal, and it keeps __srvnSend
    // out of the page's globals. Functions that outlive the run, such as the scan function, still
    // reach it through their closure.
    return std::string("(function () {\n") + kSend + "\ntry {" + body + "} catch (e) {}\n})();\n";
}

void replace_all(std::string& text, const std::string& name, const std::string& value) {
    // The search resumes behind the inserted value, so a value that contains the name itself
    // cannot cause an endless loop.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
        text.replace(at, name.size(), value);
}

}  // namespace

// Built anew on each call because the hosts come from the given sites; the other scripts are fixed
// and kept.
std::string page_scanner_script(const SiteOrigins& sites) {
    std::string body = kScannerBody;
    // As JSON text the domain arrives with its quotes and escapes, a complete string literal. The
    // body can therefore use the bare name in comparisons and in '.' + PGC_DOMAIN.
    replace_all(body, "PGC_DOMAIN", to_json_text(Json(project_gc_domain(sites))));
    replace_all(body, "LABS_HOST", to_json_text(Json(labs_host(sites))));
    // Goes in unquoted, since it is already a JavaScript array.
    replace_all(body, "PLACEHOLDERS", kPlaceholders);
    return wrapped(body);
}

// The forced scan reports even an unchanged payload, so the host hears from each finished load.
// When it finds no GPX download, a second scan follows after 700 ms for pages that build their
// buttons late; that one is unforced and stays silent if nothing changed.
const std::string& rescan_script() {
    static const std::string script = wrapped(R"JS(
  if (typeof window.__srvnScanPage !== 'function') return;
  if (!window.__srvnScanPage(true))
    setTimeout(function () { try { window.__srvnScanPage(false); } catch (e) {} }, 700);
)JS");
    // The script is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    return script;
}

// Makes one forced scan without the delayed second try. On a page where the scanner has not run it
// does nothing.
const std::string& forced_rescan_script() {
    static const std::string script =
        wrapped("\n  if (typeof window.__srvnScanPage === 'function') window.__srvnScanPage(true);\n");
    return script;
}

// Needs no scanner in the page, since it brings its own sending function through wrapped().
const std::string& profile_reader_script() {
    static const std::string script = wrapped(kProfileBody);
    return script;
}

}  // namespace sorvane::browser
