// The conversions between page or form JSON and script values, and the code lists scripts hand over.
#include "macros/script_values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sorvane::testing {
namespace {

TEST(ScriptValues, JsonBecomesTheScriptValueOfItsKind) {
    struct Row {
        const char* json;
        rhai::Type type;
        const char* display;
    };
    // The spelling of a number decides its kind: 2.0 and 1e3 are whole but become floats, while
    // the largest signed 64-bit integer stays an Int. Map keys are shown sorted, so the b written
    // first comes after a.
    const Row rows[] = {
        {"null", rhai::Type::Unit, ""},
        {"true", rhai::Type::Bool, "true"},
        {"9223372036854775807", rhai::Type::Int, "9223372036854775807"},
        {"-1", rhai::Type::Int, "-1"},
        {"2.0", rhai::Type::Float, "2.0"},
        {"1e3", rhai::Type::Float, "1000.0"},
        {"\"ä\"", rhai::Type::String, "ä"},
        {R"([1, "x", {"ok": true}])", rhai::Type::Array, R"([1, "x", #{"ok": true}])"},
        {R"({"b": 1, "a": {"d": null, "c": [2.5]}})", rhai::Type::Map, R"(#{"a": #{"c": [2.5], "d": ()}, "b": 1})"},
    };
    for (const auto& row : rows) {
        const rhai::Value v = form_value_to_script(parse_json_strict(row.json));
        EXPECT_EQ(v.type(), row.type) << row.json;
        EXPECT_EQ(rhai::to_display(v), row.display) << row.json;
    }
    // This is 2^64 - 1, too large for a signed 64-bit Int. As a double it rounds up to 2^64, which
    // ldexp gives exactly, so an equality check is right.
    const rhai::Value big = form_value_to_script(parse_json_strict("18446744073709551615"));
    ASSERT_EQ(big.type(), rhai::Type::Float);
    EXPECT_EQ(big.as_float(), std::ldexp(1.0, 64));
}

TEST(ScriptValues, ProjectGcCodesAreTheNonBlankTextsAndGcCodesAsTheyStand) {
    auto codes = [](const char* json) {
        const rhai::Value v = form_value_to_script(parse_json_strict(json));
        return project_gc_codes_from_script(v.as_array());
    };
    using L = std::vector<std::string>;
    EXPECT_EQ(codes("[]"), L{});
    // A text or an object with a text gc_code gives a code; blanks, other objects and numbers are
    // skipped without an error.
    EXPECT_EQ(codes(R"(["GC1", "", " ", {"gc_code": "GC2"}, {"x": 1}, 42])"), (L{"GC1", "GC2"}));
    // A numeric or blank gc_code does not count, and nested arrays are not searched.
    EXPECT_EQ(codes(R"([" ", {"gc_code": 7}, {"gc_code": "  "}, null, ["GC3"]])"), L{});
    // Codes are not trimmed, changed in case or freed of duplicates.
    EXPECT_EQ(codes(R"([" gc4 ", "GC4", "GC4"])"), (L{" gc4 ", "GC4", "GC4"}));

    const rhai::Value texts = strings_to_script_array({"a", "", "ü"});
    EXPECT_EQ(rhai::to_display(texts), R"(["a", "", "ü"])");
}

}  // namespace
}  // namespace sorvane::testing
