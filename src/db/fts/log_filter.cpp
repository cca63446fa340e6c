#include "db/fts/log_filter.h"

#include "db/fts/cache_codes.h"
#include "db/fts/query_scan.h"
#include "db/fts/rule_groups.h"
#include "db/fts/unicode_text.h"
#include "lib/app_state.h"

#include <optional>
#include <string_view>
#include <unordered_map>

namespace sorvane::fts {
namespace {

constexpr ScanTexts kLogScanTexts{"Log-Filter konnte nicht ausgeführt werden: ",
                                  "Log-Filter konnte nicht ausgeführt werden: ",
                                  "Log-Filter konnte nicht ausgeführt werden: "};
constexpr ScanTexts kCacheScanTexts{"Log-Filter fehlgeschlagen: ", "Log-Filter fehlgeschlagen: ",
                                    "Log-Filter fehlgeschlagen: "};

struct LogRule {
    std::optional<std::string> type;  // trimmed and lower-cased; none: every type
    std::string text;                 // trimmed and lower-cased; may be empty
};

std::optional<LogRule> prepare_rule(const LogFilterRule& rule) {
    std::string text = lower_case(trim_white_space(rule.text));
    const std::string_view type = trim_white_space(rule.log_type);
    std::optional<std::string> prepared_type;
    if (!type.empty() && !equals_ignoring_ascii_case(type, "all")) prepared_type = lower_case(type);
    if (text.empty() && !prepared_type) return std::nullopt;  // takes no part
    return LogRule{std::move(prepared_type), std::move(text)};
}

struct CodeHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view code) const { return std::hash<std::string_view>{}(code); }
};

// Which GC codes (compared exactly) have a qualifying log for which rule.
class LogHits {
public:
    explicit LogHits(std::size_t rule_count) : rule_count_(rule_count) {}

    // The hit flags of a code, created on first use.
    char* flags_of(std::string_view code) {
        auto it = index_.find(code);
        if (it == index_.end()) {
            it = index_.emplace(std::string(code), index_.size()).first;
            flags_.resize(flags_.size() + rule_count_, 0);
        }
        return flags_.data() + it->second * rule_count_;
    }

    // The hit flags of a code, or null when none of its logs was read.
    const char* find(std::string_view code) const {
        const auto it = index_.find(code);
        return it == index_.end() ? nullptr : flags_.data() + it->second * rule_count_;
    }

private:
    std::size_t rule_count_;
    std::unordered_map<std::string, std::size_t, CodeHash, std::equal_to<>> index_;
    std::vector<char> flags_;
};

bool is_text_column(const db::Statement& s, int col) {
    const int type = s.column_type(col);
    return type != SQLITE_NULL && type != SQLITE_BLOB;
}

// One pass over every log; the texts are lower-cased only when a rule needs
// them, and at most once per log.
LogHits scan_logs(db::Connection& conn, const std::vector<LogRule>& rules) {
    LogHits hits(rules.size());
    bool any_type = false;
    for (const auto& rule : rules) any_type = any_type || rule.type.has_value();

    std::string current_code;
    char* flags = nullptr;
    std::string type, text, finder;
    scan_query(conn, "SELECT gc_code, log_type, finder, text FROM cache_logs", kLogScanTexts, [&](db::Statement& s) {
        if (!is_text_column(s, 0) || !is_text_column(s, 1) || !is_text_column(s, 2) || !is_text_column(s, 3)) return;
        const std::string_view code = s.get_text_view(0);
        if (!flags || code != current_code) {
            current_code.assign(code);
            flags = hits.flags_of(code);
        }
        if (any_type) lower_case_into(s.get_text_view(1), type);
        bool text_lowered = false;
        bool finder_lowered = false;
        for (std::size_t r = 0; r < rules.size(); ++r) {
            const LogRule& rule = rules[r];
            if (flags[r] || (rule.type && *rule.type != type)) continue;
            if (rule.text.empty()) {
                flags[r] = 1;
                continue;
            }
            if (!text_lowered) lower_case_into(s.get_text_view(3), text);
            text_lowered = true;
            if (text.find(rule.text) != std::string::npos) {
                flags[r] = 1;
                continue;
            }
            if (!finder_lowered) lower_case_into(s.get_text_view(2), finder);
            finder_lowered = true;
            if (finder.find(rule.text) != std::string::npos) flags[r] = 1;
        }
    });
    return hits;
}

std::vector<std::string> passing_codes(db::Connection& conn, const std::vector<RuleGroup>& groups, const LogHits& hits) {
    std::vector<std::string> codes;
    for (auto& cache : read_cache_codes(conn, kCacheScanTexts)) {
        const char* flags = hits.find(cache.gc_code);
        if (evaluate_rule_groups(groups, [&](std::size_t entry) { return flags && flags[entry]; }))
            codes.push_back(std::move(cache.gc_code));
    }
    return codes;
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
    if (compiled.empty()) return codes_only(read_cache_codes(conn, kCacheScanTexts));
    return passing_codes(conn, compiled, scan_logs(conn, rules));
}

}  // namespace sorvane::fts
