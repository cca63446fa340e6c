/*
 * Holds the JavaScript that inspects and operates the log list in the browser tab. Apart from the
 * navigation script, each text is a function body that ends in a return, so it has to run inside a
 * function, and it hands back a plain object with what it found or did. The pieces that several
 * scripts need are macros, because adjacent string literals are joined at compile time. Changing
 * the page size takes two scripts in order: one opens the menu, the next picks from the entries
 * that are then on the page.
 */
#include "browser/labs/labs_scripts.h"

#include "util/json.h"

namespace sorvane::browser::labs {

namespace {

// The argument must be a string literal, either empty or a JavaScript condition ending in "|| ",
// since it is pasted before the next operand. The macro declares constants, so a script may
// contain it only once.
#define LABS_SIGNIN_CHECK(WITH_ACCOUNT_PATH)                                                              \
    "const __path = String(location.pathname || '').toLowerCase();\n"                                     \
    "const __host = String(location.hostname || '').toLowerCase();\n"                                     \
    "const isSignin = " WITH_ACCOUNT_PATH "__path.includes('/signin') || __host.includes('identity.') ||\n" \
    "  !!document.querySelector('form[action*=\"signin\" i], input[name=\"Password\"], input#Password');\n"

#define LABS_SPINNER "!!document.querySelector('.MuiCircularProgress-root, [role=\"progressbar\"], .loading-spinner, .spinner')"
#define LABS_SECTION_COUNT "document.querySelectorAll('section.epic').length"
// Reads a number out of an element's text, so "50 per page" gives 50. A missing element or a text
// without digits gives null, not 0.
#define LABS_SELECT_DIGITS                                                            \
    "const __digits = (el) => { const d = String((el && el.textContent) || '').replace(/\\D+/g, '');\n" \
    "  return d ? parseInt(d, 10) : null; };\n"

}  // namespace

// Looks in three places, from the most specific to the broadest: the gcUser entry of the page
// data, the rest of that data down to a limited depth, then the text of all script elements. Only
// values shaped like a GUID count. A parse error is swallowed so that the last search still runs.
// publicGuid stays null when nothing matched, and isSignin tells whether the page was a sign-in
// page.
const char* const kLabsPublicIdScript =
    "const __id = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;\n"
    "const __isId = (v) => typeof v === 'string' && __id.test(v.trim());\n"
    "let publicGuid = null;\n"
    "const __next = document.getElementById('__NEXT_DATA__');\n"
    "if (__next) {\n"
    "  try {\n"
    "    const data = JSON.parse(__next.textContent || '');\n"
    "    const user = data && data.props && data.props.pageProps && data.props.pageProps.gcUser;\n"
    "    if (user && __isId(user.publicGuid)) {\n"
    "      publicGuid = user.publicGuid.trim();\n"
    "    } else {\n"
    "      const search = (value, depth) => {\n"
    "        if (depth > 8 || value === null || typeof value !== 'object') return null;\n"
    "        for (const key of Object.keys(value)) {\n"
    "          const child = value[key];\n"
    "          if (key === 'publicGuid' && __isId(child)) return child.trim();\n"
    "          if (child !== null && typeof child === 'object') {\n"
    "            const found = search(child, depth + 1);\n"
    "            if (found) return found;\n"
    "          }\n"
    "        }\n"
    "        return null;\n"
    "      };\n"
    "      publicGuid = search(data, 0);\n"
    "    }\n"
    "  } catch (e) {}\n"
    "}\n"
    "if (!publicGuid) {\n"
    "  const pair = /\"publicGuid\"\\s*:\\s*\"([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\"/i;\n"
    "  for (const s of document.querySelectorAll('script')) {\n"
    "    const text = s.textContent || '';\n"
    "    if (!text.includes('publicGuid')) continue;\n"
    "    const m = text.match(pair);\n"
    "    if (m) { publicGuid = m[1]; break; }\n"
    "  }\n"
    "}\n" LABS_SIGNIN_CHECK("__path.includes('/account/signin') || ")
    "return { publicGuid, href: String(location.href), isSignin };\n";

// Only reports the state at this moment and does not wait. Sections, page-size control and spinner
// are reported separately, so the caller can tell an empty list from one that is still loading.
const char* const kLabsReadyScript =
    LABS_SIGNIN_CHECK("")
    "return { href: String(location.href), isSignin, sectionCount: " LABS_SECTION_COUNT ",\n"
    "  hasSelect: !!document.getElementById('logs-per-page-select'), hasSpinner: " LABS_SPINNER " };\n";

// The current value and the next button are read before the clicks, because the opened menu may
// change the page. A Material UI select opens on mousedown, which click() alone does not send, so
// the mouse events are dispatched explicitly. Without the control the script returns found: false
// and touches nothing.
const char* const kLabsPageSizeOpenScript =
    "const select = document.getElementById('logs-per-page-select');\n"
    "if (!select) return { found: false, sectionCount: 0, currentValue: null, hasNextButton: false };\n"
    LABS_SELECT_DIGITS
    "const currentValue = __digits(select);\n"
    "const hasNextButton = Array.from(document.querySelectorAll('button.logs-arrow-button'))\n"
    "  .some((b) => !b.disabled && b.getAttribute('aria-disabled') !== 'true');\n"
    "try { select.scrollIntoView({ block: 'center', behavior: 'instant' }); select.focus(); } catch (e) {}\n"
    "const __opts = { bubbles: true, cancelable: true, view: window, button: 0 };\n"
    "select.dispatchEvent(new MouseEvent('mousedown', __opts));\n"
    "select.dispatchEvent(new MouseEvent('mouseup', __opts));\n"
    "select.click();\n"
    "return { found: true, sectionCount: " LABS_SECTION_COUNT ", currentValue, hasNextButton };\n";

// Needs the menu to be open already. The entry with the highest number wins: of 10, 25 and 50 it
// clicks 50. The number comes from data-value, or from the digits of the text when that is no
// number. Entries without either are skipped, so itemCount can be above 0 while clicked is false.
const char* const kLabsPageSizePickScript =
    "let items = Array.from(document.querySelectorAll('li.MuiButtonBase-root.MuiMenuItem-root'));\n"
    "if (!items.length) items = Array.from(document.querySelectorAll("
    "'li.MuiMenuItem-root, ul[role=\"listbox\"] li[role=\"option\"]'));\n"
    "let best = null, maxValue = null;\n"
    "for (const li of items) {\n"
    "  let value = parseInt(li.getAttribute('data-value'), 10);\n"
    "  if (!Number.isFinite(value)) {\n"
    "    const d = String(li.textContent || '').replace(/\\D+/g, '');\n"
    "    value = d ? parseInt(d, 10) : NaN;\n"
    "  }\n"
    "  if (!Number.isFinite(value)) continue;\n"
    "  if (maxValue === null || value > maxValue) { best = li; maxValue = value; }\n"
    "}\n"
    "if (best) best.click();\n"
    "return { clicked: !!best, maxValue, itemCount: items.length };\n";

// Reads the control's value again after a pick. currentValue is null when the control is gone or
// shows no digits, which differs from a value that has not changed.
const char* const kLabsPageSizeCheckScript =
    LABS_SELECT_DIGITS
    "return { sectionCount: " LABS_SECTION_COUNT ",\n"
    "  currentValue: __digits(document.getElementById('logs-per-page-select')), hasSpinner: " LABS_SPINNER " };\n";

// The keys lang, sections, adventureTitle, items, stageTitle and dateText are the ones
// parse_labs_page reads, so both sides must change together. The stage title is first sought
// beside the date and, if that is empty, in the entry's body. An entry is dropped only when
// adventure and stage title are both empty; a section without entries is still returned.
const char* const kLabsScrapeScript =
    "const clean = (t) => String(t || '').replace(/\\s+/g, ' ').trim();\n"
    "const textOf = (el) => clean(el && el.textContent);\n"
    "const sections = [];\n"
    "for (const section of document.querySelectorAll('section.epic')) {\n"
    "  const adventureTitle = textOf(section.querySelector('span.adventure-title-text'));\n"
    "  const items = [];\n"
    "  for (const li of section.querySelectorAll('ul li')) {\n"
    "    const dateEl = li.querySelector('small.log-date');\n"
    "    const dateText = textOf(dateEl);\n"
    "    const parent = dateEl && dateEl.parentElement;\n"
    "    let stageTitle = textOf(parent && parent.querySelector('div'));\n"
    "    if (!stageTitle) stageTitle = textOf(li.querySelector('.log-body > div:not(.key-photo-thumb) > div'));\n"
    "    if (adventureTitle || stageTitle) items.push({ stageTitle, dateText });\n"
    "  }\n"
    "  sections.push({ adventureTitle, items });\n"
    "}\n"
    "const lang = document.documentElement.getAttribute('lang') || navigator.language || '';\n"
    "return { lang, sections };\n";

// With several visible buttons the first one hinting forwards is taken, else the last one. A
// single button is taken as forwards unless its label, title or text hints backwards. The disabled
// test comes after the choice: with "Previous" and a disabled "Next" the result is "disabled" with
// count 2, and the script does not fall back to the other button. `reason` lets the caller tell a
// missing button from the end of the list.
const char* const kLabsNextPageScript =
    "let buttons = Array.from(document.querySelectorAll('button.button.button-secondary.logs-arrow-button'));\n"
    "if (!buttons.length) buttons = Array.from(document.querySelectorAll('button.logs-arrow-button'));\n"
    "const visible = buttons.filter((b) => {\n"
    "  const style = getComputedStyle(b);\n"
    "  return style.display !== 'none' && style.visibility !== 'hidden' && b.getClientRects().length > 0;\n"
    "});\n"
    "const hint = (b) => [b.getAttribute('aria-label') || '', b.getAttribute('title') || '', b.textContent || '']\n"
    "  .join(' ').toLowerCase();\n"
    "const backwards = (h) => ['prev', 'back', 'zurück', 'left'].some((w) => h.includes(w));\n"
    "const forwards = (h) => ['next', 'forward', 'weiter', 'right'].some((w) => h.includes(w));\n"
    "if (!visible.length) return { clicked: false, reason: 'not_found', count: 0 };\n"
    "let target;\n"
    "if (visible.length === 1) {\n"
    "  if (backwards(hint(visible[0]))) return { clicked: false, reason: 'only_prev', count: 1 };\n"
    "  target = visible[0];\n"
    "} else {\n"
    "  target = visible.find((b) => forwards(hint(b))) || visible[visible.length - 1];\n"
    "}\n"
    "if (target.disabled || target.getAttribute('aria-disabled') === 'true' || target.classList.contains('disabled'))\n"
    "  return { clicked: false, reason: 'disabled', count: visible.length };\n"
    "try { target.scrollIntoView({ block: 'center', behavior: 'instant' }); } catch (e) {}\n"
    "target.click();\n"
    "return { clicked: true, reason: 'ok', count: visible.length };\n";

// The JSON text of a string is also a JavaScript string literal, quotes included, so a quote or
// backslash in the URL cannot end it early.
std::string location_assign_script(const std::string& url) {
    return "window.location.assign(" + to_json_text(Json(url)) + ");";
}

}  // namespace sorvane::browser::labs
