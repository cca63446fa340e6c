// Setters of one field or a small group of fields: coordinates, elevation, favourite points, name, status,
// found flag and date, the personal note, the user flag and the user data; and clearing every user flag.
// Each checks its arguments before it looks the code up, so a bad value is an error for any code.
#include "db/caches/cache_text.h"
#include "db/caches/column_reading.h"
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

using Binder = std::function<void(db::Statement&)>;

// Resolves the code and runs one UPDATE whose last parameter is the stored code; false for an unknown code.
bool update_one(MacroRunState& state, std::string_view code_text, std::string_view sql, int code_param,
                const Binder& bind) {
    return writing_call(state, [&] {
        auto code = resolve_gc_code(state, code_text);
        if (!code) return false;
        db_step([&] {
            auto st = state.connection->prepare(sql);
            bind(st);
            st.bind(code_param, *code);
            st.run();
        });
        record_changed(state, *code);
        return true;
    });
}

Value answer(bool b) { return Value::from_bool(b); }

bool valid_coords(double lat, double lon) { return std::abs(lat) <= 90 && std::abs(lon) <= 180; }

Value set_coords(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const double lat = arg(a, 1).as_float(), lon = arg(a, 2).as_float();
    if (!valid_coords(lat, lon)) raise("set_coords(): Ungültige Koordinaten (Lat -90..90, Lon -180..180).");
    const char* sql = "UPDATE caches SET lat = ?1, lon = ?2 WHERE gc_code = ?3";
    if (a.size() > 3)
        sql = arg(a, 3).as_bool()
                  ? "UPDATE caches SET orig_lat = COALESCE(orig_lat, lat), orig_lon = COALESCE(orig_lon, lon), lat = ?1, lon = ?2, has_corrected_coords = 1 WHERE gc_code = ?3"
                  : "UPDATE caches SET lat = ?1, lon = ?2, has_corrected_coords = 0, orig_lat = NULL, orig_lon = NULL WHERE gc_code = ?3";
    return answer(update_one(r.state, arg_text(a, 0), sql, 3, [&](db::Statement& st) { st.bind(1, lat).bind(2, lon); }));
}

Value set_elevation(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const Value& v = arg(a, 1);
    std::optional<double> meters;
    if (v.is_float()) meters = v.as_float();
    else if (v.is_int()) meters = static_cast<double>(v.as_int());
    else if (!v.is_unit()) raise("set_elevation(): Höhe muss eine Zahl (Meter) oder () zum Leeren sein.");
    if (meters && !(std::isfinite(*meters) && *meters >= -500 && *meters <= 9000))
        raise("set_elevation(): Höhe muss zwischen -500 und 9000 Metern liegen.");
    if (meters) meters = round_to_tenth(*meters);
    return answer(update_one(r.state, arg_text(a, 0), "UPDATE caches SET elevation = ?1 WHERE gc_code = ?2", 2,
                             [&](db::Statement& st) { st.bind(1, meters); }));
}

Value set_favorite_points(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const int64_t points = arg(a, 1).as_int();
    if (points < 0) raise("set_favorite_points(): Favoritenpunkte dürfen nicht negativ sein.");
    return answer(update_one(r.state, arg_text(a, 0), "UPDATE caches SET favorite_points = ?1 WHERE gc_code = ?2", 2,
                             [&](db::Statement& st) { st.bind(1, points); }));
}

Value set_name(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const std::string_view name = trim_white_space(arg_text(a, 1));
    if (name.empty()) raise("set_name(): Cache-Name darf nicht leer sein.");
    return answer(update_one(r.state, arg_text(a, 0), "UPDATE caches SET name = ?1 WHERE gc_code = ?2", 2,
                             [&](db::Statement& st) { st.bind(1, name); }));
}

Value set_status(MacroRunContext& r, rhai::NativeCall&, Args a) {
    std::pair<bool, bool> flags;
    if (a.size() == 3) {
        flags = {arg(a, 1).as_bool(), arg(a, 2).as_bool()};
    } else {
        auto mapped = status_flags(arg_text(a, 1));
        if (!mapped) raise("set_status(): Status muss \"active\", \"disabled\" oder \"archived\" sein.");
        flags = *mapped;
    }
    return answer(update_one(r.state, arg_text(a, 0), "UPDATE caches SET available = ?1, archived = ?2 WHERE gc_code = ?3",
                             3, [&](db::Statement& st) { st.bind(1, flags.first).bind(2, flags.second); }));
}

// The trimmed text, or NULL when blank.
Binder trimmed_or_null(std::string_view text) {
    return [t = trim_white_space(text)](db::Statement& st) {
        if (t.empty()) st.bind_null(1);
        else st.bind(1, t);
    };
}

Value set_personal_note(MacroRunContext& r, rhai::NativeCall&, Args a) {
    return answer(update_one(r.state, arg_text(a, 0), "UPDATE caches SET personal_note = ?1 WHERE gc_code = ?2", 2,
                             trimmed_or_null(arg_text(a, 1))));
}

