/*
 * Turns the caches of an export job into one HTML page with embedded styles.
 * write_html_tour_export picks the language table, counts the waypoints, prepares the title and
 * subtitle, and then streams the page in two passes over the same list: overview rows first, cards
 * second. The helpers append to the caller's string and leave elements open for the next step, so
 * their order is fixed. A row and its card are tied by the escaped GC code, which is the link
 * target in one and the id in the other. Record text is escaped on its way into the markup.
 */
#include "exports/html_tour_writer.h"

#include "db/collection_paths.h"
#include "exports/export_text.h"
#include "exports/replacing_file.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <iterator>

namespace sorvane::exports {

namespace {

// Both language tables fill this struct by position, and nearly every field is a plain const
// char*, so two swapped texts still compile. A new field must go to the same place in both tables.
// Only title and sub are escaped after formatting; the other texts go into the page as they stand
// and must already be valid HTML.
struct TourTexts {
    const char* lang;
    const char* title;       // "{}": the title argument
    // The numbers are filled in by position, so a translation that needs them the other way round
    // has to use {1} and {0}.
    const char* sub;         // caches, waypoints
    const char* print;
    // Same order as the eight cells that write_overview_row emits; a column added here needs its
    // cell there.
    const char* columns[8];
    const char* archived;
    const char* found;
    const char* active;
    const char* disabled;
    const char* size;
    const char* found_date;
    const char* coordinates;
    const char* corrected;
    const char* personal_note;
    const char* user_data;
    const char* hint;
    const char* type;
    const char* comment;
};

constexpr TourTexts kEnglish{"en", "Tour List — {}", "{} Caches · {} Child Waypoints · Created with Sorvane",
                             "Print / PDF",
                             {"GC Code", "Name", "Type", "D/T", "Size", "Coordinates (DDM)", "Fav", "Status"},
                             "Archived", "Found", "Active", "Disabled", "Size", "Found Date", "Coordinates",
                             "Corrected", "Personal Note", "User Data", "Hint", "Type", "Comment"};
// Also the fallback for any lang value other than "en".
constexpr TourTexts kGerman{"de", "Tourliste — {}", "{} Caches · {} Unterwegpunkte · Erstellt mit Sorvane",
                            "Drucken / PDF",
                            {"GC-Code", "Name", "Typ", "D/T", "Größe", "Koordinaten (DDM)", "Fav", "Status"},
                            "Archiviert", "Gefunden", "Aktiv", "Deaktiviert", "Größe", "Funddatum", "Koordinaten",
                            "Korrigiert", "Persönliche Notiz", "Benutzerdaten", "Hinweis", "Typ", "Notiz"};

// One entry per rule and per output line. Neighbouring literals without a comma join into one
// rule, as in the body rule, so the comma marks where a rule ends. The rules are passed to fmt as
// arguments, not as format strings, which is why their braces are single.
constexpr const char* kStyleRules[] = {
    "* { box-sizing: border-box; }",
    "body { margin: 0; padding: 24px; font-family: -apple-system, BlinkMacSystemFont, \"Segoe UI\", Roboto, "
    "sans-serif; color: #1e293b; background: #f8fafc; font-size: 13px; line-height: 1.45; }",
    ".wrap { max-width: 1120px; margin: 0 auto; }",
    "header { display: flex; justify-content: space-between; align-items: flex-start; gap: 16px; margin-bottom: "
    "18px; padding-bottom: 12px; border-bottom: 2px solid #cbd5e1; }",
    "h1 { margin: 0 0 4px 0; font-size: 22px; color: #0f172a; }",
    ".sub { color: #475569; font-size: 13px; }",
    ".print-btn { padding: 8px 14px; border: 1px solid #0f766e; background: #0d9488; color: #fff; border-radius: "
    "6px; font-size: 13px; font-weight: 600; cursor: pointer; }",
    ".print-btn:hover { background: #0f766e; }",
    "table.overview { width: 100%; border-collapse: collapse; background: #fff; border: 1px solid #cbd5e1; "
    "border-radius: 6px; overflow: hidden; margin-bottom: 24px; font-size: 12px; }",
    "table.overview th { text-align: left; background: #e2e8f0; padding: 7px 8px; font-weight: 600; color: "
    "#334155; border-bottom: 1px solid #cbd5e1; }",
    "table.overview td { padding: 6px 8px; border-bottom: 1px solid #e2e8f0; vertical-align: top; }",
    ".mono { font-family: ui-monospace, SFMono-Regular, Consolas, monospace; font-size: 11.5px; }",
    ".badge { display: inline-block; padding: 1px 7px; border-radius: 999px; font-size: 11px; font-weight: 600; "
    "color: #fff; }",
    ".card { background: #fff; border: 1px solid #cbd5e1; border-radius: 8px; padding: 14px 16px; margin-bottom: "
    "14px; break-inside: avoid; page-break-inside: avoid; }",
    ".card-head { display: flex; flex-wrap: wrap; align-items: baseline; justify-content: space-between; gap: 8px; "
    "margin-bottom: 8px; border-bottom: 1px solid #e2e8f0; padding-bottom: 6px; }",
    ".card-title { font-size: 15px; font-weight: 700; color: #0f172a; }",
    ".card-title a { color: #0f766e; text-decoration: none; }",
    ".card-title a:hover { text-decoration: underline; }",
    ".meta-row { display: flex; flex-wrap: wrap; gap: 14px; font-size: 12px; color: #334155; margin-bottom: 8px; }",
    ".coords-bar { background: #f1f5f9; padding: 6px 10px; border-radius: 5px; margin-bottom: 8px; }",
    ".hint-box { background: #fefce8; border-left: 3px solid #eab308; padding: 6px 10px; margin-bottom: 8px; "
    "font-size: 12px; }",
    ".ud-box { background: #f0fdf4; border-left: 3px solid #10b981; padding: 6px 10px; margin-bottom: 8px; "
    "font-size: 12px; }",
    ".desc-text { color: #475569; font-size: 12px; margin-bottom: 8px; }",
    "table.wps { width: 100%; border-collapse: collapse; font-size: 11.5px; margin-top: 6px; }",
    "table.wps th, table.wps td { text-align: left; padding: 4px 6px; border: 1px solid #e2e8f0; }",
    "table.wps th { background: #f8fafc; color: #475569; }",
};

std::string esc(std::string_view s) { return xml_escape(s); }

// Absent, empty and white-space-only values all count as not filled, so the card leaves out the
// whole box instead of showing a bare label.
bool filled(const std::optional<std::string>& v) { return v && !trim_white_space(*v).empty(); }

// Archived wins over everything, and found is looked at only for an available cache: one that is
// found but not available reads as disabled.
const char* status_word(const caches::CacheRecord& r, const TourTexts& t) {
    if (r.archived) return t.archived;
    if (r.available) return r.found ? t.found : t.active;
    return t.disabled;
}

// Works in place from left to right. from must not be empty, because find would then match at
// every position and the loop would not end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Continues behind the inserted text, so a replacement that contains the search text is
        // not matched again: after "&amp;" becomes "&", the search goes on after that "&".
        pos += to.size();
    }
}

