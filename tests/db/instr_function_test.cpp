/*
 * Asks the same instr query of two in-memory connections, one with install_fast_instr applied and
 * one left with SQLite's own function, and requires equal answers. Arguments travel as Arg values
 * through bind_arg into the query, and answer turns the result row into a string that can be
 * compared. One test runs a fixed table of pairs, another random bytes from a fixed seed. The last
 * test calls instr_position directly and pins its numbers without a database.
 */
#include "db/instr_function.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

namespace sorvane::db {
namespace {

// One SQL argument: NULL, integer, real, text (bound as given, also when it is not valid UTF-8) or blob.
struct Blob {
    // A type of its own lets Arg hold text and blob side by side, though both carry a std::string.
    std::string bytes;
};
using Arg = std::variant<std::monostate, int64_t, double, std::string, Blob>;

void bind_arg(Statement& st, int index, const Arg& arg) {
    // The final branch takes what is left, which is Blob; a new alternative in Arg needs its own
    // branch, or std::get throws there.
    if (std::holds_alternative<std::monostate>(arg)) st.bind_null(index);
    else if (auto* i = std::get_if<int64_t>(&arg)) st.bind(index, *i);
    else if (auto* d = std::get_if<double>(&arg)) st.bind(index, *d);
    else if (auto* t = std::get_if<std::string>(&arg)) st.bind(index, std::string_view(*t));
    else st.bind_blob(index, std::get<Blob>(arg).bytes.data(), std::get<Blob>(arg).bytes.size());
}

// instr(?1, ?2) as the connection answers it: "NULL" or the integer.
std::string answer(Connection& conn, const Arg& haystack, const Arg& needle) {
    // Both columns share the two bound values. With typeof the result's type is compared too:
    // 'haystack' and 'st' give "4 integer".
    auto st = conn.prepare("SELECT instr(?1, ?2), typeof(instr(?1, ?2))");
    bind_arg(st, 1, haystack);
    bind_arg(st, 2, needle);
    EXPECT_TRUE(st.step());
    // NULL gets its own answer so that it cannot pass for 0, the result for a needle that is not
    // found.
    if (st.is_null(0)) return "NULL";
    return std::to_string(st.get_int(0)) + " " + st.get_text(1);
}

// High half first, then low: 0xC3 becomes \xc3. The unsigned parameter keeps both digit indexes
// within 0 to 15.
std::string fmt_byte(unsigned char c) {
    static const char* digits = "0123456789abcdef";
    return std::string("\\x") + digits[c >> 4] + digits[c & 15];
}

std::string describe(const Arg& arg) {
    if (std::holds_alternative<std::monostate>(arg)) return "NULL";
    if (auto* i = std::get_if<int64_t>(&arg)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&arg)) return std::to_string(*d);
    const std::string& bytes = std::holds_alternative<std::string>(arg) ? std::get<std::string>(arg)
                                                                          : std::get<Blob>(arg).bytes;
    std::string out = std::holds_alternative<Blob>(arg) ? "blob " : "text ";
    // Bytes outside 0x20 to 0x7E are written in hex, so invalid UTF-8 and NUL stay visible in a
    // failure message.
    for (unsigned char c : bytes) out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : fmt_byte(c);
    return out;
}

class InstrFunction : public ::testing::Test {
protected:
    Connection builtin = Connection::open_memory();
    Connection fast = Connection::open_memory();
    // The function is installed per connection, so builtin keeps SQLite's own instr as the
    // reference.
    void SetUp() override { install_fast_instr(fast); }

