// Version lines, the version grammar and SemVer precedence.
#include "update/version.h"

#include <gtest/gtest.h>

namespace sorvane::update {
namespace {

// Streaming std::get<std::string> is safe here because gtest evaluates the streamed operands only
// when the check fails, which is when the variant holds the error text. The failure is not fatal,
// so a default ParsedVersion is returned and the caller's test goes on.
ParsedVersion parsed(const std::string& text) {
    auto v = parse_version(text);
    EXPECT_TRUE(std::holds_alternative<ParsedVersion>(v)) << text << ": " << std::get<std::string>(v);
    return std::holds_alternative<ParsedVersion>(v) ? std::get<ParsedVersion>(v) : ParsedVersion{};
}

TEST(VersionPrecedenceTest, PairsInBothDirections) {
    const std::string builtin = SORVANE_VERSION;  // M.m.p-alpha
    // Cuts off the pre-release, so 1.2.3-alpha gives 1.2.3. Without a '-' find returns npos and
    // the whole string stays.
    const auto core = builtin.substr(0, builtin.find('-'));
    // Rebuilt from the parsed numbers, so 1.2.3-alpha gives 1.2.2. The built-in patch must be at
    // least 1 for the result to be an older version.
    auto older_patch = [&] {
        auto p = parsed(builtin);
        return std::to_string(p.major) + "." + std::to_string(p.minor) + "." + std::to_string(p.patch - 1);
    }();
    // The rows fix the order below the core numbers: a pre-release ranks under its release, a
    // number under a text, and a shorter list under its extension. Letter case and build metadata
    // do not count, and empty identifiers are dropped, so rc..1 equals rc.1 and a bare trailing
    // '-' equals the release.
    struct Case {
        std::string a, b;
        int want;  // sign of a against b
    } cases[] = {
        {builtin, core, -1},
        {builtin, core + "-beta", -1},
        {builtin, core + "-ALPHA", 0},
        {builtin, core + "-alpha.1", -1},
        {older_patch, builtin, -1},
        {older_patch + "-zzz", builtin, -1},
        {builtin, "0.5", builtin.rfind("0.4.", 0) == 0 ? -1 : 1},
        {"0.5", "0.5.0", 0},
        {"1.2.3-rc.01", "1.2.3-rc.1", 0},
        {"1.2.3-2", "1.2.3-a", -1},
        {"1.2.3-", "1.2.3", 0},
        {"1.2.3-", "1.2.3-rc", 1},
        {"1.2.3-rc..1", "1.2.3-rc.1", 0},
        {"1.2.3-123456789012345678901", "1.2.3-999", 1},  // too large: text, above any number
        {"1.2.3-123456789012345678901", "1.2.3-a", -1},
        {builtin + "+build.7", builtin, 0},
        {"1.2.3+%%", "1.2.3", 0},
        {"1.2.3-RC1", "1.2.3-rc1", 0},
        {"1.2.3-rc", "1.2.3-rc.0", -1},
        {"2.0.0", "10.0.0", -1},
    };
    for (const auto& c : cases) {
        auto a = parsed(c.a), b = parsed(c.b);
        // The result is compared with want itself, so compare_precedence must return exactly -1, 0
        // or 1, not just a value of the right sign.
        EXPECT_EQ(compare_precedence(a, b), c.want) << c.a << " vs " << c.b;
        EXPECT_EQ(compare_precedence(b, a), -c.want) << c.b << " vs " << c.a;
    }
}

// Byte order marks and blank lines are skipped, then a single leading v or V goes. A line holding
// only "v" ends the search: the 1.2.3 below it is not taken. Numbers reach up to
// 18446744073709551615; one more is refused, not wrapped.
TEST(VersionParseTest, LinesAndTheirTexts) {
    struct Case {
        std::string input;
        std::optional<std::string> line;  // read_version_line
        std::string parse;               // "" when it parses, else the text
    } cases[] = {
        {"\xEF\xBB\xBF\xEF\xBB\xBF\r\n  \r\n  v0.5.0\r\n0.9.9\r\n", "0.5.0", ""},
        {"\r\n\r\n1.2.3\r\n", "1.2.3", ""},
        {"v\n1.2.3\n", std::nullopt, "Leere Versionsangabe."},
        {"vv1.2", "v1.2", "Ungültige Hauptversion: v1.2"},  // the check parses the line "v1.2"
        {"v1.2", "1.2", ""},
        {"V 2.0", "2.0", ""},
        {"", std::nullopt, "Leere Versionsangabe."},
        {"\xEF\xBB\xBF  \r\n\t\n", std::nullopt, "Leere Versionsangabe."},
        {"0.5.0.1", "0.5.0.1", "Ungültiges Versionsformat: 0.5.0.1"},
        {"1", "1", "Ungültiges Versionsformat: 1"},
        {"1.x.0", "1.x.0", "Ungültige Nebenversion: 1.x.0"},
        {"1. 2.0", "1. 2.0", "Ungültige Nebenversion: 1. 2.0"},
        {"1.2.x-rc+b", "1.2.x-rc+b", "Ungültige Patch-Version: 1.2.x-rc+b"},
        {"18446744073709551616.0.0", "18446744073709551616.0.0", "Ungültige Hauptversion: 18446744073709551616.0.0"},
        {"18446744073709551615.0.0", "18446744073709551615.0.0", ""},
        {"-1.2.3", "-1.2.3", "Ungültiges Versionsformat: -1.2.3"},
        {"\xEF\xBF\xBD" "1.2.3", "\xEF\xBF\xBD" "1.2.3", "Ungültige Hauptversion: \xEF\xBF\xBD" "1.2.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_version_line(c.input), c.line) << c.input;
        auto v = parse_version(c.input);
        // Null when the version parsed, which the next line turns into the "" of the table.
        const auto* text = std::get_if<std::string>(&v);
        EXPECT_EQ(text ? *text : std::string(), c.parse) << c.input;
    }
    // Two numbers are enough; the missing patch counts as 0.
    auto two = parsed("v1.2");
    EXPECT_EQ(two.major, 1u);
    EXPECT_EQ(two.minor, 2u);
    EXPECT_EQ(two.patch, 0u);
}

}  // namespace
}  // namespace sorvane::update
