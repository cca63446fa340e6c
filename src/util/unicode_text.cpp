#include "util/unicode_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace sorvane {

namespace {

// The code point at byte `i` (advanced past it); ill-formed bytes read as U+FFFD.
UChar32 next_code_point(std::string_view text, std::size_t& i) {
    UChar32 c = 0;
    int32_t pos = static_cast<int32_t>(i);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), pos, static_cast<int32_t>(text.size()), c);
    i = static_cast<std::size_t>(pos);
    return c < 0 ? 0xFFFD : c;
}

}  // namespace

std::size_t utf8_prefix_bytes(std::string_view text, std::size_t count, bool& fits) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count; ++n) {
        if (i >= text.size()) {
            fits = true;
            return i;
        }
        next_code_point(text, i);
    }
    fits = i >= text.size();
    return i;
}

namespace {

// The index of the first byte with its high bit set in a word read from memory (`high` holds only high bits).
std::size_t first_high_byte(uint64_t high) {
    if constexpr (std::endian::native == std::endian::little) return static_cast<std::size_t>(std::countr_zero(high)) / 8;
    else return static_cast<std::size_t>(std::countl_zero(high)) / 8;
}

}  // namespace

std::size_t ascii_run_end(std::string_view text, std::size_t from) {
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t i = from;
    // Four words a round while the run is long, their high bits tested at once.
    while (i + 32 <= size) {
        uint64_t w[4];
        std::memcpy(w, data + i, 32);
        if ((w[0] | w[1] | w[2] | w[3]) & kHighBits) break;
        i += 32;
    }
    // Then a word at a time; the word that holds the run's end tells where it is.
    while (i + 8 <= size) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        if (const uint64_t high = word & kHighBits) return i + first_high_byte(high);
        i += 8;
    }
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80) ++i;
    return i;
}

bool is_valid_utf8(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        // ASCII runs skipped also after each multi-byte character: listings are
        // mostly ASCII with an umlaut here and there.
        i = ascii_run_end(s, i);
        if (i >= n) break;
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > n) return false;
        uint32_t cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::string valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        UChar32 c = 0;
        int32_t pos = static_cast<int32_t>(i);
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), pos, static_cast<int32_t>(text.size()), c);
        i = static_cast<std::size_t>(pos);
        if (c < 0) out += "\xEF\xBF\xBD";
        else out.append(text.substr(start, i - start));
    }
    return out;
}


namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Decodes the character at `pos` and advances `pos` past it. An ill-formed
// sequence counts as one character that is not white space.
UChar32 next_character(std::string_view text, std::size_t& pos) {
    const auto length = static_cast<int32_t>(text.size());
    auto i = static_cast<int32_t>(pos);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
    pos = static_cast<std::size_t>(i);
    return c;
}

bool is_white_space(UChar32 c) {
    if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    return c > 0 && u_isUWhiteSpace(c);
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    // Most texts start and end with a visible ASCII character: nothing to trim.
    auto visible_ascii = [](char c) { return c > ' ' && c < 0x7F; };
    if (!text.empty() && visible_ascii(text.front()) && visible_ascii(text.back())) return text;
    std::size_t begin = std::string_view::npos;
    std::size_t end = 0;  // one past the last character that is not white space
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (is_white_space(next_character(text, pos))) continue;
        if (begin == std::string_view::npos) begin = start;
        end = pos;
    }
    return begin == std::string_view::npos ? std::string_view() : text.substr(begin, end - begin);
}

std::string fold_white_space(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool blank_due = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        if (is_white_space(next_character(text, pos))) {
            blank_due = !out.empty();
            continue;
        }
        if (blank_due) out += ' ';
        blank_due = false;
        out.append(text, start, pos - start);
    }
    return out;
}

namespace {

void lower_case_with_icu(std::string_view text, std::string& out) {
    out.clear();
    icu::UnicodeString wide =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    wide.toLower(icu::Locale::getRoot());
    wide.toUTF8String(out);
}

}  // namespace

// In the root locale the full lower-case mapping differs from the simple
// one-to-one mapping only for U+0130 (to "i" and a combining dot) and for the
// capital sigma (final or not, by context). Texts with neither, and valid
// UTF-8, take the fast character-by-character path.
void lower_case_into(std::string_view text, std::string& out) {
    out.resize(text.size());
    std::size_t written = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        // A run of ASCII in one tight loop, then one other character.
        std::size_t run_end = pos;
        while (run_end < text.size() && static_cast<unsigned char>(text[run_end]) < 0x80) ++run_end;
        char* target = out.data() + written;
        for (std::size_t i = pos; i < run_end; ++i) *target++ = ascii_lower(text[i]);
        written += run_end - pos;
        pos = run_end;
        if (pos == text.size()) break;

        const UChar32 c = next_character(text, pos);
        if (c < 0 || c == 0x130 || c == 0x3A3) {
            lower_case_with_icu(text, out);
            return;
        }
        const UChar32 lower = u_tolower(c);
        const auto length = static_cast<std::size_t>(U8_LENGTH(lower));
        // Room for this character and, one byte each, for the rest of the text.
        if (written + length + (text.size() - pos) > out.size()) out.resize(written + length + (text.size() - pos));
        std::size_t at = written;
        U8_APPEND_UNSAFE(out.data(), at, lower);
        written = at;
    }
    out.resize(written);
}