// Writes everything up to the open tbody of the overview table; the caller adds the rows and
// closes the table. title and sub must arrive escaped, since title is used in both the title
// element and the h1 without further treatment.
void write_head(std::string& out, const TourTexts& t, const std::string& title, const std::string& sub) {
    fmt::format_to(std::back_inserter(out),
                   "<!doctype html>\n<html lang=\"{}\">\n<head>\n<meta charset=\"utf-8\" />\n"
                   "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n<title>{}</title>\n"
                   "<style>\n",
                   t.lang, title);
    for (const char* rule : kStyleRules) fmt::format_to(std::back_inserter(out), "  {}\n", rule);
    // Appended directly because fmt would read the CSS braces in a format string as replacement
    // fields.
    out += "  @media print {\n    body { background: #fff; padding: 8mm; font-size: 11px; }\n"
           "    .print-btn { display: none; }\n  }\n";
    fmt::format_to(std::back_inserter(out),
                   "</style>\n</head>\n<body>\n<div class=\"wrap\">\n  <header>\n    <div>\n      <h1>{}</h1>\n"
                   "      <div class=\"sub\">{}</div>\n    </div>\n"
                   "    <button class=\"print-btn\" onclick=\"window.print()\">{}</button>\n  </header>\n"
                   "  <table class=\"overview\">\n    <thead><tr>",
                   title, sub, t.print);
    for (const char* column : t.columns) fmt::format_to(std::back_inserter(out), "<th>{}</th>", column);
    out += "</tr></thead>\n    <tbody>\n";
}

