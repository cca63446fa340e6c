// The page receives large answers as ASCII JSON text; it must parse to exactly
// the value of the original text, whatever the strings hold.
#include "util/json.h"
#include "util/json_ascii.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace sorvane {
namespace {

bool all_ascii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

TEST(JsonTextAsAscii, Table) {
    struct Case {
        std::string json;
        std::string ascii;
    };
    const Case cases[] = {
        {R"([{"name":"plain","n":1.5}])", R"([{"name":"plain","n":1.5}])"},
        {"[\"Br\xC3\xBC" "cke\"]", R"(["Br\u00fccke"])"},
        {"{\"k\xC3\xA4y\":\"\xE2\x82\xAC 5\"}", R"({"k\u00e4y":"\u20ac 5"})"},
        {"\"\xF0\x9F\x8C\xB2\"", R"("\ud83c\udf32")"},                        // above U+FFFF: a surrogate pair
        {"\"abcdefghijklmnop\xC3\xBCqrstuvwx\"", R"("abcdefghijklmnop\u00fcqrstuvwx")"},  // after a long ASCII run
        {"\"a\xFF" "b\"", R"("a\ufffdb")"},                                    // a broken byte
        {"\"\xE2\x82\"", R"("\ufffd")"},                                       // cut off at the end of the string
    };
    for (const auto& c : cases) EXPECT_EQ(json_text_as_ascii(c.json), c.ascii) << testing::PrintToString(c.json);
}

TEST(JsonTextAsAscii, ParsesToTheSameValueAsTheText) {
    std::mt19937 rng(20261227);
    const std::string pieces[] = {"a", "abcdefgh", "\xC3\xBC", "\xE2\x82\xAC", "\xF0\x9F\x8C\xB2", "\"", "\\", "\n", " "};
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 200; ++round) {
        Json list = Json::array();
        for (int k = 0; k < 5; ++k) {
            std::string text;
            for (int p = 0; p < round % 23; ++p) text += pieces[pick(rng)];
            list.push_back({{"name", text}, {text, k}});
        }
        const std::string json = to_json_text(list);
        const std::string ascii = json_text_as_ascii(json);
        EXPECT_TRUE(all_ascii(ascii));
        EXPECT_EQ(parse_json_strict(ascii), list) << json;
    }
}

TEST(JsonTextAsAscii, ALongTextConvertedInPartsEqualsItsPiecesConverted) {
    // Long enough for several threads; characters of every length fall on any
    // byte, so some stand where a part would begin.
    struct Piece {
        std::string text, ascii;
    };
    const Piece pieces[] = {{"a", "a"},
                            {"abcdefgh", "abcdefgh"},
                            {"\xC3\xBC", "\\u00fc"},
                            {"\xE2\x82\xAC", "\\u20ac"},
                            {"\xF0\x9F\x8C\xB2", "\\ud83c\\udf32"},
                            {"\xFF", "\\ufffd"}};
    std::mt19937 rng(27122026);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::string json = "[\"", expected = "[\"";
    while (json.size() < 20'000'000) {
        const Piece& p = pieces[pick(rng)];
        json += p.text;
        expected += p.ascii;
    }
    json += "\"]";
    expected += "\"]";
    EXPECT_TRUE(json_as_ascii(json).text() == expected);
}

}  // namespace
}  // namespace sorvane