    void expect_same(const Arg& haystack, const Arg& needle) {
        EXPECT_EQ(answer(fast, haystack, needle), answer(builtin, haystack, needle))
            << describe(haystack) << " / " << describe(needle);
    }
};

TEST_F(InstrFunction, AnswersAsTheBuiltInForEveryKindOfArgument) {
    const std::string long_text = " eine alte eiche steht im wald, dahinter " + std::string(40, 'x') + "im ";
    // Literals with NUL bytes pass their length, since the plain constructor stops at the first
    // NUL. Others are split, as in "\x80" "c", because a hex escape would swallow a following
    // letter from a to f.
    const std::vector<std::pair<Arg, Arg>> cases = {
        {std::string("haystack"), std::string("st")},
        {std::string("haystack"), std::string("")},
        {std::string(""), std::string("")},
        {std::string(""), std::string("a")},
        {std::string("abc"), std::string("abcd")},
        {std::string("abc"), std::string("c")},
        {long_text, std::string("im")},
        {long_text, std::string("im ")},
        {long_text, std::string("qq")},
        {long_text, std::string(" eine")},
        {std::string("größe über straße"), std::string("ß")},
        {std::string("größe über straße"), std::string("über")},
        {std::string("日本語のテキストで検索する日本"), std::string("日本")},
        {std::string("日本語のテキストで検索する日本"), std::string("本")},
        {std::string("a\0b\0c", 5), std::string("c")},
        {std::string("a\0b\0c", 5), std::string("\0c", 2)},
        {std::string("\x80\x80" "ab\x80" "c"), std::string("\x80")},
        {std::string("\x80\x80" "ab\x80" "c"), std::string("\x80" "c")},
        {std::string("a\xC3\xA4\xA4" "b"), std::string("\xA4" "b")},
        {std::string("\xC3\xA4\xA4" "x\xA4"), std::string("\xA4")},
        {std::monostate{}, std::string("a")},
        {std::string("a"), std::monostate{}},
        {std::monostate{}, std::monostate{}},
        {int64_t{12345}, int64_t{34}},
        {int64_t{12345}, std::string("5")},
        {std::string("x1.5y"), 1.5},
        {3.25, std::string("25")},
        {Blob{"\x01\x02\x03\x80\x04"}, Blob{"\x80\x04"}},
        {Blob{"\xC3\xA4\xC3\xA4"}, Blob{"\xA4"}},
        {Blob{""}, Blob{""}},
        {Blob{"abc"}, Blob{""}},
        {Blob{""}, Blob{"a"}},
        {Blob{"\xC3\xA4" "abc"}, std::string("b")},
        {std::string("\xC3\xA4" "abc"), Blob{"b"}},
        {Blob{"123"}, int64_t{3}},
        {int64_t{42}, Blob{"2"}},
    };
    for (const auto& [haystack, needle] : cases) expect_same(haystack, needle);
}

// Random texts over a few letters, a multi-byte character, stray continuation bytes and NUL, as texts and
// as blobs, long enough for the vectorised scan and its tail: every needle taken from the text and some
// that are not in it.
TEST_F(InstrFunction, AnswersAsTheBuiltInOnRandomBytes) {
    const std::vector<std::string> pieces = {"a", "b", " ", "\xC3\xA4", "\x80", std::string(1, '\0'), "\xE2\x82\xAC"};
    // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    std::mt19937 random(24);
    auto random_text = [&](size_t pieces_count) {
        std::string out;
        for (size_t i = 0; i < pieces_count; ++i) out += pieces[random() % pieces.size()];
        return out;
    };
    for (int round = 0; round < 400; ++round) {
        const std::string haystack = random_text(random() % 60);
        std::vector<std::string> needles = {random_text(1 + random() % 3)};
        // An empty haystack has no position to cut from, and the modulo below would divide by
        // zero.
        if (!haystack.empty()) {
            const size_t from = random() % haystack.size();
            // The cut is by bytes, so a needle can begin or end inside a multi-byte character;
            // substr shortens it at the end of the text.
            needles.push_back(haystack.substr(from, 1 + random() % 5));
        }
        for (const auto& needle : needles) {
            expect_same(haystack, needle);
            expect_same(Blob{haystack}, Blob{needle});
        }
    }
}

TEST(InstrPosition, CountsCharactersForTextAndBytesForBlobs) {
    // In UTF-8 ö and ß take two bytes each, so e is character 5 but byte 7.
    EXPECT_EQ(instr_position("größe", "e", true), 5);
    EXPECT_EQ(instr_position("größe", "e", false), 7);
    // The match starts at the last of the hundred a's, far behind the start of the text.
    EXPECT_EQ(instr_position(std::string(100, 'a') + "b", "ab", true), 100);
    EXPECT_EQ(instr_position("abc", "", true), 1);
    EXPECT_EQ(instr_position("abc", "d", false), 0);
}

}  // namespace
}  // namespace sorvane::db