void append_utf8(std::string& out, UChar32 code_point) {
    uint8_t buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, U8_MAX_LENGTH, code_point, error);
    if (!error) out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::string lower_case_full(std::string_view text) {
    std::string out;
    lower_case_into(text, out);
    return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

namespace {

bool is_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

enum class InPlace { Found, Absent, AskLowered };

// Whether the needle (ASCII, lower case) starts at `at`, ASCII letters of the
// text compared without case.
bool matches_at(std::string_view text, std::size_t at, std::string_view needle) {
    for (std::size_t k = 0; k < needle.size(); ++k)
        if (ascii_lower(text[at + k]) != needle[k]) return false;
    return true;
}

// `needle` is ASCII without upper-case letters. The text is read once, eight
// bytes at a time: a byte that may start the needle is checked in full, and
// whether any byte is not ASCII is noted on the way (only then can one of the
// two characters that lower to ASCII letters be there).
InPlace find_ignoring_ascii_case(std::string_view text, std::string_view needle) {
    if (needle.empty()) return InPlace::Found;
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    const char first = needle.front();
    // For a letter, setting bit 0x20 folds exactly its upper-case form onto it.
    const bool letter = first >= 'a' && first <= 'z';
    const std::uint64_t fold = letter ? kOnes * 0x20 : 0;
    const std::uint64_t pattern = kOnes * static_cast<unsigned char>(first);
    const std::size_t starts = text.size() >= needle.size() ? text.size() - needle.size() + 1 : 0;
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        high |= word & kHighs;
        const std::uint64_t x = (word | fold) ^ pattern;
        if (((x - kOnes) & ~x & kHighs) == 0) continue;  // no byte equals the first one
        for (std::size_t j = i; j < i + 8 && j < starts; ++j)
            if (matches_at(text, j, needle)) return InPlace::Found;
    }
    for (; i < text.size(); ++i) {
        high |= static_cast<unsigned char>(text[i]) & 0x80u;
        if (i < starts && matches_at(text, i, needle)) return InPlace::Found;
    }
    if (high && (text.find("\xE2\x84\xAA") != std::string_view::npos ||
                 text.find("\xC4\xB0") != std::string_view::npos))
        return InPlace::AskLowered;
    return InPlace::Absent;
}

}  // namespace

bool contains_lowered(std::string_view text, std::string_view needle, std::string& scratch) {
    if (is_ascii(needle)) {
        // ASCII lowers to ASCII in place, and no other character but the two
        // noted lowers to ASCII: the text itself answers.
        const InPlace found = find_ignoring_ascii_case(text, needle);
        if (found != InPlace::AskLowered) return found == InPlace::Found;
    }
    lower_case_into(text, scratch);
    return scratch.find(needle) != std::string::npos;
}

std::size_t scalar_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count) next_character(text, pos);
    return count;
}

namespace {

// Length of the well-formed UTF-8 sequence at text[pos], or 0 when it is
// ill-formed; `subpart` then receives the length of its maximal valid prefix
// (at least 1), the unit that one replacement character stands for.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos, std::size_t& subpart) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    subpart = 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (pos + i >= text.size()) return 0;
        const unsigned char c = byte(pos + i);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (c < lo || c > hi) return 0;
        subpart = i + 1;
    }
    return length;
}

}  // namespace

std::size_t find_invalid_utf8(std::string_view text) {
    std::size_t pos = 0;
    std::size_t subpart = 0;
    while (pos < text.size()) {
        // ASCII runs are the bulk of every GPX file.
        pos = ascii_run_end(text, pos);
        if (pos >= text.size()) break;
        const std::size_t length = utf8_sequence_length(text, pos, subpart);
        if (length == 0) return pos;
        pos += length;
    }
    return std::string_view::npos;
}

std::string_view first_characters(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return text.substr(0, pos);
}

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

void repair_utf8(std::string& text) {
    if (find_invalid_utf8(text) != std::string_view::npos) text = valid_utf8(text);
}

std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto trimmed = trim_white_space(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

}  // namespace sorvane
