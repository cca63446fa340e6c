/*
 * Pins down with small tables what the text and number rules accept and return: trimming, number
 * parsing, finding and repairing ill-formed UTF-8, cutting by character and lower-casing. A
 * refused number is an empty optional, so it cannot be mistaken for 0, and a well-formed text is
 * reported as npos. The tests share no state and can run in any order.
 */
#include "util/number_text.h"
#include "util/unicode_text.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(trim_white_space(" \t\r\n a b \n"), "a b");
    EXPECT_EQ(trim_white_space("\xC2\xA0x\xE2\x80\x83"), "x");        // no-break space, em space
    EXPECT_EQ(trim_white_space("\xE3\x80\x80x\xE3\x80\x80"), "x");    // ideographic space
    EXPECT_EQ(trim_white_space("\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");    // U+FEFF is no white space
    EXPECT_EQ(trim_white_space("\xC3\xA4"), "\xC3\xA4");
    EXPECT_EQ(trim_white_space("   "), "");
}

// White space around the number and a leading plus are allowed, a decimal comma is not. 1e999 is
// too large for a double and is refused instead of becoming infinity.
TEST(ParseReal, DecimalNumbersOnly) {
    const struct {
        const char* in;
        std::optional<double> out;
    } cases[] = {
        {" 48.5 ", 48.5}, {"+1.5", 1.5},        {"-0.25", -0.25},      {"1e3", 1000.0},
        {"2,5", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"nan", std::nullopt},
        {"inf", std::nullopt}, {"1e999", std::nullopt}, {"+-1", std::nullopt}, {"1.5x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_real(c.in), c.out) << c.in;
}

// The smallest 64-bit value must parse although its digits without the sign, 9223372036854775808,
// are one above the largest and are refused on their own.
TEST(ParseInteger, SignedDigitsWithin64Bits) {
    const struct {
        const char* in;
        std::optional<std::int64_t> out;
    } cases[] = {
        {"42", 42}, {"+42", 42}, {" -7 ", -7}, {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt}, {"1.0", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_integer(c.in), c.out) << c.in;
}

TEST(Utf8, FindsIllFormedSequences) {
    const struct {
        std::string text;
        // The index of the byte where the broken sequence starts, not of the byte that breaks it:
        // for x followed by \xE2\x82 it is 1, not the end of the text.
        std::size_t invalid_at;
    } cases[] = {
        {"plain", std::string::npos},
        {"M\xC3\xBCnchen \xF0\x9F\x98\x80", std::string::npos},
        {"M\xFCnchen", 1},          // Latin-1
        {"ab\xC0\xAF", 2},          // overlong
        {"\xED\xA0\x80", 0},        // surrogate
        {"\xF4\x90\x80\x80", 0},    // beyond U+10FFFF
        {"x\xE2\x82", 1},           // cut off
    };
    for (const auto& c : cases) EXPECT_EQ(find_invalid_utf8(c.text), c.invalid_at) << c.text;
}

TEST(Utf8, RepairReplacesEachBrokenPartOnce) {
    // \xED cannot be followed by \xA0, so each of the three surrogate bytes is replaced on its
    // own. \xE2\x82 is the start of a possible character and gives a single U+FFFD, as does \xFF.
    // The literals are split because b and c are hex digits and would be read into the escape
    // before them.
    std::string text = "a\xED\xA0\x80" "b\xE2\x82" "c\xFF";
    repair_utf8(text);
    EXPECT_EQ(text, "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD");
    std::string good = "M\xC3\xBCnchen";
    repair_utf8(good);
    EXPECT_EQ(good, "M\xC3\xBCnchen");
}

TEST(Characters, CountsAndPrefixesByCharacterNotByte) {
    // Ü takes two bytes, so two characters are three bytes here; a cut after two bytes would lose
    // the b.
    EXPECT_EQ(first_characters("\xC3\x9C" "bung", 2), "\xC3\x9C" "b");
    EXPECT_EQ(first_characters("ab", 10), "ab");
    EXPECT_EQ(character_count("\xC3\x9C" "b"), 2u);
}

TEST(LowerCaseFull, FullMapping) {
    // Unlike the ASCII rules, this one changes letters outside ASCII as well.
    EXPECT_EQ(lower_case_full("M\xC3\x9CLLER"), "m\xC3\xBCller");
    EXPECT_EQ(lower_case_full("ABC"), "abc");
}

}  // namespace
}  // namespace sorvane::gpx
