#pragma once
// Rows of a statement copied out of SQLite, each value with its stored type,
// so that another thread can read them while the statement steps on. A copied
// row answers the same questions as the statement did on that row.
//
//   CopiedRows rows(names);            // names: the statement's column names
//   while (st.step()) rows.append(st);
//   for (size_t i = 0; i < rows.size(); ++i) read_integer(rows.row(i), 0);
#include "db/sqlite.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::caches {

class CopiedRows;

class CopiedRow {
public:
    bool is_null(int col) const { return value(col).type == SQLITE_NULL; }
    int column_type(int col) const { return value(col).type; }
    int64_t get_int(int col) const { return value(col).integer; }
    double get_double(int col) const { return value(col).real; }
    std::string_view get_text_view(int col) const;
    std::string column_name(int col) const;

private:
    friend class CopiedRows;
    // Sixteen bytes: a batch of cache rows holds some hundred thousand values.
    struct Value {
        int type = SQLITE_NULL;
        uint32_t size = 0;  // bytes of a text or blob
        union {
            int64_t integer = 0;
            double real;
            uint64_t offset;  // where a text or blob lies in the bytes of its rows
        };
    };
    CopiedRow(const CopiedRows& rows, const Value* values) : rows_(&rows), values_(values) {}
    const Value& value(int col) const { return values_[col]; }
    const CopiedRows* rows_;
    const Value* values_;
};

class CopiedRows {
public:
    // The statement's column names, for the texts of refused values; they must
    // outlive the rows.
    explicit CopiedRows(const std::vector<std::string>* column_names = nullptr) : names_(column_names) {}

    // Starts over for a statement with these column names, keeping the capacity.
    void reset(const std::vector<std::string>* column_names);
    // Copies the statement's current row.
    void append(const db::Statement& st);

    size_t size() const { return rows_; }
    size_t bytes() const { return bytes_.size(); }
    CopiedRow row(size_t i) const { return CopiedRow(*this, values_.data() + i * columns_); }

private:
    friend class CopiedRow;
    const std::vector<std::string>* names_;
    std::vector<CopiedRow::Value> values_;
    std::string bytes_;
    size_t columns_ = 0;
    size_t rows_ = 0;
};

// The column names of a prepared statement.
std::vector<std::string> column_names_of(const db::Statement& st);

inline std::string_view CopiedRow::get_text_view(int col) const {
    const Value& v = value(col);
    if (v.type != SQLITE_TEXT && v.type != SQLITE_BLOB) return {};
    return std::string_view(rows_->bytes_.data() + v.offset, v.size);
}

}  // namespace sorvane::caches
