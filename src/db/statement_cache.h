#pragma once
// Prepared statements of one connection kept by their text, so that a caller
// that runs the same few statements thousands of times (a macro's cache
// functions) prepares each once. Looked up by the text itself, without a copy
// of it. The texts are long and share their beginnings (the column list) but
// differ in length or at their end (the condition), so the hash takes the
// length and the last bytes only; the lookup still compares the whole text.
// The cache must be gone before its connection closes.
#include "db/sqlite.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sorvane::db {

class StatementCache {
public:
    StatementCache() = default;
    explicit StatementCache(Connection& conn) : conn_(&conn) {}

    // One use of a cached statement: reset (bindings cleared) when it ends.
    // Preparing it throws SqliteError.
    class Use {
    public:
        Use(StatementCache& cache, std::string_view sql) : st_(&cache.prepared(sql)) {}
        ~Use() { st_->reset(); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        Statement* operator->() { return st_; }
        Statement& operator*() { return *st_; }

    private:
        Statement* st_;
    };
    Use use(std::string_view sql) { return Use(*this, sql); }

    Connection& connection() { return *conn_; }

private:
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept {
            constexpr size_t kTail = 48;
            const std::string_view tail = text.size() > kTail ? text.substr(text.size() - kTail) : text;
            return std::hash<std::string_view>{}(tail) ^ (text.size() * 0x9E3779B97F4A7C15ull);
        }
    };
    Statement& prepared(std::string_view sql) {
        auto it = statements_.find(sql);
        if (it == statements_.end())
            it = statements_.emplace(std::string(sql), std::make_unique<Statement>(conn_->prepare(sql))).first;
        return *it->second;
    }

    Connection* conn_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>, TextHash, std::equal_to<>> statements_;
};

}  // namespace sorvane::db
