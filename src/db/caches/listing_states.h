#pragma once
// The listing's state of many caches (favourite points, available, archived,
// found), read and written by row id with statements prepared once: the
// Project-GC list's update. The lookup matches a code stored in upper case
// exactly first, else the stored code that equals it ignoring ASCII case
// (the lowest row id of several, as a scan of the table would meet it).
// Failures throw db::SqliteError.
#include "db/sqlite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace sorvane::caches {

struct ListingState {
    std::int64_t id = 0;
    std::optional<std::int64_t> favorite_points;
    bool available = false, archived = false, found = false;
};

class ListingStates {
public:
    // Failures to prepare are reported apart: the lookup's and the update's.
    struct PrepareError : db::SqliteError {
        bool update = false;
        PrepareError(const db::SqliteError& e, bool of_update) : db::SqliteError(e), update(of_update) {}
    };
    explicit ListingStates(db::Connection& conn);

    // `code` upper-cased by the caller.
    std::optional<ListingState> find(const std::string& code);
    void write(const ListingState& state);

private:
    static std::optional<ListingState> read_one(db::Statement& s);

    db::Statement lookup_, by_id_, update_;
    std::unordered_map<std::string, std::int64_t> case_variants_;
};

}  // namespace sorvane::caches
