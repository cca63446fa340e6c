/*
 * Builds the JavaScript that walks through the Project-GC pages, one self-running function for
 * each step of the import. A script is put together from a common frame, constants written as
 * literals, the shared helpers and one body. Scripts on the same page share two counters on
 * window: a newer run id makes the timers of earlier scripts stop, and a sequence number makes
 * each message differ from the last. The messages tell the import what happened, and the import
 * chooses the next script.
 */
#include "browser/pgc/pgc_scripts.h"

#include "browser/site_origins.h"
#include "util/json.h"

namespace sorvane::browser {

namespace {

// The block every Project-GC script shares. It expects RUN_ID (this script's
// run id) and fail (reports an exception) from the frame, GC_DOMAIN from the
// constants. Each timer callback goes through `later`, which stops once the
// page's run counter moved on and reports an exception instead of losing it.
constexpr const char* kPgcPageHelpers = R"JS(
    var alive = function () { return window.__srvnPgcRunId === RUN_ID; };
    var later = function (ms, fn) {
      return setTimeout(function () {
        if (!alive()) return;
        try { fn(); } catch (e) { fail(e); }
      }, ms);
    };
    var sendPgc = function (kind, detail) {
      window.__srvnPgcSeq = (window.__srvnPgcSeq || 0) + 1;
      var token = '__SRVN_PGC__:' + kind;
      if (detail !== undefined && detail !== null) token += '|' + detail;
      token += '|' + window.__srvnPgcSeq;
      try { window.webkit.messageHandlers.srvnPage.postMessage(token); } catch (e) {}
    };
    var byId = function (id) { return document.getElementById(id); };
    var isVisible = function (el) {
      if (!el) return false;
      var style = window.getComputedStyle(el);
      if (style && (style.display === 'none' || style.visibility === 'hidden')) return false;
      return !!el.offsetParent || el.getClientRects().length > 0;
    };
    var hasLoggedInIndicator = function () {
      if (byId('vgps-menu-new-list')) return true;
      return !!document.querySelector(
        'a[href*="/User/Logout" i], a[href*="/User/Settings" i], a[href*="logout" i], a[href*="signout" i]');
    };
    var isClearlyLoggedOut = function () {
      if (hasLoggedInIndicator()) return false;
      var links = document.querySelectorAll('a[href]');
      for (var i = 0; i < links.length; i++) {
        var a = links[i];
        if (!isVisible(a)) continue;
        if (a.matches('a[href*="/User/Login" i], a[href*="/User/Authenticate" i], a[href*="/Home/Login" i]')) return true;
        if (String(a.href || '').toLowerCase().indexOf(GC_DOMAIN + '/oauth') >= 0) return true;
      }
      return false;
    };
    // The page's own jQuery lives in the page's script world; from this world
    // it is seen only where a site shares it on the window object.
    var whenPageFullyLoaded = function (runId, settleMs, waitForJquery, callback) {
      var firstCheck = null, settledSince = null;
      var check = function () {
        var now = Date.now();
        if (firstCheck === null) firstCheck = now;
        var complete = document.readyState === 'complete' && !!document.body;
        var jq = window.jQuery;
        var busy = waitForJquery && !!jq && typeof jq.active === 'number' && jq.active > 0 && now - firstCheck < 8000;
        if (complete && !busy) {
          if (settledSince === null) settledSince = now;
          if (now - settledSince >= settleMs) { callback(); return; }
        } else {
          settledSince = null;
        }
        later(150, check);
      };
      if (window.__srvnPgcRunId === runId) check();
    };
    var setFieldValue = function (el, value) {
      var proto = el.tagName === 'TEXTAREA' ? window.HTMLTextAreaElement.prototype : window.HTMLInputElement.prototype;
      var desc = proto ? Object.getOwnPropertyDescriptor(proto, 'value') : null;
      if (desc && desc.set) desc.set.call(el, value); else el.value = value;
      el.dispatchEvent(new Event('input', { bubbles: true }));
      el.dispatchEvent(new Event('change', { bubbles: true }));
    };
    // How long after its last click an opener clicks again while its form is
    // not shown. A form already on the page, only hidden, is most likely still
    // opening: a second click so soon would have a slow site open it once more
    // after the submit, and that open form would hold up the next step.
    var reclickAfter = function (field) { return field ? 3000 : 900; };
    var waitFor = function (runId, check, timeoutMs, onFound, onTimeout) {
      var start = Date.now();
      var step = function () {
        var found = check();
        if (found) { onFound(found); return; }
        if (Date.now() - start >= timeoutMs) { onTimeout(); return; }
        later(150, step);
      };
      if (window.__srvnPgcRunId === runId) step();
    };
)JS";

// Lets the page settle for 500 ms, then looks up to 5 s for a link to the list page; finding none
// is reported as not signed in. The message goes out 150 ms before the navigation, because leaving
// the page ends the script. click() is the fallback for a link whose resolved address isn't the
// list page.
constexpr const char* kHomeBody = R"JS(
    whenPageFullyLoaded(RUN_ID, 500, true, function () {
      if (isClearlyLoggedOut()) { sendPgc('not_logged_in'); return; }
      waitFor(RUN_ID, function () {
        if (isClearlyLoggedOut()) return null;
        return document.querySelector('a[href="/User/VirtualGPS"], a[href*="/User/VirtualGPS"]');
      }, 5000, function (link) {
        sendPgc('clicked_vgps');
        later(150, function () {
          var target = String(link.href || '');
          if (target.toLowerCase().indexOf('/user/virtualgps') >= 0) window.location.assign(target);
          else link.click();
        });
      }, function () { sendPgc('not_logged_in'); });
    });
)JS";

