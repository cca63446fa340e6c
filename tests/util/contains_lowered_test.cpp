// contains_lowered must answer exactly what a search in the fully lower-cased
// text answers, whether it looks at the text itself or lowers it.
#include "util/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane {
namespace {

TEST(ContainsLowered, SameAnswerAsTheLoweredText) {
    struct Case {
        const char* text;
        const char* rule;  // lowered as a rule is
    };
    const Case cases[] = {
        {"TFTC and thanks", "tftc"},
        {"tftc", "TFTC"},
        {"Danke, TfTc!", "tftc"},
        {"nothing here", "tftc"},
        {"", "tftc"},
        {"abc", ""},
        {"tft", "tftc"},                       // shorter than the rule
        {"x@Y", "`y"},                         // `| 0x20` must not fold non-letters
        {"[dose]", "{dose}"},                  // brackets differ only in bit 0x20
        {"DOSE am Baum", "dose"},
        {"Die Dose am Bächlein", "bächlein"},  // non-ASCII rule: the lowered text
        {"DIE DOSE AM BÄCHLEIN", "bächlein"},
        {"Gefunden \xE2\x80\x9C" "DOSE\xE2\x80\x9D", "dose"},  // E2 of other characters
        {"\xE2\x84\xAA" "ilometer", "kilometer"},           // KELVIN SIGN lowers to k
        {"\xC4\xB0stanbul", "i"},                           // dotted capital I: i and a dot
        {"\xC4\xB0stanbul", "istanbul"},
        {"\xE2\x84\xAA", "\xE2\x84\xAA"},                   // the rule itself lowered
        {"ΟΔΟΣ end", "οδος"},                               // final sigma
        {"broken \xC3 utf-8 TFTC", "tftc"},
        {"broken \xC3", "\xC3"},
        {"ends with tft", "tftc"},
    };
    std::string scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.rule);
        const std::string rule = lower_case_full(c.rule);
        const bool expected = lower_case_full(c.text).find(rule) != std::string::npos;
        EXPECT_EQ(contains_lowered(c.text, rule, scratch), expected);
    }
}

// The text is read in words of eight bytes: a match at every offset, also
// across a word's end and in the last bytes, is found, and a near miss is not.
TEST(ContainsLowered, EveryOffsetOfALongerText) {
    std::string scratch;
    for (std::size_t at = 0; at + 4 <= 27; ++at) {
        std::string text(27, 'x');
        text.replace(at, 4, "TfTc");
        SCOPED_TRACE(text);
        EXPECT_TRUE(contains_lowered(text, "tftc", scratch));
        text[at + 3] = 'd';
        EXPECT_FALSE(contains_lowered(text, "tftc", scratch));
        text.replace(at, 4, "\xE2\x84\xAA" "m");  // KELVIN SIGN, then m: "km" when lowered
        EXPECT_EQ(contains_lowered(text, "km", scratch), true);
    }
}

}  // namespace
}  // namespace sorvane
