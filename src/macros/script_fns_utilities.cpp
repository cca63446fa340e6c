// Script utility functions: distances and bearings, the home coordinates, rot13, strip_html, round and the
// lenient conversions to_int/to_float; and sleep.
#include "macros/script_functions.h"
#include "macros/script_values.h"
#include "util/unicode_text.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace sorvane {

namespace {

using rhai::ParamType;
using rhai::Value;
constexpr auto F = ParamType::Float;
using Args = std::span<Value>;

constexpr double kToRadians = 0.017453292519943295;
constexpr double kToDegrees = 57.29577951308232;
// The diameter, because the haversine formula multiplies the arc sine by twice the radius.
constexpr double kEarthDiameterKm = 12742.0176;

double f(const Value& v) { return v.deref().as_float(); }

// Great-circle distance on a sphere by the haversine formula, with coordinates in degrees. From
// (0, 0) to (0, 1), h1 is 0 and h2 is sin(0.5°), so the arc sine gives about 0.0087266 and the
// result is about 111.195 km. The squared sines make the order of the points irrelevant and need
// no special case at the 180° meridian.
double distance_km(double lat1, double lon1, double lat2, double lon2) {
    const double h1 = std::sin(((lat2 - lat1) * kToRadians) * 0.5);
    const double h2 = std::sin(((lon2 - lon1) * kToRadians) * 0.5);
    const double c1 = std::cos(lat1 * kToRadians);
    const double c2 = std::cos(lat2 * kToRadians);
    const double a = h2 * h2 * (c2 * c1) + h1 * h1;
    return std::asin(std::sqrt(a)) * kEarthDiameterKm;
}

// Initial direction from the first point to the second, in degrees clockwise from north. Two equal
// points on the equator give 0, as atan2(0, 0) is 0.
double bearing(double lat1, double lon1, double lat2, double lon2) {
    const double phi1 = lat1 * kToRadians, phi2 = lat2 * kToRadians, dl = (lon2 - lon1) * kToRadians;
    const double y = std::sin(dl) * std::cos(phi2);
    const double x = std::cos(phi1) * std::sin(phi2) - std::cos(dl) * (std::sin(phi1) * std::cos(phi2));
    const double theta = std::atan2(y, x) * kToDegrees;
    // atan2 yields -180 to 180; the shift and fmod bring this into 0 up to but not including 360.
    // Due west is -90, which becomes 270, while 90 becomes 450 and then 90 again.
    return std::fmod(theta + 360.0, 360.0);
}

// Text in square brackets stays readable: "Uryyb [Tip] a" becomes "Hello [Tip] n". The state is a
// flag, not a depth, so the first ']' ends the bracket, and a '[' without a partner leaves the
// rest unchanged. Bytes outside the ASCII letters pass through, so UTF-8 text stays intact.
std::string rot13(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool bracketed = false;
    for (char c : text) {
        if (c == '[') bracketed = true;
        else if (c == ']') bracketed = false;
        else if (!bracketed && c >= 'a' && c <= 'z') c = static_cast<char>('a' + (c - 'a' + 13) % 26);
        else if (!bracketed && c >= 'A' && c <= 'Z') c = static_cast<char>('A' + (c - 'A' + 13) % 26);
        out += c;
    }
    return out;
}

// Goes through the text once from left to right and does not search inserted text again. The
// searched text must not be empty: find would hit at pos each time and the loop would never
// advance.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
    std::string out;
    size_t pos = 0;
    for (size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(s, pos, hit - pos);
        out.append(to);
    }
    out.append(s, pos, std::string::npos);
    s = std::move(out);
}

std::string strip_html(std::string_view html) {
    std::string out;
    bool in_tag = false;
    for (char c : html) {
        if (c == '<') {
            // The space keeps words apart that only a tag separated: "a<br>b" must not become
            // "ab".
            out += ' ';
            in_tag = true;
        } else if (c == '>') {
            in_tag = false;
        } else if (!in_tag) {
            out += c;
        }
    }
    static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
        {"&nbsp;", " "}, {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}};
    // Entities are decoded only after the tags are gone; otherwise the "<b>" made from "&lt;b&gt;"
    // would be removed as a tag. White space is folded last, so it also covers the spaces that
    // tags and "&nbsp;" leave behind.
    for (const auto& [entity, text] : kEntities) replace_all(out, entity, text);
    return fold_white_space(out);
}

double round_to(double x, int64_t decimals) {
    // Decimals outside 0 to 8 are clamped: -2 counts as 0 and 12 as 8. With 3.14159 and 2, the
    // factor is 100 and 314.159 rounds to 314, giving 3.14. Halves round away from zero.
    const double factor = std::pow(10.0, static_cast<double>(std::clamp<int64_t>(decimals, 0, 8)));
    return std::round(x * factor) / factor;
}

// Tries an exact integer first and falls back to a rounded float. Pure digits avoid the double,
// which can't hold every integer above 2^53. Text that does not parse gives 0.
int64_t text_to_int(std::string_view text) {
    const std::string s = number_text(text);
    size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    // False for empty text and for a lone sign, so both go on to the float path.
    bool digits = i < s.size();
    for (size_t j = i; j < s.size(); ++j) digits = digits && std::isdigit(static_cast<unsigned char>(s[j]));
    if (digits) {
        // strtoll sets errno on overflow but does not clear it on success, so an old value would
        // look like a failure. A number too large for int64 falls through to the float path and
        // ends at the limit there.
        errno = 0;
        char* end = nullptr;
        const long long n = std::strtoll(s.c_str(), &end, 10);
        if (errno == 0) return n;
    }
    auto x = parse_float_text(s);
    if (!x || std::isnan(*x)) return 0;
    const double r = std::round(*x);
    // As a double this literal is 2^63, one more than the largest int64, so >= is needed. Casting
    // a value outside the range would be undefined behaviour.
    if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(r);
}

