#include "util/filled_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane {
namespace {

TEST(FilledText, EqualsTheStringOfThatManyCharactersAtEverySize) {
    constexpr size_t MiB = 1024 * 1024;
    for (const size_t size : {size_t{0}, size_t{1}, size_t{4095}, 8 * MiB - 1, 8 * MiB, 8 * MiB + 4097, 20 * MiB + 3}) {
        SCOPED_TRACE(size);
        {
            // Memory given back just before is likely handed out again: none of it may show.
            std::string earlier(size + 64, 'x');
            ASSERT_EQ(earlier.back(), 'x');
        }
        const std::string text = filled_text(size, ',');
        ASSERT_EQ(text.size(), size);
        EXPECT_EQ(text.find_first_not_of(','), std::string::npos);
    }
}

}  // namespace
}  // namespace sorvane
