#pragma once
// A finder's own marks on many caches, with statements prepared once: the
// found flag and date, and a log of the finder's own kept beside the cache's
// logs (the field notes' import). Codes are matched exactly. Failures throw
// db::SqliteError.
#include "db/sqlite.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::caches {

struct FoundState {
    bool found = false;
    std::optional<std::string> found_date;
};

// A log written by the finder: its key, date, type and text; the finder's
// name is stored as given, without a finder id, never encoded.
struct OwnLog {
    std::string log_id;
    std::string gc_code;
    std::string log_date;
    std::string log_type;
    std::string finder;
    std::string text;
};

class FoundMarks {
public:
    explicit FoundMarks(db::Connection& conn);

    // None when no cache has the code.
    std::optional<FoundState> state(std::string_view code);
    // Found from now on; a date of none keeps the stored one.
    void mark_found(std::string_view code, const std::optional<std::string>& date);
    // A log of the same key keeps its finder and takes the new date, type and text.
    void write_own_log(const OwnLog& log);

private:
    db::Statement lookup_, found_, log_;
};

}  // namespace sorvane::caches
