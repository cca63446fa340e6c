#include "browser/page_scrapes.h"

#include "browser/browser_log.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>

namespace sorvane::browser {

namespace {

// One of the two page values a cache may take over: its setting, its column
// and statements, when the stored value gives way, and its texts and event.
struct PageValue {
    bool PersistedConfig::*setting;
    const char* select;
    const char* update;
    const char* failure;      // the error text, with the database's message
    const char* log_failed;   // with the page's code and the error
    const char* event;
    // Whether the stored value (column 1 of the select) gives way to the page's.
    std::function<bool(db::Statement&)> gives_way;
};

// Writes the page's value into the cache with that code (case ignored) when
// the setting allows and the stored value gives way; answers the stored code
// when it did. A missing cache, a failing query, a closed collection or a
// switched-off setting leave no trace; a failed update is logged as an error.
template <typename Value>
std::optional<std::string> take_over(App& app, const PageValue& v, const std::string& gc_code, const Value& value) {
    try {
        auto g = app.state().lock();
        if (!(g->config.*v.setting) || !g->connection) return std::nullopt;
        std::string stored;
        try {
            auto select = g->connection->prepare(v.select);
            select.bind(1, gc_code);
            if (!select.step() || !v.gives_way(select)) return std::nullopt;
            stored = select.get_text(0);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        try {
            g->connection->prepare(v.update).bind(1, value).bind(2, stored).run();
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
        "SELECT gc_code, favorite_points FROM caches WHERE UPPER(gc_code) = UPPER(?1) LIMIT 1",
        "UPDATE caches SET favorite_points = ?1 WHERE gc_code = ?2",
        "Favoritenpunkte konnten nicht aktualisiert werden: {}",
        "auto-update favorite_points failed for {}: {}",
        kFavoritesUpdatedEvent,
        [points](db::Statement& row) { return row.is_null(1) || row.get_int(1) != points; },
    };
    const auto stored = take_over(app, v, gc_code, points);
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
        "SELECT gc_code, personal_note FROM caches WHERE UPPER(gc_code) = UPPER(?1) LIMIT 1",
        "UPDATE caches SET personal_note = ?1 WHERE gc_code = ?2",
        "Notiz konnte nicht aktualisiert werden: {}",
        "auto-update personal_note failed for {}: {}",
        kNoteUpdatedEvent,
        // The user's own note always wins: the page only fills an empty one.
        [](db::Statement& row) { return row.is_null(1) || trim_white_space(row.get_text_view(1)).empty(); },
    };
    const auto stored = take_over(app, v, gc_code, note);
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
