// The text rules of the own-log statistics for every ASCII character: white
// space and letters as ICU's properties define them.
#include "db/queries/text_cleaning.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>

namespace sorvane::queries::test {
namespace {

TEST(TextCleaningTest, AsciiWhiteSpaceAndLettersFollowTheUnicodeProperties) {
    // ICU's properties give the expected result for each character, so no table is kept here. Zero
    // is left out.
    for (char32_t c = 1; c < 0x80; ++c) {
        if (c == '<' || c == '>') continue;  // markup
        SCOPED_TRACE(static_cast<int>(c));
        const std::string ch(1, static_cast<char>(c));
        const bool space = u_isUWhiteSpace(static_cast<UChar32>(c));
        EXPECT_EQ(clean_log_text("a" + ch + "b"), space ? "a b" : "a" + ch + "b");
        EXPECT_EQ(text_pieces("a" + ch + "b").size(), space ? 2u : 1u);
        // White space splits a text, so it cannot occur within a piece and word_of_piece is not
        // asked about it.
        if (space) continue;
        const bool letter = u_isUAlphabetic(static_cast<UChar32>(c));
        const std::string lower = letter && c >= 'A' && c <= 'Z' ? std::string(1, static_cast<char>(c - 'A' + 'a')) : ch;
        // Letters stay and are lowercased, other characters are cut from both ends: Q gives "qxq",
        // 7 gives "x".
        EXPECT_EQ(word_of_piece(ch + "x" + ch), letter ? lower + "x" + lower : "x");
    }
}

TEST(TextCleaningTest, OtherWhiteSpaceAndLettersStillCount) {
    EXPECT_EQ(clean_log_text("a\u00a0b\u2003c\u3000d"), "a b c d");
    EXPECT_EQ(text_pieces("ein\u2028zwei").size(), 2u);
    // The quotation marks take several bytes each and must go whole, while ß stays.
    EXPECT_EQ(word_of_piece("«Straße»"), "straße");
    EXPECT_EQ(word_of_piece("(ÄÖÜ)!"), "äöü");
}

}  // namespace
}  // namespace sorvane::queries::test
