#include "db/fts/description_rules.h"

#include "db/fts/cache_codes.h"
#include "db/fts/description_index.h"
#include "db/fts/query_scan.h"
#include "db/fts/rule_groups.h"
#include "util/unicode_text.h"
#include "core/app_state.h"

#include <fmt/format.h>

#include <algorithm>

namespace sorvane::fts {
namespace {

constexpr ScanTexts kQueryTexts{"Beschreibungen konnten nicht abgefragt werden: ",
                                "Beschreibungen konnten nicht gelesen werden: ", "Zeilenfehler: "};

// Below this many candidate caches their codes are looked up one by one;
// above it one scan of every cache is cheaper.
constexpr std::size_t kPointLookupLimit = 4000;

struct TermEntry {
    std::string field;
    std::string term;  // prepared
};

std::string term_condition(const TermEntry& entry, bool through_index) {
    if (through_index) {
        const char* column = entry.field == "short" ? "short_plain" : entry.field == "long" ? "long_plain" : "cache_desc_fts";
        return fmt::format("{} MATCH ?1", column);
    }
    if (entry.field == "short") return "instr(short_plain, ?1) > 0";
    if (entry.field == "long") return "instr(long_plain, ?1) > 0";
    return "(instr(short_plain, ?1) > 0 OR instr(long_plain, ?1) > 0)";
}

// The ids of the caches whose description holds the term, ascending. Terms
// of three or more characters go through the trigram index; shorter ones,
// which a trigram cannot express, are sought with instr in the plain texts.
std::vector<int64_t> term_hits(db::Connection& conn, const TermEntry& entry) {
    const bool through_index = scalar_count(entry.term) >= 3;
    const std::string parameter = through_index ? fts5_string(entry.term) : entry.term;
    std::vector<int64_t> ids;
    scan_query(
        conn, "SELECT rowid FROM cache_desc_fts WHERE " + term_condition(entry, through_index), kQueryTexts,
        [&](db::Statement& s) { s.bind(1, parameter); }, [&](db::Statement& s) { ids.push_back(s.get_int(0)); });
    if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
    return ids;
}

// Membership in the sorted hit lists for caches visited in ascending id.
class HitCursors {
public:
    explicit HitCursors(const std::vector<std::vector<int64_t>>& hits) : hits_(hits), positions_(hits.size(), 0) {}

    void move_to(int64_t id) { id_ = id; }

    bool contains(std::size_t entry) {
        const auto& list = hits_[entry];
        auto& pos = positions_[entry];
        while (pos < list.size() && list[pos] < id_) ++pos;
        return pos < list.size() && list[pos] == id_;
    }

private:
    const std::vector<std::vector<int64_t>>& hits_;
    std::vector<std::size_t> positions_;
    int64_t id_ = 0;
};

std::vector<int64_t> union_of(const std::vector<std::vector<int64_t>>& hits) {
    std::vector<int64_t> all;
    for (const auto& list : hits) all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

class Matcher {
public:
    Matcher(db::Connection& conn, const std::vector<RuleGroup>& groups, const std::vector<std::vector<int64_t>>& hits)
        : conn_(conn), groups_(groups), cursors_(hits) {}

    // Every cache, tested in ascending id.
    std::vector<std::string> scan_all() {
        const CacheCodes caches = read_cache_codes(conn_, kQueryTexts);
        std::vector<std::string> codes;
        codes.reserve(caches->size());
        for (const auto& cache : *caches)
            if (passes(cache.id)) codes.push_back(cache.gc_code);
        return codes;
    }

    // Only the given caches (ascending ids), when no other cache can pass.
    std::vector<std::string> look_up(const std::vector<int64_t>& candidates) {
        std::vector<std::string> codes;
        std::optional<db::Statement> lookup;
        try {
            lookup.emplace(conn_.prepare("SELECT gc_code FROM caches WHERE id = ?1"));
        } catch (const db::SqliteError& e) {
            throw UserError(with_prefix(kQueryTexts.prepare, e));
        }
        for (const int64_t id : candidates) {
            if (!passes(id)) continue;
            try {
                lookup->reset();
                lookup->bind(1, id);
            } catch (const db::SqliteError& e) {
                throw UserError(with_prefix(kQueryTexts.bind, e));
            }
            try {
                if (lookup->step()) codes.push_back(lookup->get_text(0));
            } catch (const db::SqliteError& e) {
                throw UserError(with_prefix(kQueryTexts.row, e));
            }
        }
        return codes;
    }

private:
    bool passes(int64_t id) {
        cursors_.move_to(id);
        return evaluate_rule_groups(groups_, [&](std::size_t entry) { return cursors_.contains(entry); });
    }

    db::Connection& conn_;
    const std::vector<RuleGroup>& groups_;
    HitCursors cursors_;
};

}  // namespace

std::string prepared_term(std::string_view term) { return fold_white_space(lower_case_full(trim_white_space(term))); }

std::string fts5_string(std::string_view term) {
    std::string out = "\"";
    for (const char c : term) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::vector<std::string> match_description_rules_body(AppStateInner& state,
                                                      const std::vector<DescriptionFilterGroup>& groups) {
    if (!state.connection) return {};
    db::Connection& conn = *state.connection;

    std::vector<TermEntry> terms;
    const auto compiled = compile_rule_groups(groups, [&](const DescriptionFilterRule& rule) {
        std::string term = prepared_term(rule.term);
        if (term.empty()) return false;
        terms.push_back(TermEntry{rule.field, std::move(term)});
        return true;
    });

    // The index must be current before it is searched.
    if (!terms.empty()) drain_description_queue(conn);
    if (compiled.empty()) return codes_only(read_cache_codes(conn, kQueryTexts));

    std::vector<std::vector<int64_t>> hits;
    hits.reserve(terms.size());
    for (const auto& entry : terms) hits.push_back(term_hits(conn, entry));

    Matcher matcher(conn, compiled, hits);
    // When a cache outside every hit set fails the rules, only the caches in
    // some hit set can pass; few of them are cheaper to look up one by one.
    const auto longest = std::max_element(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        return a.size() < b.size();
    });
    if (longest->size() <= kPointLookupLimit && !evaluate_rule_groups(compiled, [](std::size_t) { return false; })) {
        const auto candidates = union_of(hits);
        if (candidates.size() <= kPointLookupLimit) return matcher.look_up(candidates);
    }
    return matcher.scan_all();
}

}  // namespace sorvane::fts
