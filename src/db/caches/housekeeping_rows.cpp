/*
 * Streams selected cache rows to a visitor and updates single caches by row id. Both visits share
 * one row loop, and the marks object prepares only the statements its constructor arguments ask
 * for.
 */
#include "db/caches/housekeeping_rows.h"

#include <fmt/format.h>

namespace sorvane::caches {

namespace {

void visit_rows(db::Statement& st, const HousekeepingVisit& visit) {
    // One row object serves the whole loop, so a visitor must copy whatever it wants to keep.
    HousekeepingRow row;
    while (st.step()) {
        row.id = st.get_int(0);
        row.gc_code = st.get_text_view(1);
        row.archived = st.get_int(2) != 0;
        row.owner = st.get_opt_text(3);
        row.placed_by = st.get_opt_text(4);
        visit(row);
    }
}

const char* user_data_column(int field) {
    switch (field) {
        case 2: return "user_data_2";
        case 3: return "user_data_3";
        case 4: return "user_data_4";
        default: return "user_data_1";
    }
}

}  // namespace

void visit_found_caches(db::Connection& conn, const HousekeepingVisit& visit) {
    auto st = conn.prepare(
        "SELECT id, gc_code, archived, owner, placed_by FROM caches WHERE found != 0 ORDER BY gc_code ASC");
    visit_rows(st, visit);
}

void visit_caches_but_labs(db::Connection& conn, const HousekeepingVisit& visit) {
    // A cache whose type is NULL is not visited, since comparing NULL with != is never true in
    // SQL.
    auto st = conn.prepare("SELECT id, gc_code, archived, owner, placed_by FROM caches WHERE cache_type != ?1");
    st.bind(1, "Adventure Lab");
    visit_rows(st, visit);
}

MissingCacheMarks::MissingCacheMarks(db::Connection& conn, bool archive, std::optional<int> user_field) {
    if (archive) archive_ = conn.prepare("UPDATE caches SET archived = 1, available = 0 WHERE id = ?1");
    if (user_field)
        mark_ = conn.prepare(fmt::format("UPDATE caches SET {} = ?1 WHERE id = ?2", user_data_column(*user_field)));
}

// Requires construction with archive set to true; otherwise archive_ holds no statement to
// dereference.
void MissingCacheMarks::archive(int64_t id) {
    archive_->reset();
    archive_->bind(1, id).run();
}

// Likewise requires a user_field at construction.
void MissingCacheMarks::mark(int64_t id, std::string_view value) {
    mark_->reset();
    mark_->bind(1, value).bind(2, id).run();
}

}  // namespace sorvane::caches
