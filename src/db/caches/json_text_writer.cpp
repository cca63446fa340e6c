/*
 * Appends JSON tokens straight to the caller's string, with no tree in between. A single flag,
 * need_comma_, carries the state: each value sets it, a key or an opening bracket clears it, and
 * separate() reads it before the next token. Nesting is not checked, so callers must pair begin
 * and end calls and put a key before each object member.
 */
#include "db/caches/json_text_writer.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace sorvane::caches {

namespace {

bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void append_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            out.append(u, sizeof u);
        }
    }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    size_t run = 0;  // start of the bytes not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Unescaped bytes, UTF-8 sequences included, wait in the run and are copied in one append.
        if (!needs_escape(c)) continue;
        out.append(text.data() + run, i - run);
        append_escape(out, c);
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
    out.push_back('"');
}

void JsonTextWriter::key(std::string_view name) {
    separate();
    out_.push_back('"');
    out_.append(name);
    out_.append("\":", 2);
    // The value after the colon must not get a comma.
    need_comma_ = false;
}

void JsonTextWriter::value(int64_t v) {
    separate();
    // The longest 64-bit integers take 20 characters, so to_chars cannot run out of room.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, res.ptr);
    need_comma_ = true;
}

void JsonTextWriter::value(uint64_t v) {
    separate();
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, res.ptr);
    need_comma_ = true;
}

void JsonTextWriter::value(double v) {
    if (!std::isfinite(v)) {
        // null() writes its own comma, so this branch comes before separate().
        null();
        return;
    }
    separate();
    char buf[64];
    // Unlike std::to_chars, this keeps whole reals recognisable: 1.0 gives "1.0", not "1".
    char* end = ::nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, end);
    need_comma_ = true;
}

void JsonTextWriter::value(bool v) {
    separate();
    if (v) out_.append("true", 4);
    else out_.append("false", 5);
    need_comma_ = true;
}

void JsonTextWriter::value(std::string_view v) {
    separate();
    append_json_string(out_, v);
    need_comma_ = true;
}

void JsonTextWriter::null() {
    separate();
    out_.append("null", 4);
    need_comma_ = true;
}

}  // namespace sorvane::caches
