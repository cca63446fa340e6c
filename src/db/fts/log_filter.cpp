#include "db/fts/log_filter.h"

#include "db/fts/cache_codes.h"
#include "db/fts/query_scan.h"
#include "db/fts/rule_groups.h"
#include "util/unicode_text.h"
#include "core/app_state.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace sorvane::fts {
namespace {

constexpr auto kLogScanTexts = ScanTexts::same("Log-Filter konnte nicht ausgeführt werden: ");
constexpr auto kCacheScanTexts = ScanTexts::same("Log-Filter fehlgeschlagen: ");

struct LogRule {
    std::optional<std::string> type;  // trimmed and lower-cased; none: every type
    std::string text;                 // trimmed and lower-cased; may be empty
};

std::optional<LogRule> prepare_rule(const LogFilterRule& rule) {
    std::string text = lower_case_full(trim_white_space(rule.text));
    const std::string_view type = trim_white_space(rule.log_type);
    std::optional<std::string> prepared_type;
    if (!type.empty() && !equals_ignoring_ascii_case(type, "all")) prepared_type = lower_case_full(type);
    if (text.empty() && !prepared_type) return std::nullopt;  // takes no part
    return LogRule{std::move(prepared_type), std::move(text)};
}

// Which cache has a qualifying log for which rule. Logs are matched to caches
// by their GC code, compared exactly; a log whose code belongs to no cache can
// never reach the answer and is passed over.
class CacheHits {
public:
    CacheHits(const std::vector<CacheCode>& caches, std::size_t rule_count)
        : rule_count_(rule_count), flags_(caches.size() * rule_count, 0) {
        index_.reserve(caches.size());
        for (std::size_t i = 0; i < caches.size(); ++i) index_.emplace_back(caches[i].gc_code, i);
        std::sort(index_.begin(), index_.end());
    }

    // The hit flags of the cache with this code, or null when there is none.
    // Codes are unique, so the first entry not below the code is the only candidate.
    char* flags_of(std::string_view code) {
        const auto it = std::lower_bound(index_.begin(), index_.end(), code,
                                         [](const auto& entry, std::string_view key) { return entry.first < key; });
        return it == index_.end() || it->first != code ? nullptr : flags_.data() + it->second * rule_count_;
    }

    const char* flags_at(std::size_t cache) const { return flags_.data() + cache * rule_count_; }

private:
    std::size_t rule_count_;
    // Views into the caller's cache list, which must stay unchanged while codes
    // are looked up, sorted by code: one flat array instead of a hash table.
    std::vector<std::pair<std::string_view, std::size_t>> index_;
    std::vector<char> flags_;
};

bool is_text_column(const db::Statement& s, int col) {
    const int type = s.column_type(col);
    return type != SQLITE_NULL && type != SQLITE_BLOB;
}

// One pass over every log; a rule's text is sought in the log's own text where
// it can be, lowering the text only where that could find more.
void scan_logs(db::Connection& conn, const std::vector<LogRule>& rules, CacheHits& hits) {
    bool any_type = false;
    for (const auto& rule : rules) any_type = any_type || rule.type.has_value();

    std::string current_code;
    bool have_code = false;
    char* flags = nullptr;
    std::string type, scratch;
    scan_query(conn, "SELECT gc_code, log_type, finder, text FROM cache_logs", kLogScanTexts, [&](db::Statement& s) {
        if (!is_text_column(s, 0) || !is_text_column(s, 1) || !is_text_column(s, 2) || !is_text_column(s, 3)) return;
        const std::string_view code = s.get_text_view(0);
        if (!have_code || code != current_code) {  // logs usually come grouped by cache
            current_code.assign(code);
            have_code = true;
            flags = hits.flags_of(code);
        }
        if (!flags) return;
        if (any_type) lower_case_into(s.get_text_view(1), type);
        for (std::size_t r = 0; r < rules.size(); ++r) {
            const LogRule& rule = rules[r];
            if (flags[r] || (rule.type && *rule.type != type)) continue;
            if (rule.text.empty() || contains_lowered(s.get_text_view(3), rule.text, scratch) ||
                contains_lowered(s.get_text_view(2), rule.text, scratch))
                flags[r] = 1;
        }
    });
}

}  // namespace

std::vector<std::string> match_log_filter_blocking(AppState& state, const std::vector<LogFilterGroup>& groups) {
    auto guard = state.lock();
    if (!guard->connection) return {};
    db::Connection& conn = *guard->connection;

    std::vector<LogRule> rules;
    const auto compiled = compile_rule_groups(groups, [&](const LogFilterRule& rule) {
        auto prepared = prepare_rule(rule);
        if (prepared) rules.push_back(std::move(*prepared));
        return prepared.has_value();
    });
    const CacheCodes caches = read_cache_codes(conn, kCacheScanTexts);
    if (compiled.empty()) return codes_only(caches);

    CacheHits hits(*caches, rules.size());
    scan_logs(conn, rules, hits);
    std::vector<std::string> codes;
    for (std::size_t i = 0; i < caches->size(); ++i) {
        const char* flags = hits.flags_at(i);
        if (evaluate_rule_groups(compiled, [&](std::size_t entry) { return flags[entry] != 0; }))
            codes.push_back((*caches)[i].gc_code);
    }
    return codes;
}

}  // namespace sorvane::fts
