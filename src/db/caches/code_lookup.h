#pragma once
// How a caller's code finds the stored cache. The callers' rules differ, and
// each stands here under its own name:
//   - exact: the code as sent, the column's plain (case-sensitive) comparison;
//     the editor, the user flag, the elevation run, the field notes;
//   - exact, else the one cache that matches ignoring ASCII case (several such
//     caches find none): the personal-note command;
//   - trimmed, exact, then ASCII upper-cased, then the first case-blind match:
//     a macro's code argument (its statements come from the run's cache);
//   - the first case-blind match: a page's code taken over by the browser.
// Each answers the code exactly as stored. Failures throw db::SqliteError.
#include "db/sqlite.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::caches {

std::optional<std::string> find_code_exact(db::Connection& conn, std::string_view code);

struct CaseBlindMatch {
    std::optional<std::string> code;  // the exact match, else the only case-blind one
    bool ambiguous = false;           // no exact match, several case-blind ones
};
CaseBlindMatch find_code_exact_else_unique_case_blind(db::Connection& conn, std::string_view code);

// One single-row query of a code lookup: runs `sql` with `text` bound to ?1 and
// answers column 0 of the first row.
using CodeQuery = std::function<std::optional<std::string>(const char* sql, std::string_view text)>;
// The query prepared for each call.
CodeQuery code_query(db::Connection& conn);
std::optional<std::string> find_code_as_script_gives_it(const CodeQuery& query, std::string_view code);

std::optional<std::string> find_code_first_case_blind(db::Connection& conn, std::string_view code);

}  // namespace sorvane::caches
