#pragma once
// Texts that many cache maps share: a column with few distinct values (type, container, country, state,
// symbol) and every empty text. Each distinct text becomes one string value and each map holds a copy of it;
// strings are copy-on-write, so a script that changes one changes only its own.
#include "rhai/value.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvane {

class SharedTexts {
public:
    enum Pool : size_t { CacheType, Container, Country, State, Sym, Pools };

    // The key table of the cache maps, set by the first one built (shared, as the texts are).
    rhai::MapKeys cache_keys;

    // A copy of a text read from a row (valid only until the statement steps), in one block with its object.
    rhai::Value text(std::string_view value) {
        if (value.empty()) return empty();
        return rhai::Value::from_string(value);
    }
    // The value of a text of a few-valued column, made on first sight while the column's pool has room.
    rhai::Value pooled(Pool pool, std::string_view value) {
        if (value.empty()) return empty();
        auto& seen = pools_[pool];
        for (const rhai::Value& v : seen)
            if (v.as_string() == value) return v;
        rhai::Value v = rhai::Value::from_string(value);
        if (seen.size() < kPoolSize) seen.push_back(v);
        return v;
    }

private:
    static constexpr size_t kPoolSize = 32;
    rhai::Value empty() {
        if (empty_.is_unit()) empty_ = rhai::Value::from_string(std::string());
        return empty_;
    }
    rhai::Value empty_;
    std::array<std::vector<rhai::Value>, Pools> pools_;
};

}  // namespace sorvane
