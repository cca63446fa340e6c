/*
 * Walks the caches table through one prepared SELECT, checking each row's column types before
 * reading it, because SQLite would otherwise silently convert a wrong type.
 */
#include "db/caches/elevation_points.h"

#include "db/caches/column_reading.h"

#include <fmt/format.h>

namespace sorvane::caches {

namespace {

bool is_number(const db::Statement& s, int col) {
    const int t = s.column_type(col);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

void check_row(const db::Statement& s) {
    // Throws, so the first bad column ends the check: a text latitude (type 3) gives "Ungültiger
    // Spaltentyp Text in Spalte 1 (lat)".
    auto bad = [&](int col) {
        static const char* kinds[] = {"", "Integer", "Real", "Text", "Blob", "Null"};
        const int t = s.column_type(col);
        throw ColumnError(fmt::format("Ungültiger Spaltentyp {} in Spalte {} ({})", kinds[t >= 1 && t <= 5 ? t : 0],
                                      col, s.column_name(col)));
    };
    if (s.column_type(0) != SQLITE_TEXT) bad(0);
    if (!is_number(s, 1)) bad(1);
    if (!is_number(s, 2)) bad(2);
    if (s.column_type(3) != SQLITE_NULL && !is_number(s, 3)) bad(3);
}

}  // namespace

ElevationPoints::ElevationPoints(db::Connection& conn)
    : select_(conn.prepare("SELECT gc_code, lat, lon, elevation FROM caches")) {}

std::optional<ElevationPoint> ElevationPoints::next() {
    if (!select_.step()) return std::nullopt;
    check_row(select_);
    // The code is a view into the statement's current row, so callers must copy it before the
    // following next().
    return ElevationPoint{select_.get_text_view(0), select_.get_double(1), select_.get_double(2),
                          select_.column_type(3) != SQLITE_NULL};
}

}  // namespace sorvane::caches
