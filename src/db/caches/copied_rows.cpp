/*
 * Copies the rows of a stepping statement into two flat buffers, one of fixed-size values, row
 * after row, and one of the bytes of texts and blobs. A text or blob is kept as an offset and not
 * a pointer, so it stays right when the byte buffer grows and moves.
 */
#include "db/caches/copied_rows.h"

namespace sorvane::caches {

std::string CopiedRow::column_name(int col) const {
    const auto* names = rows_->names_;
    if (!names || col < 0 || static_cast<size_t>(col) >= names->size()) return "";
    return (*names)[static_cast<size_t>(col)];
}

void CopiedRows::reset(const std::vector<std::string>* column_names) {
    names_ = column_names;
    values_.clear();
    bytes_.clear();
    columns_ = 0;
    rows_ = 0;
}

void CopiedRows::append(const db::Statement& st) {
    sqlite3_stmt* h = st.handle();
    const auto columns = static_cast<size_t>(sqlite3_column_count(h));
    // The first row fixes the width, because row(i) finds its values at i * columns_. A later row
    // with fewer columns is filled up with NULL.
    if (rows_ == 0) columns_ = columns;
    for (size_t c = 0; c < columns_; ++c) {
        const int col = static_cast<int>(c);
        CopiedRow::Value& v = values_.emplace_back();
        static_assert(sizeof(CopiedRow::Value) == 16);
        v.type = c < columns ? sqlite3_column_type(h, col) : SQLITE_NULL;
        switch (v.type) {
            case SQLITE_INTEGER: v.integer = sqlite3_column_int64(h, col); break;
            case SQLITE_FLOAT: v.real = sqlite3_column_double(h, col); break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* p = v.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(h, col))
                                                      : sqlite3_column_blob(h, col);
                // Asked after the text or blob call, since that call may convert the value and the
                // length must count the converted bytes.
                v.size = static_cast<uint32_t>(sqlite3_column_bytes(h, col));
                v.offset = bytes_.size();
                if (p) bytes_.append(static_cast<const char*>(p), v.size);
                else v.size = 0;
                break;
            }
            default: break;
        }
    }
    ++rows_;
}

std::vector<std::string> column_names_of(const db::Statement& st) {
    std::vector<std::string> names;
    const int n = st.column_count();
    names.reserve(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) names.push_back(st.column_name(c));
    return names;
}

}  // namespace sorvane::caches
