#include "gpx/gc_code.h"

#include "util/ascii_text.h"
#include "util/number_text.h"
#include "util/unicode_text.h"
#include "gpx_test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorvane::gpx {
namespace {

// Another tool's golden table: gcid-input.csv holds the codes (and a few texts
// that are no codes), gcid-output.csv the ids they stand for, empty when invalid.
TEST(GcCode, MatchesTheGoldenTableOfCodesAndIds) {
    const auto inputs = test::read_csv_rows(test::shared_file("gpsbabel/gc/gcid-input.csv"));
    const auto outputs = test::read_csv_rows(test::shared_file("gpsbabel/gc/gcid-output.csv"));
    ASSERT_EQ(inputs.size(), 56u);
    ASSERT_EQ(outputs.size(), inputs.size());
    for (std::size_t row = 0; row < inputs.size(); ++row) {
        const std::string code(trim_white_space(inputs[row].at(2)));
        const std::string expected = outputs[row].at(4);
        SCOPED_TRACE(code);
        if (!starts_with_ignoring_ascii_case(code, "GC")) {
            // Not a code: a number stands for itself in the table, the rest is invalid.
            EXPECT_EQ(gc_id_from_code(code), std::nullopt);
            const auto number = parse_integer(code);
            EXPECT_EQ(number.has_value(), !expected.empty());
            if (number) {
                ASSERT_EQ(std::to_string(*number), expected);
                EXPECT_EQ(gc_id_from_code(*gc_code_from_id(*number)), *number);
            }
            continue;
        }
        const std::optional<std::int64_t> id = gc_id_from_code(code);
        if (expected.empty()) {
            EXPECT_EQ(id, std::nullopt);
            continue;
        }
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(std::to_string(*id), expected);
        // The code of the id reads back as the same id (the code itself may have
        // had leading zeros or a mistyped O or S).
        const std::optional<std::string> canonical = gc_code_from_id(*id);
        ASSERT_TRUE(canonical.has_value());
        EXPECT_EQ(gc_id_from_code(*canonical), id);
    }
}

TEST(GcCode, CodesOfIds) {
    const struct {
        std::int64_t id;
        const char* code;
    } cases[] = {
        {1, "GC1"},         {16, "GC10"},        {65535, "GCFFFF"},   {65536, "GCG000"},
        {512401, "GC10000"}, {14365216, "GCG0000"}, {28218030, "GCZZZZZ"}, {787662783788138640, "GCZZZZZZZZZZZZ"},
    };
    for (const auto& c : cases) EXPECT_EQ(gc_code_from_id(c.id), std::optional<std::string>(c.code)) << c.id;
}

TEST(GcCode, NoCodeForIdsBelowOne) {
    EXPECT_EQ(gc_code_from_id(0), std::nullopt);
    EXPECT_EQ(gc_code_from_id(-5), std::nullopt);
}

TEST(GcCode, RoundTripAcrossTheHexAndBase31Border) {
    for (const std::int64_t id : {std::int64_t{65534}, std::int64_t{65535}, std::int64_t{65536}, std::int64_t{65537},
                                  std::int64_t{1'000'000}, std::numeric_limits<std::int64_t>::max()}) {
        const auto code = gc_code_from_id(id);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(gc_id_from_code(*code), id) << *code;
    }
}

TEST(GcCode, ReadsCodesInAnyCase) {
    EXPECT_EQ(gc_id_from_code("gc1abc"), gc_id_from_code("GC1ABC"));
    EXPECT_EQ(gc_id_from_code(" GCG000 "), 65536);
}

}  // namespace
}  // namespace sorvane::gpx
