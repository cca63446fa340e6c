// Setters of one field or a small group of fields: coordinates, elevation, favourite points, name, status,
// found flag and date, the personal note, the user flag and the user data; and clearing every user flag.
// Each checks its arguments before it looks the code up, so a bad value is an error for any code.
#include "db/caches/field_writes.h"
#include "macros/cache_api.h"
#include "macros/script_functions.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <cmath>

namespace sorvane {

namespace {

using namespace cache_api;
using rhai::ParamType;
using Args = std::span<Value>;

// One write of the store on the run's connection, given the stored code.
using Write = std::function<void(db::Connection&, const std::string& code)>;

// Resolves the code and runs one write of the store; false for an unknown code.
bool update_one(MacroRunState& state, std::string_view code_text, const Write& write) {
    // Looking the code up, writing and recording all happen inside one writing_call. The lambda
    // gives false for an unknown code before any write, and true once the write has returned.
    return writing_call(state, [&] {
        auto code = resolve_gc_code(state, code_text);
        if (!code) return false;
        // The write gets the stored code and not the script's spelling, so the store's functions
        // can compare it exactly.
        db_step([&] { write(*state.connection, *code); });
        // Recording comes after the write, so an exception from the write leaves the cache
        // unrecorded.
        record_changed(state, *code);
        return true;
    });
}

// Turns the outcome into the script's result: true means that the write ran, false that the code
// was unknown or that a blank text was given to an append.
Value answer(bool b) { return Value::from_bool(b); }

// The limits themselves are allowed, so 90 and -180 pass. A NaN fails because its comparison with
// a limit is false, and an infinity fails as too large.
bool valid_coords(double lat, double lon) { return std::abs(lat) <= 90 && std::abs(lon) <= 180; }

Value set_coords(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const double lat = arg(a, 1).as_float(), lon = arg(a, 2).as_float();
    if (!valid_coords(lat, lon)) raise("set_coords(): Ungültige Koordinaten (Lat -90..90, Lon -180..180).");
    // One of three writes of the same signature is chosen here: without a fourth argument it stays
    // write_coords, with true it becomes the corrected write and with false the uncorrected one.
    // An absent flag is therefore not the same as false.
    auto* write = &caches::write_coords;
    if (a.size() > 3) write = arg(a, 3).as_bool() ? &caches::write_corrected_coords : &caches::write_uncorrected_coords;
    return answer(update_one(r.state, arg_text(a, 0),
                             [&](db::Connection& conn, const std::string& code) { write(conn, code, lat, lon); }));
}

Value set_elevation(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const Value& v = arg(a, 1);
    // Stays empty when the script passes (), and the empty value then goes to the store to clear
    // the field. An Int is widened, so 120 and 120.0 give the same result.
    std::optional<double> meters;
    if (v.is_float()) meters = v.as_float();
    else if (v.is_int()) meters = static_cast<double>(v.as_int());
    else if (!v.is_unit()) raise("set_elevation(): Höhe muss eine Zahl (Meter) oder () zum Leeren sein.");
    // The range applies to the value as given, before rounding: 9000.04 is an error although it
    // would round to 9000. The isfinite test gives NaN and the infinities the same message.
    if (meters && !(std::isfinite(*meters) && *meters >= -500 && *meters <= 9000))
        raise("set_elevation(): Höhe muss zwischen -500 und 9000 Metern liegen.");
    // Rounded only after the check, so the value handed to the store has the tenth of a metre as
    // its finest step.
    if (meters) meters = round_to_tenth(*meters);
    return answer(update_one(r.state, arg_text(a, 0),
                             [&](db::Connection& conn, const std::string& code) { caches::write_elevation(conn, code, meters); }));
}

Value set_favorite_points(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const int64_t points = arg(a, 1).as_int();
    // Zero is a valid count; only values below it are refused.
    if (points < 0) raise("set_favorite_points(): Favoritenpunkte dürfen nicht negativ sein.");
    return answer(update_one(r.state, arg_text(a, 0), [&](db::Connection& conn, const std::string& code) {
        caches::write_favorite_points(conn, code, points);
    }));
}

Value set_name(MacroRunContext& r, rhai::NativeCall&, Args a) {
    // The trimmed view is what gets stored, so "  Old Mill " becomes "Old Mill". It points into
    // the argument's text, which stays alive until the write is done.
    const std::string_view name = trim_white_space(arg_text(a, 1));
    // Unlike the note or the found date, a name cannot be cleared: a blank one raises instead of
    // storing none.
    if (name.empty()) raise("set_name(): Cache-Name darf nicht leer sein.");
    return answer(update_one(r.state, arg_text(a, 0),
                             [&](db::Connection& conn, const std::string& code) { caches::write_name(conn, code, name); }));
}

Value set_status(MacroRunContext& r, rhai::NativeCall&, Args a) {
    std::pair<bool, bool> flags;
    // Both script forms of set_status arrive here and only the argument count tells them apart:
    // three means the code and two flags, two means the code and a status word.
    if (a.size() == 3) {
        flags = {arg(a, 1).as_bool(), arg(a, 2).as_bool()};
    } else {
        auto mapped = status_flags(arg_text(a, 1));
        // An unknown word raises before the code is looked up, so a misspelt status is reported
        // even for a cache that does not exist.
        if (!mapped) raise("set_status(): Status muss \"active\", \"disabled\" oder \"archived\" sein.");
        flags = *mapped;
    }
    return answer(update_one(r.state, arg_text(a, 0), [&](db::Connection& conn, const std::string& code) {
        // The order of the pair matters: the first flag of the script call, or of status_flags, is
        // passed first to the store.
        caches::write_status(conn, code, flags.first, flags.second);
    }));
}

// The trimmed text, or none when blank.
std::optional<std::string_view> trimmed_or_none(std::string_view text) {
    const std::string_view t = trim_white_space(text);
    if (t.empty()) return std::nullopt;
    return t;
}

using TextWrite = int64_t (*)(db::Connection&, std::string_view, std::optional<std::string_view>);

// Stores the trimmed text (NULL when blank) through one of the store's text writes.
template <TextWrite Write>
Value set_trimmed_text(MacroRunContext& r, rhai::NativeCall&, Args a) {
    // The trimming is done before update_one runs, and a blank text is no error: it goes to the
    // store as none, which is how a script can empty the field.
    const auto text = trimmed_or_none(arg_text(a, 1));
    return answer(update_one(r.state, arg_text(a, 0), [&](db::Connection& conn, const std::string& code) { Write(conn, code, text); }));
}

// Appends under the stored code: `read` gives the current value (a failing read, or a stored value that is
// not text, raises, so that an append never overwrites what it could not read), `combine` makes the new one
// from it and `write` stores it.
using Read = std::function<std::string(db::Connection&, const std::string& code)>;
using WriteText = std::function<void(db::Connection&, const std::string& code, const std::string& value)>;

bool append_to(MacroRunState& state, std::string_view code_text, const Read& read,
               const std::function<std::string(const std::string&)>& combine, const WriteText& write) {
    return writing_call(state, [&] {
        auto code = resolve_gc_code(state, code_text);
        if (!code) return false;
        // Read, combine and write run in this order in a single step. If the read throws, neither
        // combine nor write is reached, so the stored text stays as it was.
        db_step([&] { write(*state.connection, *code, combine(read(*state.connection, *code))); });
        record_changed(state, *code);
        return true;
    });
}

Value append_personal_note(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const std::string line(trim_white_space(arg_text(a, 1)));
    // A blank line has nothing to append, so the call ends before the code lookup: no write, no
    // recorded change, and false even for a known cache.
    if (line.empty()) return answer(false);
    return answer(append_to(
        r.state, arg_text(a, 0), caches::read_personal_note,
        [&](const std::string& current) {
            // The old note is trimmed before joining, so line breaks at its end do not pile up:
            // "A\n\n" plus " B " gives "A\nB". A blank note is replaced by the line alone, without
            // a leading line break.
            const std::string_view note = trim_white_space(current);
            return note.empty() ? line : std::string(note) + "\n" + line;
        },
        [](db::Connection& conn, const std::string& code, const std::string& value) {
            caches::write_personal_note(conn, code, value);
        }));
}

int user_data_slot(std::string_view fn, int64_t slot) {
    // The function name is passed in so that the message names the call the script made. Both user
    // data functions use this check and accept slots 1 to 4.
    if (slot < 1 || slot > 4) raise(fmt::format("{}(): slot muss zwischen 1 und 4 liegen.", fn));
    // The cast from 64 bits cannot change the value, as the range check has already run.
    return static_cast<int>(slot);
}

Value set_user_data(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const int slot = user_data_slot("set_user_data", arg(a, 1).as_int());
    const std::string_view text = arg_text(a, 2);
    // Trimming serves only to detect a blank text. A text with content is stored as given, with
    // the white space around it, while a blank one is stored as none.
    const auto stored = trim_white_space(text).empty() ? std::nullopt : std::optional(text);
    return answer(update_one(r.state, arg_text(a, 0), [&](db::Connection& conn, const std::string& code) {
        caches::write_user_data(conn, code, slot, stored);
    }));
}

Value append_user_data(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const int slot = user_data_slot("append_user_data", arg(a, 1).as_int());
    const std::string text(arg_text(a, 2));
    // As with the note, a blank text ends the call with false before any lookup, but the slot has
    // been checked by then, so a bad slot still raises.
    if (trim_white_space(text).empty()) return answer(false);
    // In contrast to the note, neither side is trimmed: "x " plus " y" becomes "x \n y". Only when
    // the slot holds nothing but white space does the new text replace it.
    return answer(append_to(
        r.state, arg_text(a, 0),
        [slot](db::Connection& conn, const std::string& code) { return caches::read_user_data(conn, code, slot); },
        [&](const std::string& current) { return trim_white_space(current).empty() ? text : current + "\n" + text; },
        [slot](db::Connection& conn, const std::string& code, const std::string& value) {
            caches::write_user_data(conn, code, slot, value);
        }));
}

Value clear_all_user_flags(MacroRunContext& r, rhai::NativeCall&, Args) {
    return writing_call(r.state, [&] {
        // The codes have to be read before the flags are cleared, since afterwards nothing would
        // tell which caches were flagged and need to be recorded as changed.
        const auto codes = db_step([&] { return caches::flagged_codes(*r.state.connection); });
        // With no flagged cache the clearing statement is skipped and the script gets 0.
        if (codes.empty()) return Value::from_int(0);
        const int64_t cleared = db_step([&] { return caches::clear_user_flags(*r.state.connection); });
        for (const auto& code : codes) record_changed(r.state, code);
        // The script receives the count reported by the clearing write, not the length of the code
        // list.
        return Value::from_int(cleared);
    });
}

using FlagWrite = int64_t (*)(db::Connection&, std::string_view, bool);

// The store's write is a template argument, so set_flag<caches::write_found> is a plain function
// of the handler signature that can stand in the table without a wrapper.
template <FlagWrite Write>
Value set_flag(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const bool flag = arg(a, 1).as_bool();
    return answer(update_one(r.state, arg_text(a, 0), [&](db::Connection& conn, const std::string& code) { Write(conn, code, flag); }));
}

constexpr auto S = ParamType::String;
constexpr auto I = ParamType::Int;
constexpr auto B = ParamType::Bool;
constexpr auto F = ParamType::Float;

}  // namespace

std::vector<ScriptFunctionRow> cache_setter_function_rows() {
    // The parameter lists have to agree with the argument counts the handlers test: set_coords
    // reads a flag only from a fourth argument, and set_status takes two flags only when it gets
    // three. set_elevation is declared with Any because it accepts Int, Float and () and does its
    // own type check.
    return {
        {"set_user_data", {S, I, S}, set_user_data},
        {"append_user_data", {S, I, S}, append_user_data},
        {"set_user_flag", {S, B}, set_flag<caches::write_user_flag>},
        {"clear_all_user_flags", {}, clear_all_user_flags},
        {"set_personal_note", {S, S}, set_trimmed_text<caches::write_personal_note>},
        {"append_personal_note", {S, S}, append_personal_note},
        {"clear_personal_note", {S}, [](MacroRunContext& r, rhai::NativeCall&, Args a) {
             return answer(update_one(r.state, arg_text(a, 0), [](db::Connection& conn, const std::string& code) {
                 // Passes none to the same write that set_personal_note uses, so clearing equals
                 // setting a blank note.
                 caches::write_personal_note(conn, code, std::nullopt);
             }));
         }},
        {"set_found", {S, B}, set_flag<caches::write_found>},
        {"set_found_date", {S, S}, set_trimmed_text<caches::write_found_date>},
        {"set_status", {S, B, B}, set_status},
        {"set_status", {S, S}, set_status},
        {"set_name", {S, S}, set_name},
        {"set_favorite_points", {S, I}, set_favorite_points},
        {"set_elevation", {S, ParamType::Any}, set_elevation},
        {"set_coords", {S, F, F, B}, set_coords},
        {"set_coords", {S, F, F}, set_coords},
    };
}

}  // namespace sorvane
