// Strings by character position: index_of, sub_string, crop, split, split_rev and chars.
#include "rhai/std_packages.h"
#include "rhai/std_support.h"

#include <cstdint>
#include <limits>

namespace rhai {

namespace {

using namespace stdlib;

// The characters [start, start + len) of `s` under the library's position rules.
std::string_view char_part(std::string_view s, int64_t start, int64_t len) {
    // offset_len works in characters while string_view works in bytes, hence the two conversions.
    // For "héllo" with start -3 and len 2 it gives start 2 and len 2; character 2 begins at byte
    // 3, so the result is "ll".
    Span part = offset_len(utf8_length(s), start, len);
    size_t from = byte_offset(s, part.start);
    // Counted from `from` onward, so the characters in front of the part are not decoded a second
    // time.
    size_t to = from + byte_offset(s.substr(from), part.len);
    return s.substr(from, to - from);
}

// The search runs over bytes and its hit is turned back into a character position, counted from
// the start of the text even when the search began later. Finding "l" in "héllo" hits byte 3, and
// the two characters before it give 2.
Value index_of(std::string_view s, std::string_view find, bool has_start, int64_t start) {
    // Nothing is found in an empty string, not even the empty string (elsewhere it is found at 0).
    if (s.empty()) return Value::from_int(-1);
    size_t from = 0;
    if (has_start) {
        size_t count = utf8_length(s);
        if (start < 0) {
            // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive
            // counterpart does not fit the signed type. A distance larger than the text starts the
            // search at the first character.
            uint64_t back = 0 - static_cast<uint64_t>(start);
            from = back > count ? 0 : byte_offset(s, count - static_cast<size_t>(back));
        } else if (static_cast<uint64_t>(start) >= count) {
            return Value::from_int(-1);
        } else {
            from = byte_offset(s, static_cast<size_t>(start));
        }
    }
    size_t at = s.find(find, from);
    return Value::from_int(at == std::string_view::npos ? -1 : static_cast<int64_t>(utf8_length(s.substr(0, at))));
}

// Byte offsets of the matches of `find` from the right (an empty `find` matches at every boundary).
std::vector<size_t> find_all_rev(std::string_view s, std::string_view find) {
    // The loop below would never end for an empty `find`, because rfind would keep returning `end`
    // itself.
    if (find.empty()) {
        std::vector<size_t> at = find_all(s, find);
        return {at.rbegin(), at.rend()};
    }
    std::vector<size_t> at;
    size_t end = s.size();
    while (end >= find.size()) {
        // A match may begin no later than this, so it cannot overlap the one found before it. In
        // "aaa" the text "aa" is found at 1 from the right, while find_all reports 0.
        size_t p = s.rfind(find, end - find.size());
        if (p == std::string_view::npos) break;
        at.push_back(p);
        end = p;
    }
    return at;
}

// Pieces between the matches of `delim`, at most `max_parts` of them (the last holds the rest).
Array split_by(std::string_view s, std::string_view delim, size_t max_parts, bool from_end) {
    Array parts;
    std::vector<size_t> at = from_end ? find_all_rev(s, delim) : find_all(s, delim);
    // Dropping the surplus matches leaves the rest unsplit: "a,b,c" at "," with a limit of 2 gives
    // "a" and "b,c", or "c" and "a,b" from the end. `max_parts` must be at least 1, or the
    // subtraction wraps.
    if (at.size() + 1 > max_parts) at.resize(max_parts - 1);
    if (!from_end) {
        size_t from = 0;
        for (size_t p : at) {
            parts.push_back(Value::from_string(s.substr(from, p - from)));
            from = p + delim.size();
        }
        parts.push_back(Value::from_string(s.substr(from)));
    } else {
        size_t to = s.size();
        for (size_t p : at) {
            parts.push_back(Value::from_string(s.substr(p + delim.size(), to - p - delim.size())));
            to = p;
        }
        parts.push_back(Value::from_string(s.substr(0, to)));
    }
    return parts;
}

Array split_white(std::string_view s) {
    Array parts;
    // The language's own edge: an empty string is one empty part, while blanks alone give none.
    if (s.empty()) return Array{Value::from_string("")};
    // `word` is the byte where the current word began, npos between words, so a run of blanks adds
    // no empty parts.
    size_t pos = 0, word = std::string_view::npos;
    char32_t ch;
    while (pos < s.size()) {
        size_t at = pos;
        utf8_decode(s, pos, ch);
        if (is_white_space(ch)) {
            if (word != std::string_view::npos) parts.push_back(Value::from_string(s.substr(word, at - word)));
            word = std::string_view::npos;
        } else if (word == std::string_view::npos) {
            word = at;
        }
    }
    // A word that reaches the end of the text has no blank after it to close it.
    if (word != std::string_view::npos) parts.push_back(Value::from_string(s.substr(word)));
    return parts;
}

// Gives two parts even when one is empty: "hello" at -2 is "hel" and "lo", at 9 it is "hello" and
// "".
Array split_at(std::string_view s, int64_t index) {
    size_t count = utf8_length(s);
    size_t at;
    // Zero comes through here with a distance of 0, which puts the cut at the end of the text.
    if (index <= 0) {
        uint64_t back = 0 - static_cast<uint64_t>(index);
        at = back > count ? 0 : count - static_cast<size_t>(back);
    } else {
        at = std::min<uint64_t>(static_cast<uint64_t>(index), count);
    }
    size_t b = byte_offset(s, at);
    return {Value::from_string(s.substr(0, b)), Value::from_string(s.substr(b))};
}

// Raising smaller limits to 1 returns the whole text as one part and keeps the `max_parts - 1` in
// split_by from wrapping.
size_t part_limit(int64_t n) { return n < 1 ? 1 : static_cast<size_t>(n); }

// Walks a byte range of the text, one character per step. Both bounds must lie on character
// boundaries, since decoding starts at `pos_` without looking back.
class CharCursor : public Cursor {
public:
    CharCursor(Value text, size_t from, size_t to) : text_(std::move(text)), pos_(from), end_(to) {}
    bool next(Value& out) override {
        char32_t ch;
        if (pos_ >= end_ || !utf8_decode(text_.as_string(), pos_, ch)) return false;
        out = Value::from_char(ch);
        return true;
    }

private:
    Value text_;
    size_t pos_, end_;
};

// Keeps the bounds unchanged and hands them to a new cursor on every start(), so each walk begins
// at `from` again.
struct CharRange : IteratorObj {
    Value text;
    size_t from, to;
    CharRange(Value t, size_t f, size_t e) : text(std::move(t)), from(f), to(e) {}
    std::unique_ptr<Cursor> start() const override { return std::make_unique<CharCursor>(text, from, to); }
};

Value chars(const Value& s, int64_t start, int64_t len) {
    std::string_view part = char_part(s.as_string(), start, len);
    // char_part returns a view into the string of `s`, even for an empty part, so the pointer
    // difference is the byte offset of the part.
    size_t from = static_cast<size_t>(part.data() - s.as_string().data());
    return Value::from_object(Type::Iterator, new CharRange(s, from, from + part.size()));
}

// offset_len cuts a length to what is left after the start, so this one means "up to the end".
constexpr int64_t kAll = std::numeric_limits<int64_t>::max();

// sub_string, crop and chars take (start), (start, len) and (range).
void def_parts(Engine& e, const char* name, bool mutates, Value (*part)(Value&, int64_t, int64_t)) {
    e.register_fn(name, {P::String, P::Int}, [part](NativeCall&, Args a) { return part(a[0], a[1].as_int(), kAll); },
                  FnOptions{mutates});
    e.register_fn(name, {P::String, P::Int, P::Int},
                  [part](NativeCall&, Args a) { return part(a[0], a[1].as_int(), a[2].as_int()); }, FnOptions{mutates});
    def_ranges(e, name, {P::String, P::Range}, [part](NativeCall&, Args a) {
        auto [start, len] = range_start_len(a[1]);
        return part(a[0], start, len);
    }, mutates);
}

void install_split(Engine& e) {
    def(e, "split", {P::String}, [](NativeCall&, Args a) { return Value::from_array(split_white(a[0].as_string())); });
    // An integer as second argument is a position to cut at; a limit on the number of parts comes
    // third, after the delimiter.
    def(e, "split", {P::String, P::Int},
        [](NativeCall&, Args a) { return Value::from_array(split_at(a[0].as_string(), a[1].as_int())); });
    for (bool rev : {false, true}) {
        const char* name = rev ? "split_rev" : "split";
        for (P delim : {P::String, P::Char}) {
            def(e, name, {P::String, delim}, [rev](NativeCall&, Args a) {
                // The string made by text_arg lives until the end of this statement, which covers
                // the views split_by takes of it.
                return Value::from_array(split_by(a[0].as_string(), text_arg(a[1]), SIZE_MAX, rev));
            });
            def(e, name, {P::String, delim, P::Int}, [rev](NativeCall&, Args a) {
                return Value::from_array(split_by(a[0].as_string(), text_arg(a[1]), part_limit(a[2].as_int()), rev));
            });
        }
    }
}

}  // namespace

void install_string_parts_package(Engine& e) {
    for (P find : {P::String, P::Char}) {
        def(e, "index_of", {P::String, find},
            [](NativeCall&, Args a) { return index_of(a[0].as_string(), text_arg(a[1]), false, 0); });
        def(e, "index_of", {P::String, find, P::Int},
            [](NativeCall&, Args a) { return index_of(a[0].as_string(), text_arg(a[1]), true, a[2].as_int()); });
    }
    def_parts(e, "sub_string", false, [](Value& s, int64_t start, int64_t len) {
        return Value::from_string(char_part(s.as_string(), start, len));
    });
    def_parts(e, "crop", true, [](Value& s, int64_t start, int64_t len) {
        // The new string is built completely before the assignment replaces the value whose text
        // the view points into.
        s = Value::from_string(char_part(s.as_string(), start, len));
        return Value();
    });
    def_prop(e, "chars", P::String, [](NativeCall&, Args a) { return chars(a[0], 0, kAll); });
    def_parts(e, "chars", false, [](Value& s, int64_t start, int64_t len) { return chars(s, start, len); });
    install_split(e);
}

}  // namespace rhai
