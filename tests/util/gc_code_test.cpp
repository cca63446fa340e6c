#include "util/gc_code.h"

#include "gpx/upsert/cache_upsert.h"
#include "macros/cache_api.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace sorvane {
namespace {

const std::vector<std::string> kInputs = {
    "",
    "GC12345",
    "gc12abc",
    "  gc1 \t\r\n",
    "\xC2\xA0gC1\xE3\x80\x80",          // no-break space, ideographic space
    "\xE2\x80\xA8gc1\xC2\x85",          // line separator, next line
    "gc 1",                             // inner blank stays
    "\xEF\xBB\xBFgc1",                  // a byte order mark is no White_Space
    "gc\xC3\xA4\xC3\xBC",               // non-ASCII letters keep their case
    "\xC3\x84gc",
    " \x80gc1 ",                        // stray continuation byte
    "gc1\xE2\x80",                      // truncated sequence at the end
    "\xE2\xC2\x85",                     // broken lead before a White_Space character
    "X\xE2\x80\xA8\x80",
    "\xC2\x85\xC2\x85",
    std::string("gc\0" "1", 4),
    " \x0B\x0C gc-1_a ",
};

TEST(GcCode, NormalizedAsBothFormerCallersDid) {
    std::vector<std::string> inputs = kInputs;
    std::mt19937 random(43);
    const std::string pieces[] = {" ", "\t", "\xC2\xA0", "\xE2\x80\xA8", "\xC2", "\x85", "\xE2\x80", "\xF0\x9F",
                                  "a", "Z", "\xC3\xA4", "\xFF", "-", std::string(1, '\0')};
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = random() % 7; n > 0; --n) text += pieces[random() % std::size(pieces)];
        inputs.push_back(text);
    }
    for (const std::string& input : inputs) {
        EXPECT_EQ(normalized_gc_code(input), gpx::normalized_gc_code(input)) << input;
        EXPECT_EQ(normalized_gc_code(input), cache_api::normalized_code(input)) << input;
    }
}

}  // namespace
}  // namespace sorvane
