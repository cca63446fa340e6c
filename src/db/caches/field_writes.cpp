/*
 * Runs single-statement updates and small reads against one cache row, matched by gc_code. The
 * write functions pass their SQL to a few helpers that prepare, bind and run it, while the
 * elevation writer keeps its statement for repeated use. A write for an unknown code is no error:
 * it changes no row and answers 0. SQLite counts matched rows, so storing a value equal to the old
 * one still answers 1.
 */
#include "db/caches/field_writes.h"

#include "db/caches/column_reading.h"

#include <fmt/format.h>

#include <stdexcept>

namespace sorvane::caches {

namespace {

std::string user_data_column(int slot) {
    // The result is pasted into SQL text, because a parameter cannot stand for a column name. This
    // check keeps that text to four fixed names; a slot such as 5 throws std::invalid_argument,
    // not a database error.
    if (slot < 1 || slot > 4) throw std::invalid_argument("user-data slot outside 1..4");
    return fmt::format("user_data_{}", slot);
}

// Fits statements whose ?1 is the value and ?2 the code; SQL passed here must keep that numbering.
template <class Value>
int64_t write_one(db::Connection& conn, std::string_view sql, std::string_view code, const Value& value) {
    return conn.prepare(sql).bind(1, value).bind(2, code).run();
}

int64_t write_text(db::Connection& conn, std::string_view sql, std::string_view code,
                   std::optional<std::string_view> text) {
    auto st = conn.prepare(sql);
    if (text) st.bind(1, *text);
    else st.bind_null(1);
    return st.bind(2, code).run();
}

int64_t write_position(db::Connection& conn, const char* sql, std::string_view code, double lat, double lon) {
    return conn.prepare(sql).bind(1, lat).bind(2, lon).bind(3, code).run();
}

// The column goes into the SQL unescaped, so callers pass a literal name or the result of
// user_data_column, never outside text.
std::string read_text_column(db::Connection& conn, const std::string& column, std::string_view code) {
    auto st = conn.prepare(fmt::format("SELECT {} FROM caches WHERE gc_code = ?1", column));
    st.bind(1, code);
    if (!st.step()) return {};
    return read_opt_text(st, 0).value_or(std::string());
}

}  // namespace

int64_t write_coords(db::Connection& conn, std::string_view code, double lat, double lon) {
    return write_position(conn, "UPDATE caches SET lat = ?1, lon = ?2 WHERE gc_code = ?3", code, lat, lon);
}

int64_t write_corrected_coords(db::Connection& conn, std::string_view code, double lat, double lon) {
    return write_position(conn,
                          "UPDATE caches SET "
                          "orig_lat = CASE WHEN orig_lat IS NULL OR orig_lon IS NULL THEN lat ELSE orig_lat END, "
                          "orig_lon = CASE WHEN orig_lat IS NULL OR orig_lon IS NULL THEN lon ELSE orig_lon END, "
                          "lat = ?1, lon = ?2, has_corrected_coords = 1 WHERE gc_code = ?3",
                          code, lat, lon);
}

// The new position comes from the arguments, not from orig_lat and orig_lon. A caller that wants
// to return to the originals must read them first, since this statement erases them.
int64_t write_uncorrected_coords(db::Connection& conn, std::string_view code, double lat, double lon) {
    return write_position(
        conn, "UPDATE caches SET lat = ?1, lon = ?2, has_corrected_coords = 0, orig_lat = NULL, orig_lon = NULL WHERE gc_code = ?3",
        code, lat, lon);
}

// Shared by the single write and the prepared writer, so the two cannot drift apart.
constexpr const char* kElevationUpdate = "UPDATE caches SET elevation = ?1 WHERE gc_code = ?2";

int64_t write_elevation(db::Connection& conn, std::string_view code, std::optional<double> meters) {
    return write_one(conn, kElevationUpdate, code, meters);
}

ElevationWriter::ElevationWriter(db::Connection& conn) : update_(conn.prepare(kElevationUpdate)) {}

int64_t ElevationWriter::write(std::string_view code, std::optional<double> meters) {
    // The statement is reused from the previous call and must be reset before SQLite takes new
    // bindings.
    update_.reset();
    return update_.bind(1, meters).bind(2, code).run();
}

int64_t write_favorite_points(db::Connection& conn, std::string_view code, int64_t points) {
    return write_one(conn, "UPDATE caches SET favorite_points = ?1 WHERE gc_code = ?2", code, points);
}

int64_t write_name(db::Connection& conn, std::string_view code, std::string_view name) {
    return write_one(conn, "UPDATE caches SET name = ?1 WHERE gc_code = ?2", code, name);
}

// Both flags change in one statement, so no reader sees a row with only one of them updated.
int64_t write_status(db::Connection& conn, std::string_view code, bool available, bool archived) {
    return conn.prepare("UPDATE caches SET available = ?1, archived = ?2 WHERE gc_code = ?3")
        .bind(1, available)
        .bind(2, archived)
        .bind(3, code)
        .run();
}

int64_t write_found(db::Connection& conn, std::string_view code, bool found) {
    return write_one(conn, "UPDATE caches SET found = ?1 WHERE gc_code = ?2", code, found);
}

int64_t write_found_date(db::Connection& conn, std::string_view code, std::optional<std::string_view> date) {
    return write_text(conn, "UPDATE caches SET found_date = ?1 WHERE gc_code = ?2", code, date);
}

int64_t write_personal_note(db::Connection& conn, std::string_view code, std::optional<std::string_view> note) {
    return write_text(conn, "UPDATE caches SET personal_note = ?1 WHERE gc_code = ?2", code, note);
}

int64_t write_encoded_hints(db::Connection& conn, std::string_view code, std::optional<std::string_view> hints) {
    return write_text(conn, "UPDATE caches SET encoded_hints = ?1 WHERE gc_code = ?2", code, hints);
}

int64_t write_user_flag(db::Connection& conn, std::string_view code, bool flag) {
    return write_one(conn, "UPDATE caches SET user_flag = ?1 WHERE gc_code = ?2", code, flag);
}

int64_t write_user_data(db::Connection& conn, std::string_view code, int slot, std::optional<std::string_view> text) {
    return write_text(conn, fmt::format("UPDATE caches SET {} = ?1 WHERE gc_code = ?2", user_data_column(slot)), code, text);
}

std::string read_personal_note(db::Connection& conn, std::string_view code) {
    return read_text_column(conn, "personal_note", code);
}

std::string read_user_data(db::Connection& conn, std::string_view code, int slot) {
    return read_text_column(conn, user_data_column(slot), code);
}

std::optional<int64_t> read_favorite_points(db::Connection& conn, std::string_view code) {
    auto st = conn.prepare("SELECT favorite_points FROM caches WHERE gc_code = ?1");
    st.bind(1, code);
    if (!st.step()) return std::nullopt;
    return st.get_opt_int(0);
}

// Codes are copied into strings because the view read from a row does not outlast the next step. A
// NULL flag is not matched by != 0 and so counts as unflagged.
std::vector<std::string> flagged_codes(db::Connection& conn) {
    std::vector<std::string> flagged;
    auto st = conn.prepare("SELECT gc_code FROM caches WHERE user_flag != 0");
    while (st.step()) flagged.emplace_back(read_text_view(st, 0));
    return flagged;
}

// The WHERE clause leaves unflagged rows untouched, so the answer is the number of flags really
// cleared: 3 flagged among 500 caches gives 3.
int64_t clear_user_flags(db::Connection& conn) {
    return conn.prepare("UPDATE caches SET user_flag = 0 WHERE user_flag != 0").run();
}

}  // namespace sorvane::caches
