// Strings and characters: queries, letter case, and the functions that change a string in place.
#include "rhai/operators.h"
#include "rhai/std_packages.h"
#include "rhai/std_support.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace rhai {

namespace {

using namespace stdlib;

// Pure ASCII text is mapped byte by byte; one byte of 0x80 or more sends the whole text through
// ICU. The root locale keeps the result the same whatever the user's language settings. The length
// may change, as "ß" becomes "SS" in upper case.
std::string full_case(std::string_view s, bool upper) {
    bool ascii = true;
    for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    std::string out;
    if (ascii) {
        out.assign(s);
        // The cast to unsigned char is required: passing a negative char to toupper or tolower is
        // undefined.
        for (char& c : out) c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                                         : std::tolower(static_cast<unsigned char>(c)));
        return out;
    }
    auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    if (upper) text.toUpper(icu::Locale::getRoot());
    else text.toLower(icu::Locale::getRoot());
    text.toUTF8String(out);
    return out;
}

// A character keeps itself when its other case takes more than one character ('ß' stays 'ß').
char32_t char_case(char32_t c, bool upper) {
    std::string mapped = full_case(char_text(c), upper);
    size_t pos = 0;
    char32_t first;
    // The mapped text must decode to one character that uses up all its bytes. For 'ß' it is "SS":
    // decoding stops at byte 1 of 2, so c is answered unchanged.
    if (!utf8_decode(mapped, pos, first) || pos != mapped.size()) return c;
    return first;
}

// Copies the text between matches and puts with in place of each match. For "a-b-c" with "-"
// replaced by "+", the matches are at 1 and 3, from moves to 2 and then 4, and the last append
// adds "c". The offsets must ascend without overlapping, or p - from would wrap around.
std::string replace_all(std::string_view s, std::string_view find, std::string_view with) {
    std::string out;
    size_t from = 0;
    for (size_t p : find_all(s, find)) {
        out.append(s.substr(from, p - from));
        out.append(with);
        from = p + find.size();
    }
    out.append(s.substr(from));
    return out;
}

// Lengths are counted in characters, not bytes. Padding "ab" to 7 with "xyz" adds one whole copy
// (5 characters), and since a second would reach 8, the remaining 2 are filled with "xy".
void pad(Value& target, int64_t len, std::string_view padding) {
    size_t have = utf8_length(target.as_string());
    size_t step = utf8_length(padding);
    // An empty padding has to be turned away here, because the loop below would never advance.
    // Text that is long enough already stays as it is.
    if (len <= 0 || step == 0 || have >= static_cast<uint64_t>(len)) return;
    auto want = static_cast<size_t>(len);
    std::string& s = target.string_mut();
    while (have + step <= want) {
        s += padding;
        have += step;
    }
    s.append(padding.substr(0, byte_offset(padding, want - have)));
}

// Cuts the last n characters off and answers them; an n at or above the length takes everything.
// For "héllo" and 2, keep is 3, which is byte 4 because "é" takes two bytes, and the answer is
// "lo".
Value pop_chars(Value& target, int64_t n) {
    std::string& s = target.string_mut();
    if (n <= 0 || s.empty()) return Value::from_string("");
    size_t count = utf8_length(s);
    size_t keep = static_cast<uint64_t>(n) >= count ? 0 : count - static_cast<size_t>(n);
    size_t cut = byte_offset(s, keep);
    // Copied before erase, which would otherwise destroy the text to be answered.
    std::string tail = s.substr(cut);
    s.erase(cut);
    return Value::from_string(std::move(tail));
}

void install_queries(Engine& e) {
    // Counts UTF-8 bytes, so "é" gives 2.
    def_prop(e, "bytes", P::String,
             [](NativeCall&, Args a) { return Value::from_int(static_cast<int64_t>(a[0].as_string().size())); });
    def_prop(e, "is_empty", P::String, [](NativeCall&, Args a) { return Value::from_bool(a[0].as_string().empty()); });
    for (P what : {P::String, P::Char}) {
        def(e, "contains", {P::String, what}, [](NativeCall&, Args a) {
            return Value::from_bool(a[0].as_string().find(text_arg(a[1])) != std::string_view::npos);
        });
    }
    for (P what : {P::String, P::Char}) {
        def(e, "starts_with", {P::String, what},
            [](NativeCall&, Args a) { return Value::from_bool(a[0].as_string().starts_with(text_arg(a[1]))); });
        def(e, "ends_with", {P::String, what},
            [](NativeCall&, Args a) { return Value::from_bool(a[0].as_string().ends_with(text_arg(a[1]))); });
    }
    def(e, "get", {P::String, P::Int}, [](NativeCall&, Args a) {
        // Decoded in full so that the index counts characters; each call therefore costs time in
        // proportion to the whole string. A position that exact_position turns down answers a
        // default Value.
        std::u32string chars = to_u32(a[0].as_string());
        size_t i;
        return exact_position(chars.size(), a[1].as_int(), i) ? Value::from_char(chars[i]) : Value();
    });
    def_mut(e, "set", {P::String, P::Int, P::Char}, [](NativeCall&, Args a) {
        std::u32string chars = to_u32(a[0].as_string());
        size_t i;
        // A position outside the string leaves it unchanged and raises no error. Otherwise the
        // text is encoded anew, since the new character may need a different number of bytes.
        if (exact_position(chars.size(), a[1].as_int(), i)) {
            chars[i] = a[2].as_char();
            a[0] = Value::from_string(from_u32(chars));
        }
        return Value();
    });
    def(e, "to_chars", {P::String}, [](NativeCall&, Args a) {
        Array out;
        for (char32_t ch : to_u32(a[0].as_string())) out.push_back(Value::from_char(ch));
        return Value::from_array(std::move(out));
    });
    // Takes the UTF-8 bytes as they are, so the blob can be longer than the string has characters.
    def(e, "to_blob", {P::String}, [](NativeCall&, Args a) {
        std::string_view s = a[0].as_string();
        return Value::from_blob(Blob(s.begin(), s.end()));
    });
}

