#include "util/json_ascii.h"

#include "util/parallel_parts.h"
#include "util/unicode_text.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace sorvane {

namespace {

char* write_escape(char* out, uint32_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    *out++ = '\\';
    *out++ = 'u';
    *out++ = kHex[(unit >> 12) & 0xF];
    *out++ = kHex[(unit >> 8) & 0xF];
    *out++ = kHex[(unit >> 4) & 0xF];
    *out++ = kHex[unit & 0xF];
    return out;
}

// Walks one part of the text, handing ASCII runs and escapes to `out`.
template <class Out>
void convert_part(std::string_view json, size_t begin, size_t end, Out& out) {
    const char* s = json.data();
    const auto n = static_cast<int32_t>(end);
    auto i = static_cast<int32_t>(begin);
    const std::string_view part = json.substr(0, end);
    while (i < n) {
        const int32_t run = i;
        i = static_cast<int32_t>(ascii_run_end(part, static_cast<size_t>(i)));
        out.copy(s + run, static_cast<size_t>(i - run));
        if (i == n) break;
        UChar32 c = 0;
        U8_NEXT(s, i, n, c);
        if (c < 0) {
            out.escape(0xFFFD);
        } else if (c > 0xFFFF) {
            out.escape(U16_LEAD(c));
            out.escape(U16_TRAIL(c));
        } else {
            out.escape(static_cast<uint32_t>(c));
        }
    }
}

struct LengthCount {
    size_t bytes = 0;
    void copy(const char*, size_t n) { bytes += n; }
    void escape(uint32_t) { bytes += 6; }
};

struct Writing {
    char* out;
    void copy(const char* p, size_t n) {
        std::memcpy(out, p, n);
        out += n;
    }
    void escape(uint32_t unit) { out = write_escape(out, unit); }
};

constexpr size_t kPartBytes = 4 * 1024 * 1024;
constexpr size_t kMostParts = 3;

}  // namespace

AsciiJsonText json_as_ascii(std::string json) {
    // ICU's decoder counts in 32-bit offsets; no answer comes near that size.
    if (json.size() > INT32_MAX / 2) return AsciiJsonText(std::move(json));
    const size_t parts = std::clamp<size_t>(json.size() / kPartBytes, 1, kMostParts);
    // Part p begins at the first ASCII byte from p/parts of the text on: the
    // bytes of a character are never ASCII, so no part splits one.
    std::vector<size_t> begin(parts + 1, json.size());
    begin[0] = 0;
    for (size_t p = 1; p < parts; ++p) {
        size_t at = std::max(json.size() * p / parts, begin[p - 1]);
        while (at < json.size() && static_cast<unsigned char>(json[at]) >= 0x80) ++at;
        begin[p] = at;
    }
    std::vector<size_t> out_begin(parts + 1, 0);
    run_parts(parts, [&](size_t p) {
        LengthCount count;
        convert_part(json, begin[p], begin[p + 1], count);
        out_begin[p + 1] = count.bytes;
    });
    for (size_t p = 0; p < parts; ++p) out_begin[p + 1] += out_begin[p];
    // Every non-ASCII character grows into escapes: an unchanged length means ASCII.
    if (out_begin[parts] == json.size()) return AsciiJsonText(std::move(json));
    // Left uninitialised: every byte is written below, each part's pages by its own thread.
    std::unique_ptr<char[]> out(new char[out_begin[parts]]);
    run_parts(parts, [&](size_t p) {
        Writing writing{out.get() + out_begin[p]};
        convert_part(json, begin[p], begin[p + 1], writing);
    });
    return AsciiJsonText(std::move(out), out_begin[parts]);
}

}  // namespace sorvane
