#include "db/caches/column_reading.h"

#include "db/caches/cache_text.h"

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

[[noreturn]] void refuse(const db::Statement& st, int col) {
    throw ColumnError(fmt::format("Invalid column type {} at index: {}, name: {}", type_name(st.column_type(col)), col,
                                  st.column_name(col)));
}

}  // namespace

int64_t read_integer(const db::Statement& st, int col) {
    if (st.column_type(col) != SQLITE_INTEGER) refuse(st, col);
    return st.get_int(col);
}

double read_real(const db::Statement& st, int col) {
    int type = st.column_type(col);
    if (type == SQLITE_FLOAT) return st.get_double(col);
    if (type == SQLITE_INTEGER) return static_cast<double>(st.get_int(col));
    refuse(st, col);
}

bool read_flag(const db::Statement& st, int col) { return read_integer(st, col) != 0; }

std::string_view read_text_view(const db::Statement& st, int col) {
    if (st.column_type(col) != SQLITE_TEXT) refuse(st, col);
    auto text = st.get_text_view(col);
    if (!is_valid_utf8(text))
        throw ColumnError(fmt::format("Conversion error from type Text at index: {}, invalid utf-8 sequence", col));
    return text;
}

std::optional<int64_t> read_opt_integer(const db::Statement& st, int col) {
    if (st.is_null(col)) return std::nullopt;
    return read_integer(st, col);
}

std::optional<double> read_opt_real(const db::Statement& st, int col) {
    if (st.is_null(col)) return std::nullopt;
    return read_real(st, col);
}

std::optional<std::string> read_opt_text(const db::Statement& st, int col) {
    if (st.is_null(col)) return std::nullopt;
    return read_text(st, col);
}

void read_opt_text_into(const db::Statement& st, int col, std::optional<std::string>& out) {
    if (st.is_null(col)) {
        out.reset();
        return;
    }
    auto text = read_text_view(st, col);
    if (out) out->assign(text);
    else out.emplace(text);
}

}  // namespace sorvane::caches
