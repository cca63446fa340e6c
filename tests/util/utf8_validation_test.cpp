// is_valid_utf8 skips ASCII runs a word or four at a time; a fault there would
// let a bad byte through after an umlaut or refuse a good text. Checked against
// a table and against ICU's decoder (valid_utf8 keeps a valid text unchanged).
#include "util/unicode_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace sorvane {
namespace {

TEST(Utf8Validation, Table) {
    const std::string ascii16 = "abcdefghijklmnop";
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {ascii16 + ascii16, true},
        {"Gr\xC3\xBC\xC3\x9F" "e aus der Eifel, " + ascii16 + "\xE2\x82\xAC" + ascii16, true},
        {"\xF0\x9F\x8C\xB2" + ascii16, true},
        {"\xC3\xBC" + ascii16 + "\xFF", false},            // a bad byte after an umlaut and a long ASCII run
        {"\xC3\xBC" + ascii16 + "\x80" + ascii16, false},  // a lone continuation byte in the middle
        {ascii16 + "\xC3", false},                         // cut off at the end
        {ascii16 + "\xE2\x82", false},
        {"\xC0\xAF" + ascii16, false},                     // overlong
        {"\xED\xA0\x80" + ascii16, false},                 // a surrogate
        {"\xF4\x90\x80\x80", false},                       // beyond U+10FFFF
        {"\xC3" + ascii16, false},                         // lead byte followed by ASCII
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
}

// The run's end found inside a word or a round of four words must be the very
// first high byte after `from`, wherever it falls, and the text's end when none.
TEST(Utf8Validation, AsciiRunEndsAtTheFirstHighByte) {
    for (size_t size = 0; size <= 70; ++size) {
        for (size_t from = 0; from <= size; from += (size > 20 ? 7 : 1)) {
            const std::string ascii(size, 'x');
            EXPECT_EQ(ascii_run_end(ascii, from), size) << size << " from " << from;
            for (size_t at = from; at < size; ++at) {
                std::string text = ascii;
                text[at] = '\x80';
                if (at + 3 < size) text[at + 3] = '\xFF';  // a later high byte must not be taken instead
                EXPECT_EQ(ascii_run_end(text, from), at) << size << " from " << from << " at " << at;
            }
        }
    }
}

TEST(Utf8Validation, AgreesWithTheDecoderOnRandomTexts) {
    std::mt19937 rng(20261227);
    const std::string pieces[] = {"a", "abcdefgh", "\xC3\xBC", "\xE2\x82\xAC", "\xF0\x9F\x8C\xB2", "\x80", "\xC3", "\xED\xA0\x80", "\xFF"};
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (int k = length(rng); k > 0; --k) text += pieces[pick(rng)];
        EXPECT_EQ(is_valid_utf8(text), valid_utf8(text) == text) << testing::PrintToString(text);
    }
}

}  // namespace
}  // namespace sorvane
