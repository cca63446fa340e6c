/*
 * Builds a popup request from the map a script passes to show_form. parse_form_map reads the
 * top-level keys and hands each entry of fields to read_field and each entry of buttons to
 * read_button; both rely on the small readers for text, numbers and flags. A wrong shape of fields
 * or buttons raises a ScriptError, while a missing or unusable single value falls back to a
 * default or stays unset. Entries are numbered from 1, and these numbers appear in error messages
 * and in generated ids.
 */
#include "macros/form_map.h"

#include "macros/script_values.h"
#include "rhai/rhai.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace sorvane {

namespace {

// Null means the key is absent. A key holding () gives a pointer to that unit value, and several
// callers treat the two cases differently.
const rhai::Value* find(const rhai::Map& m, std::string_view key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second.deref();
}

std::string ascii_lower(std::string s) {
    // Bytes outside A to Z stay as they are, so UTF-8 sequences such as umlauts are not damaged.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool blank(const std::string& s) { return trim_white_space(s).empty(); }

// The text of `key` when present and not blank; nullopt otherwise.
std::optional<std::string> non_blank_text(const rhai::Map& m, std::string_view key) {
    const rhai::Value* v = find(m, key);
    if (!v) return std::nullopt;
    auto text = form_map_text(*v);
    if (!text || blank(*text)) return std::nullopt;
    return text;
}

// `key` decides when present (blank meaning none); otherwise `fallback` by the same rule.
std::optional<std::string> text_with_fallback(const rhai::Map& m, std::string_view key, std::string_view fallback) {
    // Presence alone decides: with description "" and hint "x" the result is none, not "x".
    if (find(m, key)) return non_blank_text(m, key);
    if (find(m, fallback)) return non_blank_text(m, fallback);
    return std::nullopt;
}

std::string text_or(const rhai::Value* v, std::string fallback) {
    if (!v) return fallback;
    auto text = form_map_text(*v);
    // Both an absent key and () give the fallback, but an empty string is kept as it is.
    return text ? *text : fallback;
}

MacroUiField read_field(const rhai::Map& m, size_t n) {
    MacroUiField f;
    const rhai::Value* type = find(m, "type");
    f.type = ascii_lower(std::string(trim_white_space(text_or(type, "text"))));
    const rhai::Value* id = find(m, "id");
    // "name" is consulted only when "id" is absent. An id of () therefore leads straight to the
    // generated name, such as field_3 for the third entry.
    if (!id) id = find(m, "name");
    // The unit check permits the dereference, since form_map_text returns nullopt for () alone.
    f.id = id && !id->is_unit() ? *form_map_text(*id) : fmt::format("field_{}", n);
    if (const rhai::Value* label = find(m, "label")) f.label = text_or(label, "");
    else if (const rhai::Value* text = find(m, "text")) f.label = text_or(text, "");
    f.description = text_with_fallback(m, "description", "hint");
    f.placeholder = non_blank_text(m, "placeholder");
    // Anything but an array is ignored. The map #{ value: "a" } becomes an option with value and
    // label "a", the plain item 5 becomes "5" for both, and () is skipped.
    if (const rhai::Value* options = find(m, "options"); options && options->is_array()) {
        for (const auto& item : options->as_array()) {
            const rhai::Value& o = item.deref();
            if (o.is_map()) {
                MacroUiOption option;
                option.value = text_or(find(o.as_map(), "value"), "");
                const rhai::Value* label = find(o.as_map(), "label");
                option.label = label && !label->is_unit() ? *form_map_text(*label) : option.value;
                f.options.push_back(std::move(option));
            } else if (!o.is_unit()) {
                std::string text = *form_map_text(o);
                f.options.push_back({text, text});
            }
        }
    }
    // Options must already be read here, because a radio or select field without value and default
    // starts on its first option. With no options it starts on empty text.
    if (const rhai::Value* value = find(m, "value")) f.value = script_value_to_form_json(*value);
    else if (const rhai::Value* def = find(m, "default")) f.value = script_value_to_form_json(*def);
    else if (f.type == "checkbox") f.value = false;
    else if (f.type == "radio" || f.type == "select") f.value = f.options.empty() ? "" : f.options.front().value;
    else f.value = "";
    auto number = [&](const char* key) -> std::optional<double> {
        const rhai::Value* v = find(m, key);
        return v ? form_map_number(*v) : std::nullopt;
    };
    f.min = number("min");
    f.max = number("max");
    f.step = number("step");
    const rhai::Value* required = find(m, "required");
    f.required = required && form_map_flag(*required);
    return f;
}

// The item must be dereferenced and must not be (), because the plain-value branch dereferences
// its text unchecked; parse_form_map skips such entries beforehand.
MacroUiButton read_button(const rhai::Value& item, size_t n) {
    MacroUiButton b;
    if (item.is_map()) {
        const rhai::Map& m = item.as_map();
        const rhai::Value* id = find(m, "id");
        b.id = id && !id->is_unit() ? *form_map_text(*id) : fmt::format("btn_{}", n);
        const rhai::Value* label = find(m, "label");
        b.label = label && !label->is_unit() ? *form_map_text(*label) : b.id;
        const rhai::Value* cancel = find(m, "cancel");
        // An id of "cancel" in any ASCII case makes this a cancel button even when the map says
        // cancel: false.
        b.cancel = (cancel && form_map_flag(*cancel)) || ascii_lower(b.id) == "cancel";
        const rhai::Value* variant = find(m, "variant");
        const rhai::Value* danger = find(m, "danger");
        const rhai::Value* primary = find(m, "primary");
        // An explicit variant outranks the flags, and danger outranks primary when both are set.
        if (variant && !variant->is_unit()) b.variant = ascii_lower(*form_map_text(*variant));
        else if (danger && form_map_flag(*danger)) b.variant = "danger";
        else if (primary && form_map_flag(*primary)) b.variant = "primary";
        else b.variant = "secondary";
        return b;
    }
    const std::string text = *form_map_text(item);
    // The plain text "Speichern" gives the id "speichern" and keeps its spelling as the label.
    // Only entry number 1 becomes primary.
    b.id = ascii_lower(text);
    b.label = text;
    b.variant = n == 1 ? "primary" : "secondary";
    b.cancel = false;
    return b;
}

}  // namespace

std::optional<std::string> form_map_text(const rhai::Value& value) {
    const rhai::Value& v = value.deref();
    if (v.is_unit()) return std::nullopt;
    if (v.is_string()) return std::string(v.as_string());
    return rhai::to_display(v);
}

std::optional<double> form_map_number(const rhai::Value& value) {
    const rhai::Value& v = value.deref();
    if (v.is_float()) return v.as_float();
    if (v.is_int()) return static_cast<double>(v.as_int());
    // Text that does not parse gives nullopt rather than an error, so a min of "abc" simply leaves
    // the field without a minimum.
    if (v.is_string()) return parse_float_text(number_text(v.as_string()));
    return std::nullopt;
}

bool form_map_flag(const rhai::Value& value) {
    const rhai::Value& v = value.deref();
    if (v.is_bool()) return v.as_bool();
    if (v.is_int()) return v.as_int() != 0;
    if (v.is_string()) {
        const std::string s = ascii_lower(std::string(trim_white_space(v.as_string())));
        return s == "1" || s == "ja" || s == "yes" || s == "true";
    }
    // Floats, (), arrays and maps all count as false.
    return false;
}

MacroUiButton cancel_button(std::string label) { return {"cancel", std::move(label), "secondary", true}; }
MacroUiButton ok_button(std::string label) { return {"ok", std::move(label), "primary", false}; }

MacroUiRequest parse_form_map(const rhai::Map& form, bool dry_run) {
    MacroUiRequest r;
    r.dry_run = dry_run;
    auto title = non_blank_text(form, "title");
    r.title = title ? *title : "Makro";
    r.description = text_with_fallback(form, "description", "message");
    if (const rhai::Value* width = find(form, "width")) {
        if (auto n = form_map_number(*width)) {
            // NaN is caught first because clamp would pass it through and converting it to an
            // integer is undefined. Otherwise 250 becomes 320, 1200 becomes 920 and 500.7 is cut
            // to 500.
            const double w = std::isnan(*n) ? 0.0 : std::clamp(*n, 320.0, 920.0);
            r.width = static_cast<uint32_t>(w);
        }
    }
    if (const rhai::Value* fields = find(form, "fields")) {
        if (!fields->is_array()) throw rhai::ScriptError(std::string("show_form: 'fields' muss ein Array sein."));
        size_t n = 0;
        for (const auto& item : fields->as_array()) {
            ++n;
            const rhai::Value& f = item.deref();
            if (!f.is_map()) throw rhai::ScriptError(fmt::format("show_form: Feld #{} muss eine Map (#{{ ... }}) sein.", n));
            r.fields.push_back(read_field(f.as_map(), n));
        }
    }
    if (const rhai::Value* buttons = find(form, "buttons")) {
        if (!buttons->is_array()) throw rhai::ScriptError(std::string("show_form: 'buttons' muss ein Array sein."));
        size_t n = 0;
        for (const auto& item : buttons->as_array()) {
            ++n;
            const rhai::Value& b = item.deref();
            // The entry is skipped after counting, so later buttons keep the number of their place
            // in the array: after a leading () the next one without an id is btn_2.
            if (b.is_unit()) continue;
            r.buttons.push_back(read_button(b, n));
        }
    }
    // This also applies when the array was empty or held nothing but (). A label key that is
    // present but () gives an empty label, not the default.
    if (r.buttons.empty()) {
        const rhai::Value* cancel_label = find(form, "cancel_label");
        const rhai::Value* ok_label = find(form, "ok_label");
        r.buttons.push_back(cancel_button(cancel_label ? text_or(cancel_label, "") : "Abbrechen"));
        r.buttons.push_back(ok_button(ok_label ? text_or(ok_label, "") : "OK"));
    }
    return r;
}

}  // namespace sorvane
