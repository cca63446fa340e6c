/*
 * Checks z85_encode against a published vector, where each four bytes give five characters, and
 * checks that make_invoke_key gives keys of 20 characters from the Z85 alphabet.
 */
#include "util/z85.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

using namespace sorvane;

TEST(Z85, PublishedVector) {
    const uint8_t bytes[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(bytes), "HelloWorld");
}

TEST(Z85, InvokeKeysAreFreshAndFromTheAlphabet) {
    constexpr std::string_view alphabet =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string key = make_invoke_key();
        ASSERT_EQ(key.size(), 20u);
        for (char c : key) EXPECT_NE(alphabet.find(c), std::string_view::npos) << key;
        seen.insert(key);
    }
    // The set drops duplicates, so a single repeated key would leave fewer than 50.
    EXPECT_EQ(seen.size(), 50u);
}
