/*
 * Builds JSON text straight in an oversized string buffer. Each value first reserves its
 * worst-case length, then writes through pos_ with no further bounds checks, and leaves
 * need_comma_ set so that the next sibling puts a comma before itself. String values share one
 * escaping routine with append_json_string.
 */
#include "util/json_text_writer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace sorvane {

namespace {

// For every byte: 0 when it is written as it is, else the letter of its short
// escape, or 'u' for a \u00XX escape.
constexpr std::array<char, 256> kEscapes = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[static_cast<size_t>(c)] = 'u';
    // Some of these replace the 'u' that the loop has just set, so they must come after it.
    t['"'] = '"';
    t['\\'] = '\\';
    t['\b'] = 'b';
    t['\f'] = 'f';
    t['\n'] = 'n';
    t['\r'] = 'r';
    t['\t'] = 't';
    return t;
}();

// Writes the escaped text with its quotes at `out`, which has room for
// 2 + 6 * size bytes; answers the end.
char* write_json_string(char* out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    *out++ = '"';
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* run = p;
        while (p < end && kEscapes[static_cast<unsigned char>(*p)] == 0) ++p;
        std::memcpy(out, run, static_cast<size_t>(p - run));
        out += p - run;
        if (p == end) break;
        auto c = static_cast<unsigned char>(*p++);
        char e = kEscapes[c];
        *out++ = '\\';
        if (e != 'u') {
            *out++ = e;
            continue;
        }
        *out++ = 'u';
        *out++ = '0';
        *out++ = '0';
        *out++ = kHex[c >> 4];
        *out++ = kHex[c & 0xF];
    }
    *out++ = '"';
    return out;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    size_t old = out.size();
    // Room for the worst case, six bytes for each input byte, is cut back afterwards: `a"` gets 14
    // bytes and uses 5.
    out.resize(old + 2 + 6 * text.size());
    char* end = write_json_string(out.data() + old, text);
    out.resize(static_cast<size_t>(end - out.data()));
}

void JsonTextWriter::grow(size_t n) {
    // Taken before the resize, which may move the buffer and leave pos_ dangling.
    const size_t used = size();
    buffer_.resize(std::max({buffer_.size() * 2, used + n, size_t{256}}));
    pos_ = buffer_.data() + used;
    end_ = buffer_.data() + buffer_.size();
}

std::string JsonTextWriter::take() {
    buffer_.resize(size());
    std::string out = std::move(buffer_);
    buffer_.clear();
    // With both null, size() is 0 and the next write finds no room and grows the buffer anew.
    pos_ = end_ = nullptr;
    need_comma_ = false;
    return out;
}

void JsonTextWriter::value(int64_t v) {
    ensure(24);
    separate();
    pos_ = std::to_chars(pos_, end_, v).ptr;
    need_comma_ = true;
}

void JsonTextWriter::value(uint64_t v) {
    ensure(24);
    separate();
    pos_ = std::to_chars(pos_, end_, v).ptr;
    need_comma_ = true;
}

void JsonTextWriter::value(double v) {
    if (!std::isfinite(v)) {
        null();
        return;
    }
    ensure(40);
    separate();
    // Whole reals keep their fraction: 1.0 is written `1.0`, where std::to_chars would give `1`.
    pos_ = ::nlohmann::detail::to_chars(pos_, end_, v);
    need_comma_ = true;
}

void JsonTextWriter::value(std::string_view v) {
    // A comma, two quotes and at most six bytes for each byte of text.
    ensure(3 + 6 * v.size());
    separate();
    pos_ = write_json_string(pos_, v);
    need_comma_ = true;
}

}  // namespace sorvane
