/*
 * Folds the logs of one cache into a running summary, one call per log. Each call trims the date,
 * sorts the type into a class and updates the fields; the two flags dnf_streak_closed and
 * maintenance_cleared carry what newer logs have settled over to the older ones. The results
 * therefore depend on the newest-first order.
 */
#include "db/caches/log_summary.h"

#include "util/unicode_text.h"

#include <array>

namespace sorvane::caches {

namespace {

// Lowered into a fixed buffer: log type names are short, and a longer text
// cannot equal any class name (only the "found" prefix test needs its start).
constexpr size_t kClassBuffer = 32;

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

LogClass classify_log_type(std::string_view log_type) {
    auto trimmed = trim_white_space(log_type);
    std::array<char, kClassBuffer> buffer{};
    size_t n = std::min(trimmed.size(), buffer.size());
    for (size_t i = 0; i < n; ++i) {
        char c = trimmed[i];
        buffer[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    std::string_view lowered(buffer.data(), n);
    const bool truncated = trimmed.size() > buffer.size();

    if (starts_with(lowered, "found")) return LogClass::Found;
    if (truncated) return LogClass::None;
    if (lowered == "attended" || lowered == "webcam photo taken") return LogClass::Found;
    if (lowered == "dnf" || lowered == "didnt find it" || lowered == "didn't find it") return LogClass::DidNotFind;
    if (lowered == "enable listing" || lowered == "owner maintenance") return LogClass::ListingReset;
    if (lowered == "needs archived" || lowered == "needs maintenance") return LogClass::MaintenanceRequest;
    return LogClass::None;
}

std::string_view normalized_log_date(std::string_view log_date) {
    auto d = trim_white_space(log_date);
    // The length test comes first so that bytes 4 and 7 exist; 2024-5-1 has only 8 bytes and is
    // returned whole.
    if (d.size() >= 10 && d[4] == '-' && d[7] == '-') return d.substr(0, 10);
    return d;
}

void tally_log(LogSummary& s, std::string_view log_date, std::string_view log_type, std::string_view finder) {
    s.log_count += 1;
    auto d = normalized_log_date(log_date);
    // A newest log without a date leaves this unset, so the next older dated log fills it.
    if (!d.empty() && !s.last_log_date) s.last_log_date = std::string(d);
    if (s.recent_logs.empty()) s.recent_logs.reserve(kRecentLogLimit);
    if (s.recent_logs.size() < kRecentLogLimit)
        s.recent_logs.push_back(RecentLog{std::string(log_type), std::string(d), std::string(finder)});
    switch (classify_log_type(log_type)) {
        case LogClass::Found:
            if (!s.last_found_date && !d.empty()) s.last_found_date = std::string(d);
            // Closes the streak even when the find has no date; an older find may still supply
            // last_found_date.
            s.dnf_streak_closed = true;
            break;
        case LogClass::DidNotFind:
            // Other log types do not break the streak: DNF, note, DNF, found, DNF counts 2.
            if (!s.dnf_streak_closed) s.consecutive_dnf_count += 1;
            break;
        case LogClass::ListingReset:
            s.dnf_streak_closed = true;
            s.maintenance_cleared = true;
            break;
        case LogClass::MaintenanceRequest:
            // A request older than a reset is settled; one newer than it is met first and sets the
            // flag.
            if (!s.maintenance_cleared) s.has_needs_maintenance = true;
            break;
        case LogClass::None:
            break;
    }
}

}  // namespace sorvane::caches