// Writes one table row whose cells follow TourTexts::columns. The code is escaped once and used
// twice, as "#code" link and as its text, and it must equal the id that write_card gives the
// article or the jump goes nowhere.
void write_overview_row(std::string& out, const caches::CacheRecord& r, const TourTexts& t) {
    const std::string code = esc(r.gc_code);
    fmt::format_to(std::back_inserter(out),
                   "      <tr><td class=\"mono\"><a href=\"#{0}\">{0}</a></td><td>{1}</td><td><span class=\"badge\" "
                   "style=\"background:{2}\">{3}</span></td><td class=\"mono\">{4}/{5}</td><td>{6}</td><td "
                   "class=\"mono\">{7}</td><td class=\"mono\">{8}</td><td>{9}</td></tr>\n",
                   code, esc(r.name), cache_type_marker_color(r.cache_type), esc(r.cache_type),
                   format_rating(r.difficulty), format_rating(r.terrain), esc(r.container),
                   esc(format_ddm(r.lat, r.lon)),
                   r.favorite_points ? format_decimal_int(*r.favorite_points) : "\xE2\x80\x93", status_word(r, t));
}

// Writes the card of one cache, from the heading down to its waypoint table. Optional parts are
// left out completely when their value is missing, so the card's length varies with the record.
void write_card(std::string& out, const ExportCache& c, const TourTexts& t) {
    const caches::CacheRecord& r = c.record;
    fmt::format_to(std::back_inserter(out),
                   "  <article class=\"card\" id=\"{0}\">\n"
                   "    <div class=\"card-head\"><div class=\"card-title\"><a href=\"{1}\" target=\"_blank\" "
                   "rel=\"noopener\">{0}</a> — {2}</div><span class=\"badge\" style=\"background:{3}\">{4}</span></div>\n",
                   esc(r.gc_code), esc(listing_url(r)), esc(r.name), cache_type_marker_color(r.cache_type),
                   esc(r.cache_type));
    fmt::format_to(std::back_inserter(out),
                   "    <div class=\"meta-row\"><span><b>D/T:</b> {} / {}</span><span><b>{}:</b> {}</span>"
                   "<span><b>Status:</b> {}</span>",
                   format_rating(r.difficulty), format_rating(r.terrain), t.size, esc(r.container), status_word(r, t));
    if (r.favorite_points) fmt::format_to(std::back_inserter(out), "<span><b>Fav:</b> {}</span>", *r.favorite_points);
    if (r.owner && !r.owner->empty()) fmt::format_to(std::back_inserter(out), "<span><b>Owner:</b> {}</span>", esc(*r.owner));
    if (r.found_date && !r.found_date->empty())
        fmt::format_to(std::back_inserter(out), "<span><b>{}:</b> {}</span>", t.found_date, esc(*r.found_date));
    out += "</div>\n";
    // Shows the position twice, first as the format_ddm text and then as decimal degrees with six
    // places, for example (52.500000, 13.400000).
    fmt::format_to(std::back_inserter(out), "    <div class=\"coords-bar mono\"><b>{}:</b> {} &nbsp;({:.6f}, {:.6f})",
                   t.coordinates, esc(format_ddm(r.lat, r.lon)), r.lat, r.lon);
    if (r.has_corrected_coords) {
        fmt::format_to(std::back_inserter(out), " &nbsp;<strong>[{}]</strong>", t.corrected);
        // The original position needs both halves; with only one of them stored, the card shows
        // the corrected mark alone.
        if (r.orig_lat && r.orig_lon)
            fmt::format_to(std::back_inserter(out), " — Original: {}", esc(format_ddm(*r.orig_lat, *r.orig_lon)));
    }
    out += "</div>\n";
    if (filled(r.personal_note)) {
        std::string note = esc(trim_white_space(*r.personal_note));
        // Must come after the escaping. In the other order the inserted <br/> would be escaped too
        // and appear as text.
        replace_all(note, "\n", "<br/>");
        fmt::format_to(std::back_inserter(out), "    <div class=\"ud-box\"><b>{}:</b> {}</div>\n", t.personal_note, note);
    }
    const std::optional<std::string>* user_data[] = {&r.user_data_1, &r.user_data_2, &r.user_data_3, &r.user_data_4};
    std::string entries;
    // The label keeps the number of the field, not of the entry. With only fields 1 and 3 filled,
    // the box reads "User Data 1: … | User Data 3: …", and the separator is added only once an
    // entry stands before it.
    for (int i = 0; i < 4; ++i) {
        if (!filled(*user_data[i])) continue;
        if (!entries.empty()) entries += " &nbsp;|&nbsp; ";
        entries += fmt::format("<b>{} {}:</b> {}", t.user_data, i + 1, esc(trim_white_space(**user_data[i])));
    }
    // The entries were collected first so that four blank fields produce no empty box.
    if (!entries.empty()) fmt::format_to(std::back_inserter(out), "    <div class=\"ud-box\">{}</div>\n", entries);
    if (filled(r.encoded_hints))
        fmt::format_to(std::back_inserter(out), "    <div class=\"hint-box\"><b>{}:</b> {}</div>\n", t.hint,
                       esc(trim_white_space(*r.encoded_hints)));
    if (r.short_description && !r.short_description->empty()) {
        const std::string text = description_plain_text(*r.short_description);
        // Tested again after the conversion, because a description made of markup alone can leave
        // no text. The result is plain text with decoded entities, so it has to be escaped before
        // it goes back into HTML.
        if (!text.empty()) fmt::format_to(std::back_inserter(out), "    <div class=\"desc-text\">{}</div>\n", esc(text));
    }
    // Without waypoints the table is left out, header included. A waypoint without a comment still
    // gets its last cell, empty, so the row keeps five columns.
    if (!c.waypoints.empty()) {
        fmt::format_to(std::back_inserter(out),
                       "    <table class=\"wps\"><thead><tr><th>Code</th><th>Name</th><th>{}</th><th>{}</th><th>{}</th>"
                       "</tr></thead><tbody>\n",
                       t.type, t.coordinates, t.comment);
        for (const auto& w : c.waypoints)
            fmt::format_to(std::back_inserter(out),
                           "      <tr><td class=\"mono\">{}</td><td>{}</td><td>{}</td><td class=\"mono\">{}</td>"
                           "<td>{}</td></tr>\n",
                           esc(w.code), esc(w.name), esc(w.waypoint_type), esc(format_ddm(w.lat, w.lon)),
                           esc(w.comment.value_or("")));
        out += "    </tbody></table>\n";
    }
    out += "  </article>\n";
}

}  // namespace

