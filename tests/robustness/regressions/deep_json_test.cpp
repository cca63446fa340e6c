// JSON nested far deeper than any message or config.json needs crashed the
// program after reading it: copying such a value (the shell takes the
// arguments out of the message) recursed once per level until the stack ran
// out. The reader now refuses it.
#include "core/config.h"
#include "util/json.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane {
namespace {

std::string nested(int depth, const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(DeepJsonRegression, ReaderRefusesNestingPastItsLimit) {
    for (const auto& [open, close] : {std::pair{"[", "]"}, std::pair{"{\"a\":", "}"}}) {
        EXPECT_NO_THROW(parse_json_strict(nested(kMaxJsonDepth, open, close))) << open;
        EXPECT_THROW(parse_json_strict(nested(kMaxJsonDepth + 1, open, close)), JsonSyntaxError) << open;
        // The crashing input: an invoke message whose arguments are 200,000 levels deep.
        EXPECT_THROW(parse_json_strict("{\"cmd\":\"save_app_settings\",\"args\":" + nested(200000, open, close) + "}"),
                     JsonSyntaxError) << open;
    }
}

TEST(DeepJsonRegression, DeepConfigFileGivesTheDefaults) {
    EXPECT_THROW(parse_config("{\"theme\":" + nested(200000, "[", "]") + "}"), std::runtime_error);
}

}  // namespace
}  // namespace sorvane
