// Description search over the index of plain description texts: searches of all caches (one statement per
// search: long terms through one trigram MATCH expression, short ones through instr) and checks of one
// cache (its indexed texts compared in memory, for loops over many caches).
#include "core/user_error.h"
#include "util/ascii_text.h"
#include "db/caches/column_reading.h"
#include "db/fts/description_index.h"
#include "macros/cache_api.h"
#include "macros/script_functions.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

namespace sorvane {

namespace {

using namespace cache_api;
using rhai::ParamType;
using Args = std::span<Value>;

// Both means that a term may be found in either text; it does not have to be in the two of them.
enum class Scope { Long, Short, Both };
enum class Mode { All, Any };

Scope read_scope(std::string_view text) {
    // Case and outer white space do not matter, so " LONG " selects the long text.
    const std::string scope = ascii_lower(trim_white_space(text));
    if (scope == "long") return Scope::Long;
    if (scope == "short") return Scope::Short;
    // Anything else, a misspelt word included, widens the search to both texts and raises no
    // error.
    return Scope::Both;
}

// Blank terms dropped; the others lower-cased with the full mapping the index text had, untrimmed.
std::vector<std::string> usable_terms(std::span<const Value> terms) {
    std::vector<std::string> out;
    for (const auto& item : terms) {
        // An array item may be a reference to a shared value, so it is resolved before its type is
        // tested.
        const Value& v = item.deref();
        // Items that are not strings are skipped like blank ones, so ["Wald", 5, " "] leaves the
        // single term "wald". In All mode only the remaining terms then have to match.
        if (!v.is_string() || trim_white_space(v.as_string()).empty()) continue;
        out.push_back(lower_case_full(v.as_string()));
    }
    return out;
}

std::vector<std::string> terms_of(const Value& v) {
    const Value& d = v.deref();
    if (d.is_array()) return usable_terms(d.as_array());
    // A single value is viewed as a list of one without copying it, so strings and arrays go
    // through the same filter.
    return usable_terms(std::span<const Value>(&d, 1));
}

void flush_index(MacroRunState& state) {
    // Translates the index's own error type into a script error. Both callers come here only after
    // they have found at least one usable term.
    try {
        fts::flush_description_index(*state.connection);
    } catch (const UserError& e) {
        raise(e.what());
    }
}

std::string phrase(std::string_view term) {
    // The quotes make the term a string in the FTS query syntax, so words such as OR and signs
    // such as * are searched as text. An inner quote is doubled: a"b becomes "a""b".
    std::string out = "\"";
    for (char c : term) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The one statement of a search and its parameters (all texts).
struct SearchStatement {
    std::string sql;
    // The position gives the placeholder: params[0] is bound to ?1, params[1] to ?2 and so on.
    std::vector<std::string> params;
};

SearchStatement compose_search(const std::vector<std::string>& terms, Mode mode, Scope scope) {
    // Used both between phrases in the MATCH expression and between conditions in SQL, as AND and
    // OR are written alike in the two.
    const char* joiner = mode == Mode::All ? " AND " : " OR ";
    std::string expression, conditions;
    SearchStatement out;
    std::vector<std::string> shorts;
    for (const auto& term : terms) {
        // A trigram index cannot find fewer than three characters, so shorter terms are compared
        // with instr. Characters are counted, not bytes: "äö" takes four bytes in UTF-8 but still
        // counts as two.
        if (scalar_count(term) >= 3) {
            if (!expression.empty()) expression += joiner;
            expression += phrase(term);
        } else {
            shorts.push_back(term);
        }
    }
    std::vector<std::string> subqueries;
    if (!expression.empty()) {
        // The expression goes in before the short terms, so its placeholder is always ?1.
        out.params.push_back(std::move(expression));
        // Naming the table instead of a column makes MATCH look in all indexed columns, which is
        // what Both needs.
        const char* column = scope == Scope::Long ? "long_plain" : scope == Scope::Short ? "short_plain" : "cache_desc_fts";
        subqueries.push_back(fmt::format("SELECT rowid FROM cache_desc_fts WHERE {} MATCH ?{}", column, 1));
    }
    for (auto& term : shorts) {
        out.params.push_back(std::move(term));
        // Taken after the push, so it is the number of the term just added: with a MATCH
        // expression the first short term is ?2, without one ?1. The parentheses in the Both form
        // keep its OR together when conditions are joined by AND.
        const size_t n = out.params.size();
        if (!conditions.empty()) conditions += joiner;
        if (scope == Scope::Long) conditions += fmt::format("instr(long_plain, ?{}) > 0", n);
        else if (scope == Scope::Short) conditions += fmt::format("instr(short_plain, ?{}) > 0", n);
        else conditions += fmt::format("(instr(short_plain, ?{0}) > 0 OR instr(long_plain, ?{0}) > 0)", n);
    }
    if (!conditions.empty()) subqueries.push_back("SELECT rowid FROM cache_desc_fts WHERE " + conditions);
    std::string joined;
    for (const auto& q : subqueries) {
        // Combines the long and short parts in the same sense as the joiner. "wald" and "ab" in
        // All mode give the rows matching ?1 INTERSECT the rows containing ?2.
        if (!joined.empty()) joined += mode == Mode::All ? " INTERSECT " : " UNION ";
        joined += q;
    }
    // The row ids of the index are the ids in caches, which is how the hits become codes. The term
    // list must not be empty, or there would be no subquery to put in the parentheses.
    out.sql = "SELECT gc_code FROM caches WHERE id IN (" + joined + ") ORDER BY gc_code ASC";
    return out;
}

Value search_descriptions(MacroRunState& state, const Value& terms_value, Mode mode, Scope scope) {
    const auto terms = terms_of(terms_value);
    // Without a usable term the result is an empty array, not every cache.
    if (terms.empty()) return Value::from_array({});
    flush_index(state);
    const SearchStatement search = compose_search(terms, mode, scope);
    std::optional<db::Statement> st;
    try {
        st.emplace(state.connection->prepare(search.sql));
        // Placeholders count from 1, the vector from 0. The vector is declared before the
        // statement and so outlives it.
        for (size_t i = 0; i < search.params.size(); ++i) st->bind(static_cast<int>(i + 1), search.params[i]);
    } catch (const db::SqliteError& e) {
        raise(fmt::format("Beschreibungssuche fehlgeschlagen: {}", e.what()));
    }
    rhai::Array codes;
    try {
        while (st->step()) codes.push_back(Value::from_string(caches::read_text_view(*st, 0)));
    } catch (const db::SqliteError& e) {
        raise(fmt::format("Zeilenfehler: {}", e.what()));
    }
    return Value::from_array(std::move(codes));
}

// The cache's row id, looked up exactly, then without regard to case.
std::optional<int64_t> indexed_cache_id(MacroRunState& state, std::string_view code) {
    // The exact spelling is tried first, so it wins over a code that differs only in case. The
    // second query runs only after a miss.
    for (const char* sql : {"SELECT id FROM caches WHERE gc_code = ?1 LIMIT 1",
                            "SELECT id FROM caches WHERE UPPER(gc_code) = UPPER(?1) LIMIT 1"}) {
        std::optional<CachedStatement> st;
        try {
            st.emplace(state, sql);
        } catch (const db::SqliteError& e) {
            raise(e.what());
        }
        auto id = db_step([&]() -> std::optional<int64_t> {
            (*st)->bind(1, code);
            if (!(*st)->step()) return std::nullopt;
            return caches::read_integer(**st, 0);
        });
        if (id) return id;
    }
    return std::nullopt;
}

bool read_description_texts(MacroRunState& state, std::string_view code, const Value& terms_value, Mode mode,
                            Scope scope) {
    const auto terms = terms_of(terms_value);
    // This has to end the check early: with no terms, the loop below would run zero times and All
    // mode would answer true.
    if (terms.empty()) return false;
    flush_index(state);
    code = trim_white_space(code);
    if (code.empty()) return false;
    const auto id = indexed_cache_id(state, code);
    // An unknown cache is answered with false, as is one without a row in the index, so a loop
    // over many codes is not interrupted.
    if (!id) return false;
    std::optional<CachedStatement> st;
    try {
        st.emplace(state, "SELECT short_plain, long_plain FROM cache_desc_fts WHERE rowid = ?1");
    } catch (const db::SqliteError& e) {
        raise(e.what());
    }
    return db_step([&] {
        (*st)->bind(1, *id);
        if (!(*st)->step()) return false;
        // The two views point into the statement's current row, so the comparison is done before
        // the statement is stepped again or released.
        const std::string_view short_plain = caches::read_text_view(**st, 0);
        const std::string_view long_plain = caches::read_text_view(**st, 1);
        // Compares plain substrings. It relies on the terms having been lower-cased like the
        // indexed text, and in scope Both a hit in either text is enough.
        auto matches = [&](const std::string& term) {
            if (scope != Scope::Long && short_plain.find(term) != std::string_view::npos) return true;
            return scope != Scope::Short && long_plain.find(term) != std::string_view::npos;
        };
        for (const auto& term : terms) {
            const bool hit = matches(term);
            if (mode == Mode::Any && hit) return true;
            if (mode == Mode::All && !hit) return false;
        }
        // Getting here means that no term decided the result early: in All mode each one was
        // found, in Any mode none was.
        return mode == Mode::All;
    });
}

template <Mode M>
Value search(MacroRunContext& r, rhai::NativeCall&, Args a) {
    // The first argument is passed on unconverted because it is a string in some forms and an
    // array in others; terms_of handles both.
    return search_descriptions(r.state, a[0], M, a.size() > 1 ? read_scope(arg_text(a, 1)) : Scope::Both);
}

template <Mode M>
Value check(MacroRunContext& r, rhai::NativeCall&, Args a) {
    return Value::from_bool(read_description_texts(r.state, arg_text(a, 0), a[1], M,
                                                   a.size() > 2 ? read_scope(arg_text(a, 2)) : Scope::Both));
}

}  // namespace

std::vector<ScriptFunctionRow> description_search_function_rows() {
    constexpr auto S = ParamType::String;
    constexpr auto A = ParamType::Array;
    // A string argument counts as one term, spaces included, so "old mill" must appear in that
    // form. For a single term All and Any give the same result, which is why the plain forms can
    // use All.
    return {
        {"search_description", {S}, search<Mode::All>},
        {"search_description", {S, S}, search<Mode::All>},
        {"search_description_any", {A}, search<Mode::Any>},
        {"search_description_any", {A, S}, search<Mode::Any>},
        {"search_description_all", {A}, search<Mode::All>},
        {"search_description_all", {A, S}, search<Mode::All>},
        {"description_contains", {S, S}, check<Mode::All>},
        {"description_contains", {S, S, S}, check<Mode::All>},
        {"description_contains_any", {S, A}, check<Mode::Any>},
        {"description_contains_any", {S, A, S}, check<Mode::Any>},
        {"description_contains_all", {S, A}, check<Mode::All>},
        {"description_contains_all", {S, A, S}, check<Mode::All>},
    };
}

}  // namespace sorvane