// Waits up to 12 s for the new-list link, clicks it, then waits up to 15 s for visible fields.
// Meanwhile it clicks again after 900 ms when the codes field doesn't exist, or after 3 s when it
// is only hidden. The submit is reported 150 ms before its click, so the message gets out before
// the page can be replaced. A missing link is an error only when the page shows a sign of being
// signed in.
constexpr const char* kCreateListBody = R"JS(
    whenPageFullyLoaded(RUN_ID, 600, true, function () {
      if (isClearlyLoggedOut()) { sendPgc('not_logged_in'); return; }
      waitFor(RUN_ID, function () { return byId('vgps-menu-new-list'); }, 12000, function (found) {
        sendPgc('creating_list');
        var lastClick = 0;
        var open = function () {
          try { (byId('vgps-menu-new-list') || found).click(); } catch (e) {}
          lastClick = Date.now();
        };
        later(180, function () {
          open();
          waitFor(RUN_ID, function () {
            var name = byId('vgps-create-name'), codes = byId('vgps-create-gccodes'), submit = byId('vgps-create-submit');
            if (name && codes && submit && isVisible(name) && isVisible(codes)) return { name: name, codes: codes, submit: submit };
            if (Date.now() - lastClick >= reclickAfter(codes)) open();
            return null;
          }, 15000, function (form) {
            setFieldValue(form.name, LIST_NAME);
            setFieldValue(form.codes, CODES_CSV);
            later(200, function () {
              sendPgc('submitted_create');
              later(150, function () { form.submit.click(); });
            });
          }, function () { sendPgc('error', NO_CREATE_FORM); });
        });
      }, function () {
        if (isClearlyLoggedOut() || !hasLoggedInIndicator()) sendPgc('not_logged_in');
        else sendPgc('error', NO_NEW_LIST_LINK);
      });
    });
)JS";

// An open create or add form is left from an earlier submit, so the plus icon isn't clicked until
// that form is gone, within 15 s. A signed-out page is reported as an error, not as not_logged_in:
// the latter would send the job back to the home step, and a second list would be started from the
// first piece.
constexpr const char* kChunkBody = R"JS(
    whenPageFullyLoaded(RUN_ID, 600, true, function () {
      var formOpen = function () { return isVisible(byId('vgps-create-gccodes')) || isVisible(byId('vgps-add-gccodes')); };
      var firstIcon = function () {
        return document.querySelector('span.vgps-footer-add i.bi.bi-plus-lg') || document.querySelector('i.bi.bi-plus-lg');
      };
      // A session that ended meanwhile (the submit led to the start page) is
      // told at once, not as a missing icon 15 s later.
      waitFor(RUN_ID, function () {
        if (isClearlyLoggedOut()) return { signedOut: true };
        if (formOpen()) return null;
        var icon = firstIcon();
        return isVisible(icon) ? { icon: icon } : null;
      }, 15000, function (seen) {
        if (seen.signedOut) { sendPgc('error', SIGNED_OUT); return; }
        var found = seen.icon;
        var lastClick = 0;
        var open = function () {
          try { (firstIcon() || found).click(); } catch (e) {}
          lastClick = Date.now();
        };
        open();
        waitFor(RUN_ID, function () {
          var codes = byId('vgps-add-gccodes'), submit = byId('vgps-add-submit');
          if (codes && submit && isVisible(codes)) return { codes: codes, submit: submit };
          if (Date.now() - lastClick >= reclickAfter(codes)) open();
          return null;
        }, 15000, function (form) {
          setFieldValue(form.codes, CODES_CSV);
          later(200, function () {
            sendPgc('submitted_add', String(CHUNK_IDX));
            later(150, function () { form.submit.click(); });
          });
        }, function () { sendPgc('error', NO_ADD_FORM); });
      }, function () { sendPgc('error', NO_ADD_ICON); });
    });
)JS";

// Settles for 2 s, longer than the other scripts, and holds back while a create or add form is
// visible. The menu entry only has to exist, since click() also works on a hidden element. The
// message without a detail ends the job as done, "not_found" as an error.
constexpr const char* kBuildGpxBody = R"JS(
    whenPageFullyLoaded(RUN_ID, 2000, true, function () {
      waitFor(RUN_ID, function () {
        if (isVisible(byId('vgps-create-gccodes')) || isVisible(byId('vgps-add-gccodes'))) return null;
        return byId('vgps-menu-build-gpx');
      }, 10000, function (found) {
        sendPgc('opened_build_gpx');
        later(150, function () {
          try { (byId('vgps-menu-build-gpx') || found).click(); } catch (e) {}
        });
      }, function () { sendPgc('opened_build_gpx', 'not_found'); });
    });
)JS";

