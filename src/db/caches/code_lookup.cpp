/*
 * Turns a code as a caller has it into the code stored in caches, by lookups that differ in how
 * far they forgive letter case. The macro lookup takes its query as a function, so the same steps
 * can run on statements kept elsewhere. No match gives an empty optional, while a stored code that
 * is not valid UTF-8 text throws.
 */
#include "db/caches/code_lookup.h"

#include "db/caches/column_reading.h"
#include "util/gc_code.h"
#include "util/unicode_text.h"

namespace sorvane::caches {

namespace {

constexpr const char* kExact = "SELECT gc_code FROM caches WHERE gc_code = ?1 LIMIT 1";
constexpr const char* kFirstCaseBlind = "SELECT gc_code FROM caches WHERE UPPER(gc_code) = UPPER(?1) LIMIT 1";

std::optional<std::string> first_code(db::Connection& conn, const char* sql, std::string_view text) {
    auto st = conn.prepare(sql);
    st.bind(1, text);
    if (!st.step()) return std::nullopt;
    return std::string(read_text_view(st, 0));
}

}  // namespace

std::optional<std::string> find_code_exact(db::Connection& conn, std::string_view code) {
    return first_code(conn, kExact, code);
}

CaseBlindMatch find_code_exact_else_unique_case_blind(db::Connection& conn, std::string_view code) {
    if (auto exact = first_code(conn, kExact, code)) return {std::move(exact), false};
    // An aggregate without GROUP BY yields a row even when nothing matches, so the count and not
    // step() tells none from one. With gc1 and Gc1 stored, GC1 has no exact row, counts 2 and
    // comes back ambiguous.
    auto st = conn.prepare("SELECT MIN(gc_code), COUNT(*) FROM caches WHERE UPPER(gc_code) = UPPER(?1)");
    st.bind(1, code);
    if (!st.step() || st.get_int(1) == 0) return {};
    if (st.get_int(1) > 1) return {std::nullopt, true};
    return {std::string(read_text_view(st, 0)), false};
}

CodeQuery code_query(db::Connection& conn) {
    return [&conn](const char* sql, std::string_view text) { return first_code(conn, sql, text); };
}

std::optional<std::string> find_code_as_script_gives_it(const CodeQuery& query, std::string_view code) {
    const std::string_view trimmed = trim_white_space(code);
    if (trimmed.empty()) return std::nullopt;
    if (auto found = query(kExact, trimmed)) return found;
    const std::string upper = normalized_gc_code(trimmed);
    // Text that normalizing leaves unchanged has already missed as an exact match, so it is not
    // asked for twice.
    if (upper != trimmed)
        if (auto found = query(kExact, upper)) return found;
    return query(kFirstCaseBlind, trimmed);
}

std::optional<std::string> find_code_first_case_blind(db::Connection& conn, std::string_view code) {
    return first_code(conn, kFirstCaseBlind, code);
}

}  // namespace sorvane::caches
