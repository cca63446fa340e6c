/*
 * Checks how HTML becomes the lower-case text that is indexed, and the Unicode helpers for
 * trimming, folding, counting and lower-casing. The conversion is tested with pairs of input and
 * expected text, some of them from a table shared with the interface. Lower-casing is compared
 * with ICU character by character.
 */
#include "db/fts/plain_text.h"
#include "testkit/testkit.h"
#include "util/json.h"
#include "util/unicode_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unicode/locid.h>
#include <unicode/unistr.h>

using sorvane::fts::html_to_plain_text;
using sorvane::fold_white_space;
using sorvane::scalar_count;
using sorvane::trim_white_space;

namespace {

struct PlainCase {
    const char* input;
    const char* expected;
};

class PlainText : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainText, Converts) { EXPECT_EQ(html_to_plain_text(GetParam().input), GetParam().expected); }

// Text that holds a word is framed by one blank on each side; input with nothing but tags or white
// space gives an empty string. Block tags separate words, while others vanish without a blank, so
// "a<b>c</b>d" becomes "acd". "&amp;lt;" ends up as "<". Entity names count only in lower case:
// "&AMP;" stays and is merely lower-cased.
INSTANTIATE_TEST_SUITE_P(
    TagsEntitiesCaseAndBlanks, PlainText,
    ::testing::Values(
        PlainCase{"<p>Hallo&nbsp;<b>Welt</b></p>", " hallo welt "},
        PlainCase{"a &amp;lt; b", " a < b "},
        PlainCase{"   ", ""},
        PlainCase{"<br>", ""},
        PlainCase{"", ""},
        PlainCase{"ÄRGER", " ärger "},
        PlainCase{"ΟΔΟΣ", " οδος "},  // final sigma
        PlainCase{"a<b>c</b>d", " acd "},
        PlainCase{"Lang<P>Link</p>hover<br/>x<td>y<LI>z<h2>w<Hr>v", " lang link hover x y z w v "},
        PlainCase{"a<span>b</span><abbreviationtoolong>c<p2>d</P>e", " abcd e "},
        PlainCase{"Tab\tund\r\nZeile\u00a0\u3000Ende", " tab und zeile ende "},
        PlainCase{"&quot;Zitat&quot; &#39;x&#39; &apos;y&apos; &gt;", " \"zitat\" 'x' 'y' > "},
        PlainCase{"<!-- Kommentar --><?xml x?>Text", " text "},
        PlainCase{"&AMP; &Nbsp; &unknown;", " &amp; &nbsp; &unknown; "}));

// Plain text that holds "<" or ">" keeps its words; only something that can be
// a tag is one.
INSTANTIATE_TEST_SUITE_P(
    AngleBracketsInPlainText, PlainText,
    ::testing::Values(PlainCase{"a < b und c > d", " a < b und c > d "},
                      PlainCase{"3 > 2", " 3 > 2 "},
                      PlainCase{"x<3 und y>1", " x<3 und y>1 "},
                      PlainCase{"Vorsicht <b Zecken im Sommer", " vorsicht <b zecken im sommer "},
                      PlainCase{"<b>fett</b> und <i dann nichts mehr", " fett und <i dann nichts mehr "},
                      PlainCase{"1 <= 2 <3 <<", " 1 <= 2 <3 << "}));

// Decoded brackets are text and no longer form a tag, as "&#60;b&#62;" shows. Zero, surrogates,
// values above 0x10FFFF and entities without digits or semicolon stay as written, apart from the
// letter case.
INSTANTIATE_TEST_SUITE_P(
    NumericEntities, PlainText,
    ::testing::Values(PlainCase{"L&#246;sung &#xFC;ber &#XDC;", " lösung über ü "},
                      PlainCase{"&#x263A; &#9731;", " ☺ ☃ "},
                      PlainCase{"a&#160;b&#x2003;c", " a b c "},
                      PlainCase{"&#60;b&#62;", " <b> "},
                      PlainCase{"&#0; &#xD800; &#x110000; &#; &#x; &#12", " &#0; &#xd800; &#x110000; &#; &#x; &#12 "}));

// The same table drives the interface's htmlToText, so the index sets apart
// the same elements that the detail view shows on lines of their own.
TEST(PlainTextTable, SharedWithTheInterface) {
    std::ifstream in(sorvane::testing::source_path("frontend/src/domain/descriptionTextCases.json"));
    const sorvane::Json cases = sorvane::Json::parse(in);
    // An empty table would let the loop pass without a single comparison.
    ASSERT_GT(cases.size(), 5u);
    for (const auto& c : cases)
        EXPECT_EQ(html_to_plain_text(c["html"].get<std::string>()), c["index"].get<std::string>()) << c.dump();
}

TEST(UnicodeText, TrimsAndFoldsUnicodeWhiteSpace) {
    using namespace sorvane::fts;
    // Trimming touches only the ends; the two blanks inside remain, which is where folding
    // differs.
    EXPECT_EQ(trim_white_space("\u3000 alte  mühle\u00a0\t"), "alte  mühle");
    EXPECT_EQ(trim_white_space(" \u2028 "), "");
    EXPECT_EQ(fold_white_space(" alte \u2003\u2003 mühle "), "alte mühle");
    // Counts characters, not bytes: "äö" takes four bytes in UTF-8.
    EXPECT_EQ(scalar_count("äö"), 2u);
    EXPECT_EQ(scalar_count("☺ab"), 3u);
}

std::string icu_lower(const std::string& text) {
    icu::UnicodeString wide = icu::UnicodeString::fromUTF8(text);
    // The root locale keeps the result independent of the machine's language; Turkish rules, for
    // one, lower "I" differently.
    wide.toLower(icu::Locale::getRoot());
    std::string out;
    wide.toUTF8String(out);
    return out;
}

TEST(UnicodeText, LowerCaseIsTheFullMappingForEveryCharacter) {
    using sorvane::append_utf8;
    using sorvane::lower_case_full;
    for (UChar32 c = 0x80; c < 0x20000; ++c) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        // Letters on both sides matter for the capital sigma, whose lower-case form depends on its
        // neighbours.
        std::string text = "Ab";
        append_utf8(text, c);
        text += "Cd";
        ASSERT_EQ(lower_case_full(text), icu_lower(text)) << "U+" << std::hex << c;
    }
    // One character becomes two here: "i" and a combining dot.
    EXPECT_EQ(lower_case_full("İSTANBUL"), "i\u0307stanbul");
    // Sigma takes its final form at the end of a word, also before a full stop.
    EXPECT_EQ(lower_case_full("ΣΟΦΟΣ ΟΔΟΣ."), "σοφος οδος.");
    // The byte \xC3 announces a second one that "(" cannot be. Only the broken byte is replaced;
    // the bracket survives.
    EXPECT_EQ(lower_case_full("kaputt\xC3("), "kaputt\uFFFD(");
}

}  // namespace