// Copies the characters outside of tags, then decodes entities, then cleans and folds the result.
// It returns text, not HTML: a decoded "<" is a real character, so callers that write markup must
// escape it.
std::string description_plain_text(std::string_view html) {
    std::string text;
    text.reserve(html.size());
    bool in_tag = false;
    for (char c : html) {
        if (c == '<') {
            // The space stands in for the tag and keeps neighbouring words apart:
            // "<p>One</p><p>Two</p>" becomes " One  Two ", not "OneTwo". Surplus spaces are left
            // to the folding at the end.
            text += ' ';
            in_tag = true;
        } else if (c == '>') {
            in_tag = false;
        } else if (!in_tag) {
            text += c;
        }
    }
    // Decoding starts only after the tags are gone. Done earlier, "&lt;b&gt;" would turn into a
    // tag and be dropped instead of showing up as "<b>". The non-breaking space becomes an
    // ordinary one so that it takes part in the folding.
    replace_all(text, "&nbsp;", " ");
    replace_all(text, "&amp;", "&");
    replace_all(text, "&lt;", "<");
    replace_all(text, "&gt;", ">");
    replace_all(text, "&quot;", "\"");
    replace_all(text, "&#39;", "'");
    replace_all(text, "&apos;", "'");
    return fold_white_space(clean_utf8(text));
}

ExportCounts write_html_tour_export(const ExportJob& job) {
    const std::string& lang = job.call.str("lang");
    const TourTexts& t = lang.size() == 2 && equals_ignoring_ascii_case(lang, "en") ? kEnglish : kGerman;
    uint64_t waypoints = 0;
    // Counted ahead of the writing because the subtitle stands at the top of the page. The same
    // total is returned as the first export count.
    for (const auto& c : job.caches) waypoints += c.waypoints.size();
    // The pattern is chosen at run time, hence fmt::runtime, which moves the placeholder check
    // from compile time to this call. Braces in the user's title do no harm, as it is an argument.
    // Escaping comes last and covers the whole line: the title "A & B" ends up as "Tour List — A
    // &amp; B".
    const std::string title = esc(fmt::format(fmt::runtime(t.title), job.call.str("title")));
    const std::string sub = esc(fmt::format(fmt::runtime(t.sub), job.caches.size(), waypoints));
    write_streamed(job.path,
                   [&](const std::string& cause) {
                       return fmt::format("HTML-Tourliste '{}' konnte nicht geschrieben werden: {}",
                                          db::path_text(job.path), cause);
                   },
                   [&](TextOutput& out) {
                       write_head(out.text(), t, title, sub);
                       // The rows need a full pass of their own, since the table has to be closed
                       // before the first card begins.
                       for (const auto& c : job.caches) {
                           write_overview_row(out.text(), c.record, t);
                           out.spill();
                       }
                       out.text() += "    </tbody>\n  </table>\n";
                       for (const auto& c : job.caches) {
                           write_card(out.text(), c, t);
                           out.spill();
                       }
                       // Closes the wrap div, body and html that write_head opened.
                       out.text() += "</div>\n</body>\n</html>\n";
                   });
    return ExportCounts{waypoints, 0};
}

}  // namespace sorvane::exports
