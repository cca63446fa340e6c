#include "browser/page_scrapes.h"

#include "browser/browser_log.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <cmath>

namespace sorvane::browser {

namespace {

// Reads the stored row of a cache by its code, ignoring case. The callback
// gets the stored code and the statement positioned on the row.
struct StoredCache {
    std::string gc_code;
    std::optional<int64_t> points;
    std::optional<std::string> note;
};

std::optional<StoredCache> find_cache(db::Connection& db, const char* sql, const std::string& code, bool note) {
    auto stmt = db.prepare(sql);
    stmt.bind(1, code);
    if (!stmt.step()) return std::nullopt;
    StoredCache c{stmt.get_text(0), std::nullopt, std::nullopt};
    if (note) c.note = stmt.get_opt_text(1);
    else c.points = stmt.get_opt_int(1);
    return c;
}

Json optional_number(const std::optional<double>& value) {
    if (value && std::isfinite(*value)) return *value;
    return nullptr;
}

}  // namespace

void handle_page_scan(App& app, uint64_t tab_id, std::string_view payload) {
    const PageScrapeResult r = read_page_fields(split_page_payload(payload));
    BrowserState& state = app.browser();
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
    std::optional<std::string> updated;
    try {
        auto g = app.state().lock();
        if (!g->config.scrape_favorite_points || !g->connection) return;
        std::optional<StoredCache> stored;
        try {
            stored = find_cache(*g->connection,
                                "SELECT gc_code, favorite_points FROM caches WHERE UPPER(gc_code) = UPPER(?1) LIMIT 1",
                                gc_code, false);
        } catch (const std::exception&) {
            return;  // a failing query leaves no trace
        }
        if (!stored || stored->points == points) return;
        try {
            g->connection->prepare("UPDATE caches SET favorite_points = ?1 WHERE gc_code = ?2")
                .bind(1, points)
                .bind(2, stored->gc_code)
                .run();
        } catch (const std::exception& e) {
            throw std::runtime_error(fmt::format("Favoritenpunkte konnten nicht aktualisiert werden: {}", e.what()));
        }
        updated = stored->gc_code;
    } catch (const std::exception& e) {
        write_browser_log(app.browser(), fmt::format("auto-update favorite_points failed for {}: {}", gc_code, e.what()),
                          LogKind::Error);
        return;
    }
    write_browser_log(app.browser(), fmt::format("auto-updated favorite_points={} for existing cache {}", points, *updated));
    app.host().emit_to("main", kFavoritesUpdatedEvent, Json{{"gcCode", *updated}, {"favoritePoints", points}});
}

void update_note_from_page(App& app, const std::string& gc_code, const std::string& note_text) {
    const std::string note(trim_white_space(note_text));
    // A note at the scanner's limit was cut on the page: never store a torso.
    if (note.empty() || utf16_length(note) >= kPageNoteLimit) return;
    std::optional<std::string> updated;
    try {
        auto g = app.state().lock();
        if (!g->config.scrape_personal_note || !g->connection) return;
        std::optional<StoredCache> stored;
        try {
            stored = find_cache(*g->connection,
                                "SELECT gc_code, personal_note FROM caches WHERE UPPER(gc_code) = UPPER(?1) LIMIT 1",
                                gc_code, true);
        } catch (const std::exception&) {
            return;
        }
        // The user's own note always wins: the page only fills an empty one.
        if (!stored || (stored->note && !trim_white_space(*stored->note).empty())) return;
        try {
            g->connection->prepare("UPDATE caches SET personal_note = ?1 WHERE gc_code = ?2")
                .bind(1, note)
                .bind(2, stored->gc_code)
                .run();
        } catch (const std::exception& e) {
            throw std::runtime_error(fmt::format("Notiz konnte nicht aktualisiert werden: {}", e.what()));
        }
        updated = stored->gc_code;
    } catch (const std::exception& e) {
        write_browser_log(app.browser(), fmt::format("auto-update personal_note failed for {}: {}", gc_code, e.what()),
                          LogKind::Error);
        return;
    }
    write_browser_log(app.browser(), fmt::format("auto-updated personal_note for existing cache {}", *updated));
    app.host().emit_to("main", kNoteUpdatedEvent, Json{{"gcCode", *updated}, {"personalNote", note}});
}

void handle_profile(App& app, uint64_t tab_id, const RawProfile& raw) {
    const auto detected = detected_profile(raw);
    if (!detected) return;
    write_browser_log(app.browser(), fmt::format("tab={} detected GC user profile: username={} has_home={}", tab_id,
                                                 debug_optional(detected->username), detected->home.has_value()));
    Json payload{{"username", detected->username ? Json(*detected->username) : Json(nullptr)}};
    payload["homeLat"] = optional_number(detected->home ? std::optional(detected->home->first) : std::nullopt);
    payload["homeLon"] = optional_number(detected->home ? std::optional(detected->home->second) : std::nullopt);
    app.host().emit_to("main", kUserProfileEvent, payload);
}

}  // namespace sorvane::browser
