#pragma once
// Writes of one field, or a small group of fields, of a cache row found by
// its stored code (see code_lookup.h for how a caller's code becomes one).
// Every function runs one statement on the caller's connection, inside
// whatever transaction the caller holds, and answers the rows it changed;
// failures throw db::SqliteError. Values are stored as given: trimming and
// range checks are the callers' rules.
#include "db/sqlite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::caches {

// The position alone; the correction flag and the original coordinates stay.
int64_t write_coords(db::Connection& conn, std::string_view code, double lat, double lon);
// A correction: the first one keeps the position before it as the original
// coordinates, later ones keep them. The two originals go together: a row
// with only one of them stored takes both from the position before the
// correction, as the editor's rule (original_coords.h) does, never a pair
// of halves from two positions.
int64_t write_corrected_coords(db::Connection& conn, std::string_view code, double lat, double lon);
// The given position becomes the listed one; the original coordinates go.
int64_t write_uncorrected_coords(db::Connection& conn, std::string_view code, double lat, double lon);

int64_t write_elevation(db::Connection& conn, std::string_view code, std::optional<double> meters);
// The same write for many caches, prepared once.
class ElevationWriter {
public:
    explicit ElevationWriter(db::Connection& conn);
    int64_t write(std::string_view code, std::optional<double> meters);

private:
    db::Statement update_;
};

int64_t write_favorite_points(db::Connection& conn, std::string_view code, int64_t points);
int64_t write_name(db::Connection& conn, std::string_view code, std::string_view name);
int64_t write_status(db::Connection& conn, std::string_view code, bool available, bool archived);
int64_t write_found(db::Connection& conn, std::string_view code, bool found);
// None stores NULL (also for the three texts below).
int64_t write_found_date(db::Connection& conn, std::string_view code, std::optional<std::string_view> date);
int64_t write_personal_note(db::Connection& conn, std::string_view code, std::optional<std::string_view> note);
int64_t write_encoded_hints(db::Connection& conn, std::string_view code, std::optional<std::string_view> hints);
int64_t write_user_flag(db::Connection& conn, std::string_view code, bool flag);
// Slots 1 to 4 (user_data_1 … user_data_4); the caller checks the slot.
int64_t write_user_data(db::Connection& conn, std::string_view code, int slot, std::optional<std::string_view> text);

// The stored note or user-data slot; NULL and a missing row read as empty. A
// stored value that is not text throws ColumnError.
std::string read_personal_note(db::Connection& conn, std::string_view code);
std::string read_user_data(db::Connection& conn, std::string_view code, int slot);
// The stored favourite points; none for NULL or a missing row.
std::optional<int64_t> read_favorite_points(db::Connection& conn, std::string_view code);

// The codes of the flagged caches, and the clearing of every flag.
std::vector<std::string> flagged_codes(db::Connection& conn);
int64_t clear_user_flags(db::Connection& conn);

}  // namespace sorvane::caches
