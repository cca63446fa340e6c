#pragma once
// The points an elevation run may compute: every stored cache's code, its
// coordinates and its elevation, read one row after another. Preparing throws
// db::SqliteError; a row whose values are not of the columns' kinds throws
// caches::ColumnError "Ungültiger Spaltentyp {kind} in Spalte {n} ({name})",
// as the database would report a wrong column type.
#include "db/sqlite.h"

#include <optional>
#include <string_view>

namespace sorvane::caches {

struct ElevationPoint {
    std::string_view gc_code;  // valid until the next row
    double lat = 0, lon = 0;
    bool has_elevation = false;
};

class ElevationPoints {
public:
    explicit ElevationPoints(db::Connection& conn);
    // The next cache; none after the last.
    std::optional<ElevationPoint> next();

private:
    db::Statement select_;
};

}  // namespace sorvane::caches