void install_case(Engine& e) {
    for (bool upper : {true, false}) {
        def(e, upper ? "to_upper" : "to_lower", {P::String},
            [upper](NativeCall&, Args a) { return Value::from_string(full_case(a[0].as_string(), upper)); });
        def(e, upper ? "to_upper" : "to_lower", {P::Char},
            [upper](NativeCall&, Args a) { return Value::from_char(char_case(a[0].as_char(), upper)); });
        // The make_ forms write the result back to the variable and answer nothing useful, while
        // to_upper and to_lower leave it alone.
        def_mut(e, upper ? "make_upper" : "make_lower", {P::String}, [upper](NativeCall&, Args a) {
            a[0] = Value::from_string(full_case(a[0].as_string(), upper));
            return Value();
        });
        def_mut(e, upper ? "make_upper" : "make_lower", {P::Char}, [upper](NativeCall&, Args a) {
            a[0] = Value::from_char(char_case(a[0].as_char(), upper));
            return Value();
        });
    }
}

void install_changes(Engine& e) {
    def_mut(e, "trim", {P::String}, [](NativeCall&, Args a) {
        std::string_view kept = trim_white(a[0].as_string());
        // Equal sizes are taken to mean that nothing was trimmed, and the value is then not
        // rebuilt.
        if (kept.size() != a[0].as_string().size()) a[0] = Value::from_string(kept);
        return Value();
    });
    for (P with : {P::String, P::Char}) {
        def_mut(e, "pad", {P::String, P::Int, with}, [](NativeCall& c, Args a) {
            pad(a[0], a[1].as_int(), text_arg(a[2]));
            c.check_size(a[0]);
            return Value();
        });
        def_mut(e, "remove", {P::String, with}, [](NativeCall&, Args a) {
            std::string what = text_arg(a[1]);
            // An empty text to remove is skipped, so replace_all is not asked to search for it. No
            // size check is needed, as removing cannot make the string longer.
            if (!what.empty()) a[0] = Value::from_string(replace_all(a[0].as_string(), what, ""));
            return Value();
        });
        for (P find : {P::String, P::Char}) {
            // text_arg gives strings and characters the same form, so one body serves the four
            // type pairs. The result can outgrow the original, hence the size check.
            def_mut(e, "replace", {P::String, find, with}, [](NativeCall& c, Args a) {
                a[0] = Value::from_string(replace_all(a[0].as_string(), text_arg(a[1]), text_arg(a[2])));
                c.check_size(a[0]);
                return Value();
            });
        }
    }
    def_mut(e, "truncate", {P::String, P::Int}, [](NativeCall&, Args a) {
        int64_t n = a[1].as_int();
        std::string& s = a[0].string_mut();
        // n counts characters and erase wants a byte position, so byte_offset converts it. That
        // position must not exceed the string's size, or erase throws, so byte_offset has to stop
        // at the end when n is larger than the text.
        s.erase(n <= 0 ? 0 : byte_offset(s, static_cast<size_t>(n)));
        return Value();
    });
    def_mut(e, "pop", {P::String}, [](NativeCall&, Args a) {
        // With no character to answer, this form gives a default Value, whereas pop with a count
        // answers an empty string.
        if (a[0].as_string().empty()) return Value();
        Value last = pop_chars(a[0], 1);
        size_t pos = 0;
        char32_t ch = 0;
        utf8_decode(last.as_string(), pos, ch);
        return Value::from_char(ch);
    });
    def_mut(e, "pop", {P::String, P::Int}, [](NativeCall&, Args a) { return pop_chars(a[0], a[1].as_int()); });
    def_mut(e, "clear", {P::String}, [](NativeCall&, Args a) {
        a[0] = Value::from_string("");
        return Value();
    });
    def_mut(e, "append", {P::String, P::Any}, [](NativeCall& c, Args a) {
        // Goes through the operator code for addition, so any type can be appended and is joined
        // by the rules of that operator.
        compound_in_place(BinOp::Add, a[0], a[1]);
        c.check_size(a[0]);
        return Value();
    });
}

}  // namespace

void install_string_package(Engine& e) {
    install_queries(e);
    install_case(e);
    install_changes(e);
}

}  // namespace rhai
