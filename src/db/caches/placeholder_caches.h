#pragma once
// Caches known only by their code, as the GC-code list brings them: the code
// as name, type and container "Unknown", at 0/0, available, not found, the
// listing's short link, and an optional text in user_data_1. Statements are
// prepared once (a failure: UserError with the database's text).
#include "db/sqlite.h"

#include <optional>
#include <string>

namespace sorvane::caches {

class PlaceholderCaches {
public:
    explicit PlaceholderCaches(db::Connection& conn);

    // Whether a cache is stored under the code in any letter case (`code` in
    // upper case); UserError with the database's text on failure.
    bool stored_in_any_case(const std::string& code);
    // False when a row with the code was there already. Failures throw db::SqliteError.
    bool insert(const std::string& code, const std::optional<std::string>& user_data_1);

private:
    db::Statement exists_, insert_;
};

}  // namespace sorvane::caches
