/*
 * Turns a raw log text into countable words in three steps: clean_log_text strips markup and folds
 * white space, text_pieces splits the result, and word_of_piece reduces one piece to its
 * lower-case core. Each walks the UTF-8 bytes through next_char and cuts at the byte offsets it
 * returns, so no character is split. No state is kept between calls.
 */
#include "db/queries/text_cleaning.h"

#include "util/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace sorvane::queries {

namespace {

// Decodes the character at `at` and moves past it; U+FFFD for a broken sequence.
UChar32 next_char(std::string_view text, size_t& at) {
    UChar32 c = 0;
    int32_t i = static_cast<int32_t>(at);
    // U8_NEXT moves the index forward even over a broken sequence, so the callers' loops always
    // end.
    U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
    at = static_cast<size_t>(i);
    return c < 0 ? 0xFFFD : c;
}

// ICU's White_Space and Alphabetic properties; ASCII, most of a log, is
// answered without asking ICU.
bool is_white_space(UChar32 c) { return c < 0x80 ? c == ' ' || (c >= '\t' && c <= '\r') : u_isUWhiteSpace(c); }

// Setting bit 0x20 folds ASCII upper case onto lower case: 'A' (0x41) becomes 'a' (0x61), while
// '[' (0x5B) becomes '{' and stays outside the range.
bool is_alphabetic(UChar32 c) { return c < 0x80 ? (c | 0x20) >= 'a' && (c | 0x20) <= 'z' : u_isUAlphabetic(c); }

}  // namespace

std::string clean_log_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool blank = true;  // the last output was a blank (so leading white space vanishes)
    bool in_tag = false;
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        const UChar32 c = next_char(text, at);
        if (c == '<') {
            in_tag = true;
        } else if (c == '>') {
            in_tag = false;
            // A tag separates words: "one<br>two" becomes "one two".
            if (!blank) out += ' ', blank = true;
        } else if (in_tag) {
            continue;
        } else if (is_white_space(c)) {
            if (!blank) out += ' ', blank = true;
        } else {
            // Copies the source bytes, so a broken sequence stays as it was instead of becoming
            // U+FFFD.
            out.append(text.substr(start, at - start));
            blank = false;
        }
    }
    return std::string(trim_white_space(out));
}

// The pieces are views into the text, which must outlive them.
std::vector<std::string_view> text_pieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t piece_start = std::string_view::npos;
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        const UChar32 c = next_char(text, at);
        if (is_white_space(c)) {
            if (piece_start != std::string_view::npos) pieces.push_back(text.substr(piece_start, start - piece_start));
            piece_start = std::string_view::npos;
        } else if (piece_start == std::string_view::npos) {
            piece_start = start;
        }
    }
    if (piece_start != std::string_view::npos) pieces.push_back(text.substr(piece_start));
    return pieces;
}

std::string word_of_piece(std::string_view piece) {
    // These start values mean no letter seen: "2024" keeps begin 4 and end 0 and gives an empty
    // word, while "(don't)" gives "don't", inner apostrophe included.
    size_t begin = piece.size(), end = 0;
    for (size_t at = 0; at < piece.size();) {
        const size_t start = at;
        const UChar32 c = next_char(piece, at);
        if (is_alphabetic(c)) {
            if (begin == piece.size()) begin = start;
            end = at;
        }
    }
    if (begin >= end) return {};
    return lower_case_full(piece.substr(begin, end - begin));
}

}  // namespace sorvane::queries
