/*
 * Reads what scripts pass to the cache functions and keeps the bookkeeping of a run. Database work
 * goes through db_step, and values of the wrong kind go through raise, so both kinds of failure
 * reach the script as a ScriptError with German text. The map readers return nullopt for () or
 * blank text, which leaves the caller to decide what no value means. MacroRunState carries the
 * shared state: the connection, its statement cache and the sets of changed and deleted codes.
 */
#include "macros/cache_api.h"

#include "util/ascii_text.h"
#include "db/caches/code_lookup.h"
#include "db/caches/column_reading.h"
#include "macros/script_values.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace sorvane::cache_api {

void throw_db_error(const std::exception& error) { raise(fmt::format("DB-Fehler: {}", error.what())); }

namespace {

std::optional<std::string> stored_code(MacroRunState& state, std::string_view sql, std::string_view text) {
    return db_step([&]() -> std::optional<std::string> {
        CachedStatement st(state, sql);
        st->bind(1, text);
        if (!st->step()) return std::nullopt;
        // The text is copied while the statement is still in use; leaving the lambda ends that use
        // and resets the statement.
        return std::string(caches::read_text_view(*st, 0));
    });
}

}  // namespace

std::optional<std::string> resolve_gc_code(MacroRunState& state, std::string_view code) {
    // The lambda runs each attempt on the run's own connection, so the lookup also sees rows the
    // script has written but not yet committed.
    return caches::find_code_as_script_gives_it(
        [&state](const char* sql, std::string_view text) { return stored_code(state, sql, text); }, code);
}

const Value* map_find(const rhai::Map& map, std::string_view key) {
    auto it = map.find(key);
    // A key that holds () still gives a non-null pointer, so callers can tell it from an absent
    // key.
    return it == map.end() ? nullptr : &it->second.deref();
}

std::optional<std::string> map_text_field(const Value& value, std::string_view key) {
    const Value& v = value.deref();
    if (v.is_unit()) return std::nullopt;
    if (!v.is_string()) raise(fmt::format("Feld '{}': Text oder () erwartet.", key));
    if (trim_white_space(v.as_string()).empty()) return std::nullopt;
    // Only the blank test trims; the returned text keeps its outer spaces.
    return std::string(v.as_string());
}

bool map_bool_field(const Value& value, std::string_view key) {
    const Value& v = value.deref();
    if (v.is_bool()) return v.as_bool();
    if (v.is_int()) return v.as_int() != 0;
    raise(fmt::format("Feld '{}': Boolean (true/false) erwartet.", key));
}

std::optional<double> map_number_field(const Value& value, std::string_view key) {
    const Value& v = value.deref();
    if (v.is_unit()) return std::nullopt;
    if (v.is_int()) return static_cast<double>(v.as_int());
    if (v.is_float()) {
        if (!std::isfinite(v.as_float())) raise(fmt::format("Feld '{}': Ungültige Zahl.", key));
        return v.as_float();
    }
    if (!v.is_string()) raise(fmt::format("Feld '{}': Zahl oder () erwartet.", key));
    const std::string text = number_text(v.as_string());
    if (text.empty()) return std::nullopt;
    auto x = parse_float_text(text);
    // The message quotes the script's own text, not the form number_text made of it.
    if (!x || !std::isfinite(*x)) raise(fmt::format("Feld '{}': Ungültige Zahl '{}'.", key, v.as_string()));
    return *x;
}

std::optional<int64_t> map_integer_field(const Value& value, std::string_view key) {
    const Value& v = value.deref();
    if (v.is_unit()) return std::nullopt;
    if (v.is_int()) return v.as_int();
    if (v.is_float()) {
        const double x = v.as_float();
        if (!std::isfinite(x)) raise(fmt::format("Feld '{}': Ungültige Ganzzahl.", key));
        const double r = std::round(x);
        // The limit as a double is 2^63, one more than int64_t can hold, so this test must come
        // before the cast, which would be undefined there. Smaller values round half away from
        // zero: 2.5 gives 3 and -2.5 gives -3.
        if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
        if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(r);
    }
    if (!v.is_string()) raise(fmt::format("Feld '{}': Ganzzahl oder () erwartet.", key));
    const std::string text(trim_white_space(v.as_string()));
    if (text.empty()) return std::nullopt;
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    bool digits = i < text.size();
    // strtoll alone would stop quietly at the first foreign character, so "12.0" is refused here
    // although the float 12.0 is accepted. A lone sign has no digits and is refused too.
    for (size_t j = i; j < text.size(); ++j) digits = digits && text[j] >= '0' && text[j] <= '9';
    if (digits) {
        // strtoll sets errno only on overflow and does not clear it, so an old value would look
        // like a failure. Text out of range raises, whereas a float out of range is clamped.
        errno = 0;
        char* end = nullptr;
        const long long n = std::strtoll(text.c_str(), &end, 10);
        if (errno == 0 && end == text.c_str() + text.size()) return n;
    }
    raise(fmt::format("Feld '{}': Ungültige Ganzzahl '{}'.", key, v.as_string()));
}

std::optional<std::pair<bool, bool>> status_flags(std::string_view word) {
    const std::string w = ascii_lower(trim_white_space(word));
    if (w == "active" || w == "available") return std::make_pair(true, false);
    if (w == "disabled") return std::make_pair(false, false);
    if (w == "archived") return std::make_pair(false, true);
    return std::nullopt;
}

double round_to_tenth(double x) { return std::round(x * 10.0) / 10.0; }

void record_changed(MacroRunState& state, const std::string& code) { state.changed_codes.insert(code); }

void record_deleted(MacroRunState& state, const std::string& code) {
    // A code that was changed and then deleted in the same run is reported as deleted only.
    state.changed_codes.erase(code);
    state.deleted_codes.insert(code);
}

CallSavepoint::CallSavepoint(MacroRunState& state) {
    if (state.call_savepoints) db_step([&] { savepoint_.emplace(*state.connection, "macro_call"); });
}

void CallSavepoint::release() {
    if (!savepoint_) return;
    // The member is cleared only after a successful release; if that throws, the savepoint is
    // still held while the error unwinds.
    db_step([&] { savepoint_->release(); });
    savepoint_.reset();
}

}  // namespace sorvane::cache_api
