#include "util/gc_code.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sorvane {
namespace {

// Input, key form. Only White_Space goes, only ASCII letters change; a broken
// UTF-8 sequence is no White_Space and stays as it is.
const std::pair<std::string, std::string> kNormalized[] = {
    {"", ""},
    {"GC12345", "GC12345"},
    {"gc12abc", "GC12ABC"},
    {"  gc1 \t\r\n", "GC1"},
    {" \x0B\x0C gc-1_a ", "GC-1_A"},
    {"\xC2\xA0gC1\xE3\x80\x80", "GC1"},              // no-break space, ideographic space
    {"\xE2\x80\xA8gc1\xC2\x85", "GC1"},              // line separator, next line
    {"\xC2\x85\xC2\x85", ""},
    {"gc 1", "GC 1"},                                // an inner blank stays
    {"\xEF\xBB\xBFgc1", "\xEF\xBB\xBFGC1"},          // a byte order mark is no White_Space
    {"gc\xC3\xA4\xC3\xBC", "GC\xC3\xA4\xC3\xBC"},    // other letters keep their case
    {" \x80gc1 ", "\x80GC1"},                        // a stray continuation byte
    {"gc1\xE2\x80 ", "GC1\xE2\x80"},                 // a truncated sequence
    {"\xE2\xC2\x85", "\xE2"},                        // a broken lead before White_Space
    {"x\xE2\x80\xA8\x80", "X\xE2\x80\xA8\x80"},
    {std::string("gc\0" "1 ", 5), std::string("GC\0" "1", 4)},
};

TEST(GcCode, NormalizedForm) {
    for (const auto& [input, expected] : kNormalized) EXPECT_EQ(normalized_gc_code(input), expected) << input;
}

TEST(GcCode, StorableCodes) {
    for (const char* code : {"GC1", "gc-1_a", "A", "GC1234567890ABCDEFGH", "_-_"}) EXPECT_TRUE(is_storable_gc_code(code)) << code;
    for (const char* code : {"", " GC1", "GC1 ", "GC 1", "GC1234567890ABCDEFGHI", "GC\xC3\x84", "GC.1", "GC/1"})
        EXPECT_FALSE(is_storable_gc_code(code)) << code;
}

}  // namespace
}  // namespace sorvane
