#pragma once
// The per-cache tally of its logs (taken newest first): count, the five newest
// logs, the last found and last log dates, the did-not-find streak and the
// needs-maintenance state.
#include "db/caches/cache_record.h"

#include <string_view>

namespace sorvane::caches {

struct LogSummary {
    uint64_t log_count = 0;
    std::vector<RecentLog> recent_logs;
    std::optional<std::string> last_found_date;
    std::optional<std::string> last_log_date;
    uint64_t consecutive_dnf_count = 0;
    bool dnf_streak_closed = false;
    bool has_needs_maintenance = false;
    bool maintenance_cleared = false;
};

inline constexpr size_t kRecentLogLimit = 5;

enum class LogClass { None, Found, DidNotFind, ListingReset, MaintenanceRequest };

// Trimmed of white space, A-Z lowered, then matched against the class names.
LogClass classify_log_type(std::string_view log_type);

// The stored date trimmed; a text with "-" as fifth and eighth byte keeps only
// its first 10 bytes (2024-05-01T18:30:00Z gives 2024-05-01).
std::string_view normalized_log_date(std::string_view log_date);

// Takes one log into the summary; callers give a cache's logs newest first.
void tally_log(LogSummary& summary, std::string_view log_date, std::string_view log_type, std::string_view finder);

// A record without a summary still needs maintenance when it carries the
// needs-maintenance attribute as applying.
template <class Record>
void apply_needs_maintenance_attribute(Record& record) {
    if (record.has_needs_maintenance) return;
    for (const auto& a : record.attributes)
        if (a.attribute_id == kNeedsMaintenanceAttribute && a.inc) record.has_needs_maintenance = true;
}

// Copies the summary into the record, then applies the attribute rule.
template <class Record>
void attach_log_summary(Record& record, LogSummary&& summary) {
    record.log_count = summary.log_count;
    record.recent_logs = std::move(summary.recent_logs);
    record.last_found_date = std::move(summary.last_found_date);
    record.last_log_date = std::move(summary.last_log_date);
    record.consecutive_dnf_count = summary.consecutive_dnf_count;
    record.has_needs_maintenance = summary.has_needs_maintenance;
    apply_needs_maintenance_attribute(record);
}

}  // namespace sorvane::caches
