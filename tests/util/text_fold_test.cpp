// The GPX reader's and the cache store's own text helpers against the util ones that replace them, over the
// same awkward inputs and many random byte mixes: every caller must keep its exact answers.
#include "db/caches/cache_text.h"
#include "gpx/text.h"
#include "util/ascii_text.h"
#include "util/number_text.h"
#include "util/unicode_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace sorvane {
namespace {

// Builds the same texts from the same pieces and seed as inputs() in text_agreement_test.cpp. The
// unnamed namespace keeps the two functions apart when both files are linked into one program.
std::vector<std::string> inputs() {
    std::vector<std::string> all = {
        "", " ", "GC12345", "gc12abc", "  gc1 \t\r\n", " \x0B\x0C gc-1_a ", "\xC2\xA0gC1\xE3\x80\x80",
        "\xE2\x80\xA8gc1\xC2\x85", "\xC2\x85\xC2\x85", "\xEF\xBB\xBFgc1", "gc\xC3\xA4\xC3\xBC", " \x80gc1 ",
        "gc1\xE2\x80 ", "\xE2\xC2\x85", "x\xE2\x80\xA8\x80", std::string("gc\0" "1 ", 5), "12.5", "+12.5", " -0.25 ",
        "+-1", "1e5", "inf", "nan", "0x10", "9223372036854775807", "-9223372036854775808", "9223372036854775808",
        "+", "-", "١٢", "\xC3\x84RGER \xC4\xB0stanbul \xE2\x84\xAA", "\xCE\xA3\xCE\x91\xCE\xA3", "\xED\xA0\x80",
        "\xC0\xAF", "\xF4\x90\x80\x80", "\xF0\x9F\x98\x80 smile", "\xE0\x80\x80", "ABC\xFF" "def", "Geocache|Traditional",
    };
    std::mt19937 random(20261228);
    // Each piece is at most four bytes plus its NUL. Lone lead and continuation bytes are among
    // them so that the mixes hold sequences cut off or broken at any place.
    const char pieces[][5] = {"a", "Z", " ", "\t", "\xC2\xA0", "\xC2\x85", "\xE2\x80\xA8", "\xC3\xA4", "\xE2\x84\xAA",
                              "\x80", "\xC3", "\xE2\x80", "\xFF", "\xED\xA0\x80", "\xF0\x9F\x98\x80", "1", ".", "+",
                              "-", "e", "G", "c", "\xCE\xA3"};
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 9);
        for (int k = 0; k < length; ++k) text += pieces[random() % std::size(pieces)];
        all.push_back(text);
    }
    return all;
}

// Calls with gpx:: or caches:: reach the older helpers, unqualified ones the util functions of
// sorvane. Ill-formed texts are compared as well: the two sides have to agree there too, whatever
// their answer is.
TEST(TextFold, TheOldHelpersAndTheUtilOnesAnswerAlike) {
    for (const std::string& text : inputs()) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(gpx::trim_unicode(text), trim_white_space(text));
        EXPECT_EQ(gpx::ascii_lower(text), ascii_lower(text));
        EXPECT_EQ(caches::ascii_lowercase_copy(text), ascii_lower(text));
        EXPECT_EQ(gpx::ascii_upper(text), ascii_upper(text));
        EXPECT_EQ(caches::ascii_uppercase_copy(text), ascii_upper(text));
        // The two case variants must be equal to the text when ASCII case is ignored, text + "x"
        // is one byte too long to be equal, and "gc" is a short prefix that some of the texts
        // share.
        for (const std::string& other : {ascii_upper(text), ascii_lower(text), text + "x", std::string("gc")}) {
            EXPECT_EQ(gpx::iequals_ascii(text, other), equals_ignoring_ascii_case(text, other));
            // Tried both ways round because a prefix test is not symmetric: "gc1x" starts with
            // "gc1", but "gc1" does not start with "gc1x".
            EXPECT_EQ(gpx::istarts_with_ascii(text, other), starts_with_ignoring_ascii_case(text, other));
            EXPECT_EQ(gpx::istarts_with_ascii(other, text), starts_with_ignoring_ascii_case(other, text));
        }
        EXPECT_EQ(gpx::unicode_lower(text), lower_case_full(text));
        // Two refusals compare equal as nullopt, so agreeing on what is no number counts as well.
        // This relies on "nan" being refused: a NaN is unequal even to itself and would fail here
        // although both sides gave it.
        EXPECT_EQ(gpx::parse_real(text), parse_real(text));
        EXPECT_EQ(gpx::parse_integer(text), parse_integer(text));
        // Compares the position of the first fault, not just whether there is one.
        EXPECT_EQ(gpx::find_invalid_utf8(text), find_invalid_utf8(text));
        EXPECT_EQ(gpx::find_invalid_utf8(text) == std::string_view::npos, is_valid_utf8(text));
        std::string repaired = text;
        // The older repair changes its argument, so it gets a copy; the text itself is still
        // needed below.
        gpx::repair_utf8(repaired);
        EXPECT_EQ(repaired, valid_utf8(text));
        EXPECT_EQ(caches::trimmed_or_none(text), trimmed_or_none(text));
        EXPECT_EQ(gpx::character_count(text), character_count(text));
        // Runs on ill-formed texts too, unlike the comparison with utf8_prefix_bytes below, so the
        // old and new cuts must fall on the same byte even inside broken sequences.
        for (std::size_t n : {0, 1, 2, 5, 100}) EXPECT_EQ(gpx::first_characters(text, n), first_characters(text, n));
        if (is_valid_utf8(text)) {  // the lead-byte counts agree with the scalar counts on well-formed text
            EXPECT_EQ(character_count(text), scalar_count(text));
            for (std::size_t n : {0, 1, 2, 5, 100}) {
                bool fits = false;
                EXPECT_EQ(first_characters(text, n), text.substr(0, utf8_prefix_bytes(text, n, fits)));
            }
        }
    }
    // inputs() yields only strings, so the absent value has to be checked apart from the loop.
    EXPECT_EQ(caches::trimmed_or_none(std::nullopt), trimmed_or_none(std::nullopt));
}

}  // namespace
}  // namespace sorvane
