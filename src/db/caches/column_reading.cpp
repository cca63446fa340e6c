/*
 * Reads result columns by their stored type and refuses what does not fit, where SQLite's own
 * getters would convert silently. The checks are templates over the row type, and a macro stamps
 * out the same named readers for a live statement and for a copied row, so both accept and refuse
 * alike. A reader fetches the type, an optional one answers NULL itself, and the shared check then
 * returns the value or throws ColumnError.
 */
#include "db/caches/column_reading.h"

#include "util/unicode_text.h"

#include <fmt/format.h>

namespace sorvane::caches {

namespace {

const char* type_name(int type) {
    switch (type) {
        case SQLITE_INTEGER: return "Integer";
        case SQLITE_FLOAT: return "Real";
        case SQLITE_TEXT: return "Text";
        case SQLITE_BLOB: return "Blob";
        default: return "Null";
    }
}

// Must run before a getter touches the column: it asks for the type again, and SQLite leaves that
// undefined once a value has been converted. As it never returns, the checks that yield a value
// can end in a call to it.
template <class Row>
[[noreturn]] void refuse(const Row& st, int col) {
    throw ColumnError(fmt::format("Invalid column type {} at index: {}, name: {}", type_name(st.column_type(col)), col,
                                  st.column_name(col)));
}

// Each reader asks for the column's type once and is handed it (the type is asked again only for a refusal).
template <class Row>
int64_t integer_of(const Row& st, int col, int type) {
    // Only a stored integer passes. A text '12' or a real 12.0 is refused, though SQLite would
    // convert either to 12.
    if (type != SQLITE_INTEGER) refuse(st, col);
    return st.get_int(col);
}

template <class Row>
double real_of(const Row& st, int col, int type) {
    if (type == SQLITE_FLOAT) return st.get_double(col);
    // A whole number may be stored as an integer where the column does not force reals, so 48
    // reads as 48.0. Beyond 2^53 the conversion can lose the lowest digits.
    if (type == SQLITE_INTEGER) return static_cast<double>(st.get_int(col));
    refuse(st, col);
}

template <class Row>
std::string_view text_view_of(const Row& st, int col, int type) {
    if (type != SQLITE_TEXT) refuse(st, col);
    auto text = st.get_text_view(col);
    // SQLite does not check the encoding of the text it stores, so a value of type Text can still
    // hold bytes that are not UTF-8.
    if (!is_valid_utf8(text))
        throw ColumnError(fmt::format("Conversion error from type Text at index: {}, invalid utf-8 sequence", col));
    return text;
}

template <class Row>
void opt_text_into(const Row& st, int col, std::optional<std::string>& out) {
    const int type = st.column_type(col);
    if (type == SQLITE_NULL) {
        out.reset();
        return;
    }
    auto text = text_view_of(st, col, type);
    // Assigning to the string already there can reuse its buffer from row to row. A NULL drops
    // that string, so the next text builds a new one.
    if (out) out->assign(text);
    else out.emplace(text);
}

}  // namespace

// The optional readers test for NULL before the strict check, which would refuse it. A flag is
// true for any integer but 0, so 2 and -1 count as set.
#define SORVANE_COLUMN_READERS(Row)                                                                        \
    int64_t read_integer(const Row& st, int col) { return integer_of(st, col, st.column_type(col)); }     \
    double read_real(const Row& st, int col) { return real_of(st, col, st.column_type(col)); }            \
    bool read_flag(const Row& st, int col) { return integer_of(st, col, st.column_type(col)) != 0; }      \
    std::string_view read_text_view(const Row& st, int col) { return text_view_of(st, col, st.column_type(col)); } \
    std::optional<int64_t> read_opt_integer(const Row& st, int col) {                                     \
        const int type = st.column_type(col);                                                             \
        if (type == SQLITE_NULL) return std::nullopt;                                                     \
        return integer_of(st, col, type);                                                                 \
    }                                                                                                     \
    std::optional<double> read_opt_real(const Row& st, int col) {                                         \
        const int type = st.column_type(col);                                                             \
        if (type == SQLITE_NULL) return std::nullopt;                                                     \
        return real_of(st, col, type);                                                                    \
    }                                                                                                     \
    std::optional<std::string_view> read_opt_text_view(const Row& st, int col) {                          \
        const int type = st.column_type(col);                                                             \
        if (type == SQLITE_NULL) return std::nullopt;                                                     \
        return text_view_of(st, col, type);                                                               \
    }                                                                                                     \
    void read_opt_text_into(const Row& st, int col, std::optional<std::string>& out) {                    \
        opt_text_into(st, col, out);                                                                      \
    }

SORVANE_COLUMN_READERS(db::Statement)
SORVANE_COLUMN_READERS(CopiedRow)

#undef SORVANE_COLUMN_READERS

std::optional<std::string> read_opt_text(const db::Statement& st, int col) {
    if (auto text = read_opt_text_view(st, col)) return std::string(*text);
    return std::nullopt;
}

}  // namespace sorvane::caches
