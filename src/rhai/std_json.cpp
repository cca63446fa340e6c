// A small JSON writer and reader for to_json and parse_json.
#include "rhai/std_json.h"

#include "rhai/rhai.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace rhai {

namespace {

void write_string(std::string& out, std::string_view s) {
    out += '"';
    for (char ch : s) {
        // As unsigned, bytes from 0x80 up do not fall under the control test below, and UTF-8 text
        // passes through unchanged.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void write_value(std::string& out, const Value& value) {
    // Looks through a shared value, so its content is written rather than the wrapper.
    const Value& v = value.deref();
    switch (v.type()) {
    case Type::Unit: out += "null"; break;
    case Type::Bool: out += v.as_bool() ? "true" : "false"; break;
    case Type::Int: out += std::to_string(v.as_int()); break;
    case Type::Float: out += float_debug(v.as_float()); break;
    case Type::String: write_string(out, v.as_string()); break;
    // JSON has no character type, so a char becomes a string and is read back as one.
    case Type::Char: write_string(out, to_display(v)); break;
    case Type::Array: {
        out += '[';
        bool first = true;
        for (const auto& item : v.as_array()) {
            // The comma goes before each item except the first, so none is left over at the end.
            if (!first) out += ',';
            first = false;
            write_value(out, item);
        }
        out += ']';
        break;
    }
    case Type::Map: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : v.as_map()) {
            if (!first) out += ',';
            first = false;
            write_string(out, key);
            out += ':';
            write_value(out, item);
        }
        out += '}';
        break;
    }
    // The debug text is quoted and escaped like any string, which keeps the output valid but means
    // parse_json returns a string for it.
    default: write_string(out, to_debug(v)); break;
    }
}

// A recursive descent parser over one text. `pos_` is the next unread byte; each reading method
// starts there and leaves it just behind what it read. Errors are thrown, so no caller has to
// check for a failed part.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    Value document() {
        Value v = value(0);
        // Blank space may follow the value, but nothing else may.
        skip_space();
        if (pos_ < s_.size()) fail("unexpected text after the value");
        return v;
    }

private:
    // Limits the recursion through value, object and array, so deeply nested text gives a parse
    // error instead of exhausting the stack.
    static constexpr int kMaxDepth = 256;

    [[noreturn]] void fail(const std::string& why) const {
        // Positions are counted from 1 in the message.
        throw Error(ErrorKind::Parsing, "Syntax error: Invalid JSON: " + why + " at byte " + std::to_string(pos_ + 1));
    }
    void skip_space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }
    bool take(char c) {
        // The space is skipped even if the wanted character is not there, so a failed `take` can
        // still move `pos_`.
        skip_space();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c)) fail(std::string("expected '") + c + "'");
    }
    // Compares at `pos_` without skipping space and moves only on a match. It does not look at
    // what follows: in "truex" the x is left over and document reports it.
    bool word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }

    Value value(int depth) {
        // `depth` counts the enclosing arrays and objects, with 0 at the top; a value inside 256
        // of them is accepted, one inside 257 is not.
        if (depth > kMaxDepth) fail("nesting too deep");
        skip_space();
        if (pos_ >= s_.size()) fail("unexpected end");
        char c = s_[pos_];
        // The opening character is only looked at here; object, array and string each step over it
        // themselves.
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') return Value::from_string(string());
        if (word("true")) return Value::from_bool(true);
        if (word("false")) return Value::from_bool(false);
        if (word("null")) return Value();
        // Anything unknown ends up here too, and number reports it as an unexpected character.
        return number();
    }

    Value object(int depth) {
        ++pos_;
        Map m;
        if (take('}')) return Value::from_map(std::move(m));
        // The text is read like the language's own literals, so a comma may follow the last item.
        bool closed = false;
        // In {"a":1,} the comma is taken, then the brace sets `closed` and ends the loop. Without
        // a comma the loop ends with `closed` still false, and the brace is demanded below.
        do {
            skip_space();
            if (pos_ >= s_.size() || s_[pos_] != '"') fail("expected a key");
            std::string key = string();
            expect(':');
            // A repeated key overwrites the earlier value: {"a":1,"a":2} gives a = 2.
            m[key] = value(depth + 1);
        } while (take(',') && !(closed = take('}')));
        if (!closed) expect('}');
        return Value::from_map(std::move(m));
    }

    Value array(int depth) {
        ++pos_;
        Array a;
        // Handles [] before the loop, which needs at least one item; [,] therefore fails in value.
        if (take(']')) return Value::from_array(std::move(a));
        bool closed = false;
        do a.push_back(value(depth + 1));
        while (take(',') && !(closed = take(']')));
        if (!closed) expect(']');
        return Value::from_array(std::move(a));
    }

    unsigned hex4() {
        if (pos_ + 4 > s_.size()) fail("bad \\u escape");
        unsigned v = 0;
        auto r = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, v, 16);
        // from_chars stops at the first character that is no hex digit, so the end pointer shows
        // whether all four were used.
        if (r.ptr != s_.data() + pos_ + 4) fail("bad \\u escape");
        pos_ += 4;
        return v;
    }

    std::string string() {
        ++pos_;
        std::string out;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            char c = s_[pos_++];
            if (c != '\\') {
                // Bytes outside escapes are copied as they are, including raw line breaks.
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and is reported below as an
            // unterminated string.
            if (pos_ >= s_.size()) break;
            char e = s_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char32_t cp = hex4();
                if (cp >= 0xD800 && cp < 0xDC00 && word("\\u")) {
                    unsigned low = hex4();
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, cp);
                break;
            }
            default: fail("bad escape");
            }
        }
        // The loop stops at the closing quote or at the end of the text; only the quote is a
        // proper end.
        if (pos_ >= s_.size()) fail("unterminated string");
        ++pos_;
        return out;
    }

    Value number() {
        size_t start = pos_;
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        bool is_float = false;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            // This scan only collects characters that can occur in a number; the conversions below
            // decide whether they form one. "1-2" is collected whole and then refused as a bad
            // number.
            if (c == '.' || c == 'e' || c == 'E' || c == '+' || (c == '-' && pos_ > start)) is_float = true;
            else if (c < '0' || c > '9') break;
            ++pos_;
        }
        std::string_view t = s_.substr(start, pos_ - start);
        if (t.empty() || t == "-") fail("unexpected character");
        if (!is_float) {
            int64_t i;
            auto r = std::from_chars(t.data(), t.data() + t.size(), i);
            // An integer too large for int64 is not an error but falls through to the float path:
            // 9223372036854775808 becomes a float.
            if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return Value::from_int(i);
        }
        std::string copy(t);
        char* end = nullptr;
        double d = std::strtod(copy.c_str(), &end);
        // strtod must have used the whole copy, which rules out text such as "1.2.3".
        if (end != copy.c_str() + copy.size()) fail("bad number");
        return Value::from_float(d);
    }

    // A view, not a copy, so the text has to outlive the Reader.
    std::string_view s_;
    size_t pos_ = 0;
};

}  // namespace

std::string to_json_text(const Value& v) {
    std::string out;
    write_value(out, v);
    return out;
}

Value parse_json_text(std::string_view text) { return Reader(text).document(); }

}  // namespace rhai
