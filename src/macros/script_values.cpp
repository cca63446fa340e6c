/*
 * Translates between script values, JSON and plain text for the macro functions. Both directions
 * between JSON and script values walk nested arrays and objects recursively. The two
 * script-to-JSON conversions share one template and differ only in what they make of values JSON
 * has no form for. The number helpers are separate steps: number_text tidies what a person typed,
 * and parse_float_text then accepts or refuses the whole text.
 */
#include "macros/script_values.h"

#include "util/unicode_text.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace sorvane {

rhai::Value form_value_to_script(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return rhai::Value();
        case Json::value_t::boolean: return rhai::Value::from_bool(v.get<bool>());
        case Json::value_t::number_integer: return rhai::Value::from_int(v.get<int64_t>());
        // Only what fits a signed 64-bit integer stays an integer: 9223372036854775807 does, while
        // 9223372036854775808 would turn negative in the cast and so becomes a float.
        case Json::value_t::number_unsigned: {
            const uint64_t u = v.get<uint64_t>();
            if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                return rhai::Value::from_int(static_cast<int64_t>(u));
            return rhai::Value::from_float(static_cast<double>(u));
        }
        case Json::value_t::number_float: return rhai::Value::from_float(v.get<double>());
        case Json::value_t::string: return rhai::Value::from_string(v.get_ref<const std::string&>());
        case Json::value_t::array: {
            rhai::Array items;
            items.reserve(v.size());
            for (const auto& item : v) items.push_back(form_value_to_script(item));
            return rhai::Value::from_array(std::move(items));
        }
        case Json::value_t::object: {
            rhai::Map map;
            for (const auto& [key, item] : v.items()) map.insert_or_assign(key, form_value_to_script(item));
            return rhai::Value::from_map(std::move(map));
        }
        default: return rhai::Value();
    }
}

std::vector<std::string> project_gc_codes_from_script(const rhai::Array& items) {
    std::vector<std::string> codes;
    auto usable = [](const rhai::Value& v) {
        return v.type() == rhai::Type::String && !trim_white_space(v.as_string()).empty();
    };
    for (const auto& item : items) {
        // Both the item and a map's gc_code may be shared values, so each is dereferenced before
        // its type is tested. The blank test works on a trimmed view, but the untrimmed text is
        // what gets stored.
        const rhai::Value& v = item.deref();
        if (usable(v)) {
            codes.emplace_back(v.as_string());
        } else if (v.type() == rhai::Type::Map) {
            const auto& map = v.as_map();
            auto it = map.find("gc_code");
            if (it != map.end() && usable(it->second.deref())) codes.emplace_back(it->second.deref().as_string());
        }
    }
    return codes;
}

rhai::Value strings_to_script_array(const std::vector<std::string>& texts) {
    rhai::Array items;
    items.reserve(texts.size());
    for (const auto& text : texts) items.push_back(rhai::Value::from_string(text));
    return rhai::Value::from_array(std::move(items));
}

namespace {

// `others` answers the values JSON has no form for (char, blob, timestamp, function pointer).
template <class Others>
Json script_value_as_json(const rhai::Value& value, const Others& others) {
    const rhai::Value& v = value.deref();
    switch (v.type()) {
        case rhai::Type::Unit: return nullptr;
        case rhai::Type::Bool: return v.as_bool();
        case rhai::Type::Int: return v.as_int();
        // JSON has no NaN or infinity, so they are turned into null here, in both conversions.
        case rhai::Type::Float: return std::isfinite(v.as_float()) ? Json(v.as_float()) : Json(nullptr);
        case rhai::Type::String: return std::string(v.as_string());
        case rhai::Type::Array: {
            Json out = Json::array();
            for (const auto& item : v.as_array()) out.push_back(script_value_as_json(item, others));
            return out;
        }
        case rhai::Type::Map: {
            Json out = Json::object();
            for (const auto& [key, item] : v.as_map()) out[key] = script_value_as_json(item, others);
            return out;
        }
        // Since the value was dereferenced above, only types without a JSON form arrive here, and
        // the caller's function decides between display text and null.
        default: return others(v);
    }
}

}  // namespace

Json script_value_to_form_json(const rhai::Value& value) {
    return script_value_as_json(value, [](const rhai::Value& v) { return Json(rhai::to_display(v)); });
}

Json script_value_to_json(const rhai::Value& value) {
    return script_value_as_json(value, [](const rhai::Value&) { return Json(nullptr); });
}

std::string number_text(std::string_view text) {
    std::string s(trim_white_space(text));
    // " 3,5 " becomes "3.5". Grouped digits are not understood: "1.234,5" becomes "1.234.5", which
    // parse_float_text refuses.
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

std::optional<double> parse_float_text(std::string_view s) {
    size_t i = 0;
    bool negative = false;
    // The sign is taken off here and applied to the result at the end, so "-Infinity" and "-2.5"
    // go through the same code as their positive forms.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::string word;
    for (size_t j = i; j < s.size(); ++j) word += static_cast<char>(std::tolower(static_cast<unsigned char>(s[j])));
    if (word == "inf" || word == "infinity")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (word == "nan") return std::numeric_limits<double>::quiet_NaN();
    const size_t start = i;
    // Counts digits on both sides of the point together, so ".5" and "5." pass while "." and an
    // empty text are refused.
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp_digits = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp_digits;
        // An exponent mark needs at least one digit after it: "1e5" passes, "1e" and "1e+" do not.
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    // strtod needs a terminated string, which a view does not promise, hence the copy. The scan
    // above has already refused forms strtod would take, such as hexadecimal or leading blanks. A
    // value too large, such as "1e999", comes back as infinity and not as a refusal.
    const std::string body(s.substr(start));
    const double value = std::strtod(body.c_str(), nullptr);
    return negative ? -value : value;
}

}  // namespace sorvane
