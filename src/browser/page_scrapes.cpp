#include "browser/page_scrapes.h"

#include "browser/browser_log.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "db/caches/code_lookup.h"
#include "db/caches/field_writes.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>

namespace sorvane::browser {

namespace {

// One of the two page values a cache may take over: its setting, when the
// stored value gives way, its write, and its texts and event.
struct PageValue {
    bool PersistedConfig::*setting;
    // Whether the value stored under the code gives way to the page's.
    std::function<bool(db::Connection&, const std::string& code)> gives_way;
    std::function<void(db::Connection&, const std::string& code)> write;
    const char* failure;      // the error text, with the database's message
    const char* log_failed;   // with the page's code and the error
    const char* event;
};

// Writes the page's value into the first cache with that code (case ignored)
// when the setting allows and the stored value gives way; answers the stored
// code when it did. A missing cache, a failing query, a closed collection or a
// switched-off setting leave no trace; a failed update is logged as an error.
std::optional<std::string> take_over(App& app, const PageValue& v, const std::string& gc_code) {
    try {
        auto g = app.state().lock();
        if (!(g->config.*v.setting) || !g->connection) return std::nullopt;
        std::string stored;
        try {
            auto found = caches::find_code_first_case_blind(*g->connection, gc_code);
            if (!found || !v.gives_way(*g->connection, *found)) return std::nullopt;
            stored = std::move(*found);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        try {
            v.write(*g->connection, stored);
        } catch (const std::exception& e) {
            throw std::runtime_error(fmt::format(fmt::runtime(v.failure), e.what()));
        }
        return stored;
    } catch (const std::exception& e) {
        write_browser_log(app.subsystem<BrowserState>(), fmt::format(fmt::runtime(v.log_failed), gc_code, e.what()), LogKind::Error);
        return std::nullopt;
    }
}

Json optional_number(const std::optional<double>& value) {
    if (value && std::isfinite(*value)) return *value;
    return nullptr;
}

}  // namespace

void handle_page_scan(App& app, uint64_t tab_id, std::string_view payload) {
    const PageScrapeResult r = read_page_fields(split_page_payload(payload));
    BrowserState& state = app.subsystem<BrowserState>();
    write_browser_log(state, fmt::format("tab={} scraped page info: {}", tab_id, debug_form(r)));
    {
        std::lock_guard lock(state.tabs().mutex);
        for (auto& tab : state.tabs().value.tabs) {
            if (tab.id != tab_id) continue;
            tab.gc_code = r.gc_code;
            tab.has_gpx_download = r.has_gpx_download;
            tab.quick_add_kind = r.quick_add_kind;
            tab.favorite_snapshot = r.favorite;
            tab.note_snapshot = r.personal_note;
        }
    }
    emit_tabs_changed(app);
    if (r.favorite && !r.favorite->gc_code.empty()) {
        app.executor().spawn_blocking([&app, f = *r.favorite] { update_favorites_from_page(app, f.gc_code, f.favorite_points); });
    }
    if (r.personal_note && !r.personal_note->gc_code.empty()) {
        app.executor().spawn_blocking([&app, n = *r.personal_note] { update_note_from_page(app, n.gc_code, n.note); });
    }
}

void update_favorites_from_page(App& app, const std::string& gc_code, int64_t points) {
    const PageValue v{
        &PersistedConfig::scrape_favorite_points,
        [points](db::Connection& conn, const std::string& code) { return caches::read_favorite_points(conn, code) != points; },
        [points](db::Connection& conn, const std::string& code) { caches::write_favorite_points(conn, code, points); },
        "Favoritenpunkte konnten nicht aktualisiert werden: {}",
        "auto-update favorite_points failed for {}: {}",
        kFavoritesUpdatedEvent,
    };
    const auto stored = take_over(app, v, gc_code);
    if (!stored) return;
    write_browser_log(app.subsystem<BrowserState>(), fmt::format("auto-updated favorite_points={} for existing cache {}", points, *stored));
    app.host().emit_to("main", v.event, Json{{"gcCode", *stored}, {"favoritePoints", points}});
}

void update_note_from_page(App& app, const std::string& gc_code, const std::string& note_text) {
    const std::string note(trim_white_space(note_text));
    // A note at the scanner's limit was cut on the page: never store a torso.
    if (note.empty() || utf16_length(note) >= kPageNoteLimit) return;
    const PageValue v{
        &PersistedConfig::scrape_personal_note,
        // The user's own note always wins: the page only fills an empty one.
        [](db::Connection& conn, const std::string& code) {
            return trim_white_space(caches::read_personal_note(conn, code)).empty();
        },
        [&note](db::Connection& conn, const std::string& code) { caches::write_personal_note(conn, code, note); },
        "Notiz konnte nicht aktualisiert werden: {}",
        "auto-update personal_note failed for {}: {}",
        kNoteUpdatedEvent,
    };
    const auto stored = take_over(app, v, gc_code);
    if (!stored) return;
    write_browser_log(app.subsystem<BrowserState>(), fmt::format("auto-updated personal_note for existing cache {}", *stored));
    app.host().emit_to("main", v.event, Json{{"gcCode", *stored}, {"personalNote", note}});
}

void handle_profile(App& app, uint64_t tab_id, const RawProfile& raw) {
    const auto detected = detected_profile(raw);
    if (!detected) return;
    write_browser_log(app.subsystem<BrowserState>(), fmt::format("tab={} detected GC user profile: username={} has_home={}", tab_id,
                                                 debug_optional(detected->username), detected->home.has_value()));
    Json payload{{"username", detected->username ? Json(*detected->username) : Json(nullptr)}};
    payload["homeLat"] = optional_number(detected->home ? std::optional(detected->home->first) : std::nullopt);
    payload["homeLon"] = optional_number(detected->home ? std::optional(detected->home->second) : std::nullopt);
    app.host().emit_to("main", kUserProfileEvent, payload);
}

}  // namespace sorvane::browser