bool is_number_or_char(const Value& v) { return v.is_int() || v.is_float() || v.is_char(); }

Value to_int(MacroRunContext&, rhai::NativeCall& call, Args a) {
    const Value& v = a[0].deref();
    if (is_number_or_char(v)) return call.call_by_name("to_int", {v});  // the engine's own conversion
    if (v.is_bool()) return Value::from_int(v.as_bool() ? 1 : 0);
    if (v.is_string()) return Value::from_int(text_to_int(v.as_string()));
    return Value::from_int(0);
}

// Text that is no number gives 0.0 instead of an error. Bools and chars also give 0.0 here,
// although to_int converts them.
Value to_float(MacroRunContext&, rhai::NativeCall& call, Args a) {
    const Value& v = a[0].deref();
    if (v.is_int() || v.is_float()) return call.call_by_name("to_float", {v});
    if (v.is_string()) return Value::from_float(parse_float_text(number_text(v.as_string())).value_or(0.0));
    return Value::from_float(0.0);
}

// The home value must be tested by the caller as well, since its argument is evaluated before this
// check; the 0 passed without home coordinates is never returned.
Value optional_float(const HomeCoords& home, double value) { return home ? Value::from_float(value) : Value(); }

// A wait of the script; a stop of the run ends it early.
void sleep_for(MacroRunContext& run, rhai::NativeCall& call, std::chrono::nanoseconds duration) {
    run.wait_outside_snapshot([&] { run.cancel.sleep_for(duration); }, call.position());
}

}  // namespace

std::vector<ScriptFunctionRow> utility_function_rows() {
    return {
        {"distance_km", {F, F, F, F}, [](MacroRunContext&, rhai::NativeCall&, Args a) {
             return Value::from_float(distance_km(f(a[0]), f(a[1]), f(a[2]), f(a[3])));
         }},
        {"bearing", {F, F, F, F}, [](MacroRunContext&, rhai::NativeCall&, Args a) {
             return Value::from_float(bearing(f(a[0]), f(a[1]), f(a[2]), f(a[3])));
         }},
        {"has_home_coords", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) { return Value::from_bool(r.home.has_value()); }},
        {"home_lat", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) { return optional_float(r.home, r.home ? r.home->first : 0); }},
        {"home_lon", {}, [](MacroRunContext& r, rhai::NativeCall&, Args) { return optional_float(r.home, r.home ? r.home->second : 0); }},
        {"distance_from_home", {F, F}, [](MacroRunContext& r, rhai::NativeCall&, Args a) {
             // Home is the starting point, and without home coordinates the script gets the empty
             // Value() rather than an error.
             return r.home ? Value::from_float(distance_km(r.home->first, r.home->second, f(a[0]), f(a[1]))) : Value();
         }},
        {"bearing_from_home", {F, F}, [](MacroRunContext& r, rhai::NativeCall&, Args a) {
             return r.home ? Value::from_float(bearing(r.home->first, r.home->second, f(a[0]), f(a[1]))) : Value();
         }},
        {"rot13", {ParamType::String}, [](MacroRunContext&, rhai::NativeCall&, Args a) {
             return Value::from_string(rot13(a[0].deref().as_string()));
         }},
        {"strip_html", {ParamType::String}, [](MacroRunContext&, rhai::NativeCall&, Args a) {
             return Value::from_string(strip_html(a[0].deref().as_string()));
         }},
        {"round", {F, ParamType::Int}, [](MacroRunContext&, rhai::NativeCall&, Args a) {
             return Value::from_float(round_to(f(a[0]), a[1].deref().as_int()));
         }},
        {"to_int", {ParamType::Any}, to_int},
        {"to_float", {ParamType::Any}, to_float},
    };
}

std::vector<ScriptFunctionRow> sleep_function_rows() {
    return {
        {"sleep", {ParamType::Int}, [](MacroRunContext& r, rhai::NativeCall& c, Args a) {
             const int64_t ms = a[0].deref().as_int();
             // Zero and negative times return at once without entering the wait.
             if (ms > 0) sleep_for(r, c, std::chrono::milliseconds(std::min<int64_t>(ms, 30'000)));
             return Value();
         }},
        // Seconds, as the language's own sleep takes them, but under the same 30-second cap.
        {"sleep", {F}, [](MacroRunContext& r, rhai::NativeCall& c, Args a) {
             const double seconds = f(a[0]);
             if (seconds > 0) {
                 // Capped before the conversion, so a huge or infinite number can't overflow the
                 // integer nanoseconds; 0.25 becomes 250,000,000. NaN fails the test above and
                 // does not wait.
                 const double capped = std::min(seconds, 30.0);
                 sleep_for(r, c, std::chrono::nanoseconds(static_cast<int64_t>(capped * 1e9)));
             }
             return Value();
         }},
    };
}

}  // namespace sorvane
