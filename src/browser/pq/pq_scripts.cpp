/*
 * Builds the JavaScript that the worker runs in the page to read its state, open the download
 * panel, list the links and click one of them. guarded wraps every script, so an error in the page
 * yields a fallback value instead of a failure. The scripts without parameters are built once and
 * kept; the click script is built per call because it carries the addresses. Listing and clicking
 * share the same anchor search, so a listed link is looked for in the same places.
 */
#include "browser/pq/pq_scripts.h"

#include "util/json.h"

namespace sorvane::browser::pq {

namespace {

// Runs the body at once and turns its own failure into the fallback value.
std::string guarded(const std::string& body, const char* fallback) {
    // The body must return its own value. The fallback is pasted in as JavaScript source, so it
    // has to be a valid expression such as {} or false.
    return "return (function () {\n  try {\n" + body + "\n  } catch (e) {\n    return " + fallback +
           ";\n  }\n})();";
}

// The download anchors: inside the panel, else inside the table, else anywhere.
constexpr const char* kFindAnchors = R"JS(
    var selector = 'a[href*="downloadpq.ashx" i]';
    var findAnchors = function () {
      var scopes = [document.getElementById('DownloadablePQs'), document.getElementById('uxOfflinePQTable'), document];
      for (var i = 0; i < scopes.length; i++) {
        if (!scopes[i]) continue;
        var found = scopes[i].querySelectorAll(selector);
        if (found.length > 0 || scopes[i] === document) return Array.prototype.slice.call(found);
      }
      return [];
    };
    var resolved = function (a) { try { return a.href ? String(a.href) : ''; } catch (e) { return ''; } };
    var bringIntoView = function (el) {
      try { el.scrollIntoView({ block: 'center', behavior: 'instant' }); } catch (e) {}
    };
)JS";

}  // namespace

// A sign-in page is known by its path, its host or a password field, so a form shown under an
// ordinary address counts too. The fallback {} carries no flags, which makes reach_ready_page keep
// waiting.
const std::string& pq_page_state_script() {
    static const std::string script = guarded(R"JS(
    var path = String(window.location.pathname || '').toLowerCase();
    var host = String(window.location.hostname || '').toLowerCase();
    var isSignin = path.indexOf('/account/signin') >= 0 || path.indexOf('/signin') >= 0 ||
      host.indexOf('identity.') >= 0 ||
      !!document.querySelector('form[action*="signin" i], input[name="Password"], input#Password');
    return {
      href: String(window.location.href),
      isSignin: isSignin,
      hasTabBtn: !!document.getElementById('DownloadablePQs-tab'),
      hasDownloadableDiv: !!document.getElementById('DownloadablePQs'),
      hasTable: !!document.getElementById('uxOfflinePQTable')
    };)JS",
                                              "{}");
    return script;
}

// alreadyActive is read before the click, since the click itself can change it; the click is made
// in either case. The parent is checked too, because the active class may sit on the element
// around the button.
const std::string& pq_tab_click_script() {
    static const std::string script = guarded(std::string(kFindAnchors) + R"JS(
    var tab = document.getElementById('DownloadablePQs-tab');
    if (!tab) return { found: false, alreadyActive: false };
    var hasActive = function (el) { return !!(el && el.classList && el.classList.contains('active')); };
    var alreadyActive = tab.getAttribute('aria-selected') === 'true' || hasActive(tab) || hasActive(tab.parentElement);
    bringIntoView(tab);
    tab.click();
    return { found: true, alreadyActive: alreadyActive };)JS",
                                              "{ found: false, alreadyActive: false }");
    return script;
}

// getClientRects is empty when an enclosing element is hidden, which the panel's own computed
// style does not show. Links count only inside the panel or the table, while the listing script
// may fall back to the whole document.
const std::string& pq_panel_state_script() {
    static const std::string script = guarded(R"JS(
    var panel = document.getElementById('DownloadablePQs');
    var divVisible = false;
    if (panel) {
      var style = window.getComputedStyle(panel);
      divVisible = style.display !== 'none' && style.visibility !== 'hidden' && panel.getClientRects().length > 0;
    }
    var table = document.getElementById('uxOfflinePQTable') || (panel ? panel.querySelector('table') : null);
    var selector = 'a[href*="downloadpq.ashx" i]';
    var links = panel ? panel.querySelectorAll(selector) : [];
    if (links.length === 0 && table) links = table.querySelectorAll(selector);
    var spinner = panel ? !!panel.querySelector(
      '.loading, .spinner, [role="progressbar"], .MuiCircularProgress-root, img[src*="loading" i]') : false;
    return { divVisible: divVisible, hasTable: !!table, linkCount: links.length, hasSpinner: spinner };)JS",
                                              "{}");
    return script;
}

// The first candidate with text left after cleaning becomes the name: an icon link with no text,
// title or label takes its row's text, with "My  Finds" reduced to "My Finds". The raw href is
// passed on uncleaned because the click script compares it exactly.
const std::string& pq_links_script() {
    static const std::string script = guarded(std::string(kFindAnchors) + R"JS(
    var clean = function (s) { return String(s === null || s === undefined ? '' : s).replace(/\s+/g, ' ').trim(); };
    return findAnchors().map(function (a) {
      var row = a.closest ? a.closest('tr') : null;
      var candidates = [a.textContent, a.getAttribute('title'), a.getAttribute('aria-label'), row ? row.textContent : ''];
      var name = '';
      for (var i = 0; i < candidates.length && !name; i++) name = clean(candidates[i]);
      return { name: name, href: a.getAttribute('href') || '', absHref: resolved(a) };
    });)JS",
                                              "[]");
    return script;
}

// Either address is enough to match, and an empty one is skipped so that it cannot match an anchor
// without an address. Only the first match is clicked; false means that none was found or that the
// script failed.
std::string pq_link_click_script(std::string_view target_href, std::string_view target_abs) {
    return guarded("    var targetHref = " + js_string_literal(target_href) + ";\n    var targetAbs = " +
                       js_string_literal(target_abs) + ";\n" + kFindAnchors + R"JS(
    var anchors = findAnchors();
    for (var i = 0; i < anchors.length; i++) {
      var a = anchors[i];
      if ((targetHref && a.getAttribute('href') === targetHref) || (targetAbs && resolved(a) === targetAbs)) {
        bringIntoView(a);
        a.click();
        return true;
      }
    }
    return false;)JS",
                   "false");
}

// A JSON string also serves as a JavaScript literal: a"b becomes "a\"b", so an address cannot end
// the literal early. Characters beyond ASCII are escaped, and invalid UTF-8 is replaced instead of
// throwing.
std::string js_string_literal(std::string_view text) {
    return Json(std::string(text)).dump(-1, ' ', true, Json::error_handler_t::replace);
}

}  // namespace sorvane::browser::pq
