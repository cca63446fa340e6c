// The text rules of util that stand for one another (the UTF-8 check, its repair, the two ways of counting
// characters), over awkward inputs and many random byte mixes; the ASCII rules by example.
#include "util/ascii_text.h"
#include "util/number_text.h"
#include "util/unicode_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace sorvane {
namespace {

// Fixed awkward texts first, then 20000 random mixes. The text with a NUL inside is given its
// length of 5, as it would otherwise end after "gc".
std::vector<std::string> inputs() {
    std::vector<std::string> all = {
        "", " ", "GC12345", "gc12abc", "  gc1 \t\r\n", " \x0B\x0C gc-1_a ", "\xC2\xA0gC1\xE3\x80\x80",
        "\xE2\x80\xA8gc1\xC2\x85", "\xC2\x85\xC2\x85", "\xEF\xBB\xBFgc1", "gc\xC3\xA4\xC3\xBC", " \x80gc1 ",
        "gc1\xE2\x80 ", "\xE2\xC2\x85", "x\xE2\x80\xA8\x80", std::string("gc\0" "1 ", 5), "12.5", "+12.5", " -0.25 ",
        "+-1", "1e5", "inf", "nan", "0x10", "9223372036854775807", "-9223372036854775808", "9223372036854775808",
        "+", "-", "١٢", "\xC3\x84RGER \xC4\xB0stanbul \xE2\x84\xAA", "\xCE\xA3\xCE\x91\xCE\xA3", "\xED\xA0\x80",
        "\xC0\xAF", "\xF4\x90\x80\x80", "\xF0\x9F\x98\x80 smile", "\xE0\x80\x80", "ABC\xFF" "def", "Geocache|Traditional",
    };
    // The seed is fixed, so a failing text comes back on every run. The standard defines the
    // output of mt19937, and taking it with % instead of a distribution keeps the mixes the same
    // with every standard library.
    std::mt19937 random(20261228);
    // Five chars hold the longest piece, four bytes, and its NUL. Broken fragments may join into
    // good characters: \xC3 followed by \x80 is a well-formed À, while either one alone is not.
    const char pieces[][5] = {"a", "Z", " ", "\t", "\xC2\xA0", "\xC2\x85", "\xE2\x80\xA8", "\xC3\xA4", "\xE2\x84\xAA",
                              "\x80", "\xC3", "\xE2\x80", "\xFF", "\xED\xA0\x80", "\xF0\x9F\x98\x80", "1", ".", "+",
                              "-", "e", "G", "c", "\xCE\xA3"};
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // Zero to eight pieces, so some of the texts are empty.
        const int length = static_cast<int>(random() % 9);
        for (int k = 0; k < length; ++k) text += pieces[random() % std::size(pieces)];
        all.push_back(text);
    }
    return all;
}

TEST(TextAgreement, TheUtf8RulesAgreeWithEachOther) {
    for (const std::string& text : inputs()) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(find_invalid_utf8(text) == std::string_view::npos, is_valid_utf8(text));
        // repair_utf8 works in place and valid_utf8 returns its result, so the repair gets a copy
        // and the original stays for the comparison.
        std::string repaired = text;
        repair_utf8(repaired);
        EXPECT_EQ(repaired, valid_utf8(text));
        EXPECT_TRUE(is_valid_utf8(repaired));
        if (is_valid_utf8(text)) {  // the lead-byte counts agree with the scalar counts on well-formed text
            EXPECT_EQ(character_count(text), scalar_count(text));
            // 0 asks for an empty prefix, and 100 is more than any of these texts holds, so there
            // the prefix must be the whole text.
            for (std::size_t n : {0, 1, 2, 5, 100}) {
                // Only receives the third result of utf8_prefix_bytes; the byte count is what is
                // compared.
                bool fits = false;
                EXPECT_EQ(first_characters(text, n), text.substr(0, utf8_prefix_bytes(text, n, fits)));
            }
        }
    }
}

TEST(TextAgreement, AsciiRulesTouchOnlyAsciiLetters) {
    // The bytes of Ä pass unchanged: \xC3 and \x84 lie above the ASCII range, and a rule working
    // on Unicode letters would have turned them into ä.
    EXPECT_EQ(ascii_lower("GC\xC3\x84bC-1"), "gc\xC3\x84bc-1");
    EXPECT_EQ(ascii_upper("gc\xC3\xA4Bc_1"), "GC\xC3\xA4BC_1");
    EXPECT_TRUE(starts_with_ignoring_ascii_case("Geocache|Traditional", "GEOCACHE|"));
    // A prefix longer than the text never matches, even where the text agrees as far as it goes;
    // the empty prefix in the next line matches everything.
    EXPECT_FALSE(starts_with_ignoring_ascii_case("Geo", "geocache"));
    EXPECT_TRUE(starts_with_ignoring_ascii_case("x", ""));
    // The no-break space is trimmed as well, which leaves nothing, and nothing is reported as
    // nullopt, not as an empty string.
    EXPECT_EQ(trimmed_or_none(std::string(" \xC2\xA0 ")), std::nullopt);
    EXPECT_EQ(trimmed_or_none(std::string(" a b ")), "a b");
    EXPECT_EQ(trimmed_or_none(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace sorvane