// The current text of one column of a cache; NULL reads as empty. A failing read (or a stored value that is
// not text) raises, so that an append never overwrites what it could not read.
std::string current_text(MacroRunState& state, const std::string& column, const std::string& code) {
    return db_step([&] {
        auto st = state.connection->prepare(fmt::format("SELECT {} FROM caches WHERE gc_code = ?1", column));
        st.bind(1, code);
        if (!st.step()) return std::string();
        return caches::read_opt_text(st, 0).value_or(std::string());
    });
}

// Appends under the stored code: `combine` makes the new value from the current one.
bool append_to(MacroRunState& state, std::string_view code_text, const std::string& column,
               const std::function<std::string(const std::string&)>& combine) {
    return writing_call(state, [&] {
        auto code = resolve_gc_code(state, code_text);
        if (!code) return false;
        const std::string value = combine(current_text(state, column, *code));
        db_step([&] {
            auto st = state.connection->prepare(fmt::format("UPDATE caches SET {} = ?1 WHERE gc_code = ?2", column));
            st.bind(1, value).bind(2, *code);
            st.run();
        });
        record_changed(state, *code);
        return true;
    });
}

Value append_personal_note(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const std::string line(trim_white_space(arg_text(a, 1)));
    if (line.empty()) return answer(false);
    return answer(append_to(r.state, arg_text(a, 0), "personal_note", [&](const std::string& current) {
        const std::string_view note = trim_white_space(current);
        return note.empty() ? line : std::string(note) + "\n" + line;
    }));
}

std::string user_data_column(std::string_view fn, int64_t slot) {
    if (slot < 1 || slot > 4) raise(fmt::format("{}(): slot muss zwischen 1 und 4 liegen.", fn));
    return fmt::format("user_data_{}", slot);
}

Value set_user_data(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const std::string column = user_data_column("set_user_data", arg(a, 1).as_int());
    const std::string_view text = arg_text(a, 2);
    return answer(update_one(r.state, arg_text(a, 0), fmt::format("UPDATE caches SET {} = ?1 WHERE gc_code = ?2", column), 2,
                             [&](db::Statement& st) {
                                 if (trim_white_space(text).empty()) st.bind_null(1);
                                 else st.bind(1, text);
                             }));
}

Value append_user_data(MacroRunContext& r, rhai::NativeCall&, Args a) {
    const std::string column = user_data_column("append_user_data", arg(a, 1).as_int());
    const std::string text(arg_text(a, 2));
    if (trim_white_space(text).empty()) return answer(false);
    return answer(append_to(r.state, arg_text(a, 0), column, [&](const std::string& current) {
        return trim_white_space(current).empty() ? text : current + "\n" + text;
    }));
}

Value clear_all_user_flags(MacroRunContext& r, rhai::NativeCall&, Args) {
    return writing_call(r.state, [&] {
        const auto codes = db_step([&] {
            std::vector<std::string> flagged;
            auto st = r.state.connection->prepare("SELECT gc_code FROM caches WHERE user_flag != 0");
            while (st.step()) flagged.emplace_back(caches::read_text_view(st, 0));
            return flagged;
        });
        if (codes.empty()) return Value::from_int(0);
        const int64_t cleared = db_step([&] { return r.state.connection->prepare("UPDATE caches SET user_flag = 0 WHERE user_flag != 0").run(); });
        for (const auto& code : codes) record_changed(r.state, code);
        return Value::from_int(cleared);
    });
}

template <const char* Sql>
Value set_flag(MacroRunContext& r, rhai::NativeCall&, Args a) {
    return answer(update_one(r.state, arg_text(a, 0), Sql, 2, [&](db::Statement& st) { st.bind(1, arg(a, 1).as_bool()); }));
}
constexpr char kSetUserFlag[] = "UPDATE caches SET user_flag = ?1 WHERE gc_code = ?2";
constexpr char kSetFound[] = "UPDATE caches SET found = ?1 WHERE gc_code = ?2";

constexpr auto S = ParamType::String;
constexpr auto I = ParamType::Int;
constexpr auto B = ParamType::Bool;
constexpr auto F = ParamType::Float;

}  // namespace

std::vector<ScriptFunctionRow> cache_setter_function_rows() {
    return {
        {"set_user_data", {S, I, S}, set_user_data},
        {"append_user_data", {S, I, S}, append_user_data},
        {"set_user_flag", {S, B}, set_flag<kSetUserFlag>},
        {"clear_all_user_flags", {}, clear_all_user_flags},
        {"set_personal_note", {S, S}, set_personal_note},
        {"append_personal_note", {S, S}, append_personal_note},
        {"clear_personal_note", {S}, [](MacroRunContext& r, rhai::NativeCall&, Args a) {
             return answer(update_one(r.state, arg_text(a, 0), "UPDATE caches SET personal_note = NULL WHERE gc_code = ?1", 1,
                                      [](db::Statement&) {}));
         }},
        {"set_found", {S, B}, set_flag<kSetFound>},
        {"set_found_date", {S, S}, [](MacroRunContext& r, rhai::NativeCall&, Args a) {
             return answer(update_one(r.state, arg_text(a, 0), "UPDATE caches SET found_date = ?1 WHERE gc_code = ?2", 2,
                                      trimmed_or_null(arg_text(a, 1))));
         }},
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