// How a script reports its own exception: the build-GPX script as its own
// kind with the detail "err", every other one as an error with the text.
constexpr const char* kFailAsError =
    "try { sendPgc('error', String(e)); } catch (x) {}";
// The handler answers a detail other than "not_found" with kPgcBuildGpxFailed, so the user sees
// that text and not the raw exception.
constexpr const char* kFailAsBuildGpx = "try { sendPgc('opened_build_gpx', 'err'); } catch (x) {}";

// Text that can't be encoded becomes an empty literal, which keeps the script valid JavaScript.
std::string text_literal(const std::string& text) { return js_string_literal(text, "\"\""); }

// The frame: at once, top document only, a run id of its own, constants,
// the shared helpers, the body; an exception is reported, never thrown on.
std::string pgc_script(const SiteOrigins& sites, const std::string& constants, const char* body,
                       const char* fail_body) {
    // Raising the counter retires earlier scripts on the page: if it stands at 3, this run takes
    // 4, and the timers of run 3 stop at their next alive() check. A fresh document begins with
    // run 1.
    std::string s = "(function () {\n  try {\n    if (window.top !== window) return;\n"
                    "    var RUN_ID = (window.__srvnPgcRunId || 0) + 1;\n"
                    "    window.__srvnPgcRunId = RUN_ID;\n";
    // fail calls sendPgc, which the helpers define further down. That works because the name is
    // looked up when fail runs, not here.
    s += "    var fail = function (e) { ";
    s += fail_body;
    s += " };\n";
    s += "    var GC_DOMAIN = " + text_literal(geocaching_domain(sites)) + ";\n";
    // The bodies use these as plain variables, so a constant's name must match its use in the
    // body; a mismatch shows only when the script runs.
    s += constants;
    s += kPgcPageHelpers;
    // The inner try reports through fail. The outer one silences errors in the set-up, where
    // sendPgc may not exist yet.
    s += "    try {";
    s += body;
    s += "    } catch (e) { fail(e); }\n  } catch (outer) {}\n})();\n";
    return s;
}

// The literal is inserted as it stands, so it must already be valid JavaScript, such as a number
// or the result of js_string_literal.
std::string constant(const char* name, const std::string& literal) {
    return std::string("    var ") + name + " = " + literal + ";\n";
}

}  // namespace

std::string js_string_literal(const std::string& text, const std::string& fallback) {
    try {
        // dump() adds the quotes and escapes what would end the literal early: the name a"b
        // becomes "a\"b".
        return Json(text).dump();  // strict: invalid UTF-8 throws
    } catch (const std::exception&) {
        // Inserted without further quoting, so callers pass a complete literal, quotes included.
        return fallback;
    }
}

std::string pgc_home_script(const SiteOrigins& sites) { return pgc_script(sites, "", kHomeBody, kFailAsError); }

std::string pgc_create_list_script(const SiteOrigins& sites, const std::string& list_name,
                                   const std::string& codes_text) {
    // A list name that can't be encoded falls back to "SRVN", the same name an empty input gets.
    const std::string constants =
        constant("LIST_NAME", js_string_literal(list_name, "\"SRVN\"")) +
        constant("CODES_CSV", text_literal(codes_text)) +
        constant("NO_CREATE_FORM",
                 text_literal("Formular für neue Virtual-GPS-Liste (#vgps-create-name / #vgps-create-gccodes) "
                              "nicht gefunden.")) +
        constant("NO_NEW_LIST_LINK", text_literal("Link für neue Liste (#vgps-menu-new-list) nicht gefunden. Bitte "
                                                  "prüfen, ob du bei Project-GC eingeloggt bist."));
    return pgc_script(sites, constants, kCreateListBody, kFailAsError);
}

std::string pgc_chunk_script(const SiteOrigins& sites, uint64_t chunk_index, const std::string& codes_text) {
    // The index only travels back as the detail of submitted_add. The message handler goes by the
    // job's own batch_index instead.
    const std::string constants =
        constant("CHUNK_IDX", std::to_string(chunk_index)) + constant("CODES_CSV", text_literal(codes_text)) +
        constant("NO_ADD_FORM",
                 text_literal("Eingabefeld zum Hinzufügen (#vgps-add-gccodes / #vgps-add-submit) nicht gefunden.")) +
        constant("NO_ADD_ICON", text_literal("Schaltfläche zum Hinzufügen (i.bi.bi-plus-lg) nicht gefunden.")) +
        constant("SIGNED_OUT", text_literal(kPgcSignedOutMidway));
    return pgc_script(sites, constants, kChunkBody, kFailAsError);
}

std::string pgc_build_gpx_script(const SiteOrigins& sites) {
    return pgc_script(sites, "", kBuildGpxBody, kFailAsBuildGpx);
}

}  // namespace sorvane::browser
