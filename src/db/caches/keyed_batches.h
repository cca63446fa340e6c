#pragma once
// Reading the rows of many caches by code with one statement per table rather
// than one query per cache: the codes, distinct and in byte order, are bound
// in batches into "key IN (?1, ..., ?N)" and the rows come ordered by that
// key, so each row meets its code by walking both in step. Every batch binds
// all N parameters (NULL fills a short last batch and matches nothing), so one
// prepared statement per table serves the whole read.
#include "db/sqlite.h"
#include "util/parallel_parts.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::caches {

class KeyedBatches {
public:
    static constexpr size_t kKeysPerBatch = 500;
    static constexpr size_t kNoKey = static_cast<size_t>(-1);

    explicit KeyedBatches(std::vector<std::string> keys) : keys_(std::move(keys)) {
        std::sort(keys_.begin(), keys_.end());
        keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
    }

    const std::vector<std::string>& keys() const { return keys_; }
    size_t batch_count() const { return (keys_.size() + kKeysPerBatch - 1) / kKeysPerBatch; }
    size_t batch_begin(size_t batch) const { return batch * kKeysPerBatch; }
    size_t batch_end(size_t batch) const { return std::min(keys_.size(), (batch + 1) * kKeysPerBatch); }

    // The key's index, or kNoKey.
    size_t index_of(std::string_view key) const {
        auto it = std::lower_bound(keys_.begin(), keys_.end(), key,
                                   [](const std::string& a, std::string_view b) { return a.compare(b) < 0; });
        return it != keys_.end() && *it == key ? static_cast<size_t>(it - keys_.begin()) : kNoKey;
    }

    // "<select> WHERE <key> IN (?1, ..., ?N) ORDER BY <key>[, <order>]"; the
    // order names what sorts the rows of one key.
    static std::string batch_sql(std::string_view select, std::string_view key, std::string_view order = {}) {
        std::string sql(select);
        sql += " WHERE ";
        sql += key;
        sql += " IN (";
        for (size_t i = 1; i <= kKeysPerBatch; ++i) {
            if (i > 1) sql += ", ";
            sql += "?" + std::to_string(i);
        }
        sql += ") ORDER BY ";
        sql += key;
        if (!order.empty()) {
            sql += ", ";
            sql += order;
        }
        return sql;
    }

    // Binds one batch into a statement made from batch_sql, steps it and calls
    // on_row(key index, statement) for each row; `key_column` is where the row
    // holds its key. Failures of SQLite pass through as SqliteError.
    template <class OnRow>
    void scan(db::Statement& st, size_t batch, int key_column, OnRow&& on_row) const {
        const size_t begin = batch_begin(batch), end = batch_end(batch);
        st.reset();
        st.borrow_bound_texts();
        for (size_t i = begin; i < end; ++i) st.bind(static_cast<int>(i - begin + 1), keys_[i]);
        for (size_t i = end - begin; i < kKeysPerBatch; ++i) st.bind_null(static_cast<int>(i + 1));
        size_t at = begin;
        while (st.step()) {
            const std::string_view key = st.get_text_view(key_column);
            while (at < end && keys_[at].compare(key) < 0) ++at;
            if (at == end) break;
            if (keys_[at] == key) on_row(at, st);
        }
        st.reset();
    }

private:
    std::vector<std::string> keys_;
};

// Runs scan(0) … scan(count - 1) at the same time (run_parts: scan(0) on this
// thread), then throws the first failure by index.
template <class Scan>
void scan_tables_at_once(size_t count, Scan&& scan) {
    std::vector<std::exception_ptr> failures(count);
    run_parts(count, [&](size_t t) {
        try {
            scan(t);
        } catch (...) {
            failures[t] = std::current_exception();
        }
    });
    for (const auto& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace sorvane::caches
