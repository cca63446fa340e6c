/*
 * Checks that append_json_string writes the same quoted and escaped text as to_json_text, for
 * plain text, control characters, an embedded NUL and multi-byte UTF-8.
 */
#include "util/json_text_writer.h"

#include "util/json.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane {
namespace {

TEST(JsonTextWriterTest, EscapesLikeTheJsonLibrary) {
    // The explicit lengths matter: without the 8 the string would end at its NUL.
    for (std::string s : {std::string("plain"), std::string("\"\\\b\f\n\r\t"), std::string("\x01\x1f", 2),
                          std::string("nul\0byte", 8), std::string("\xc3\xa4\xe2\x82\xac")}) {
        std::string out;
        append_json_string(out, s);
        EXPECT_EQ(out, to_json_text(Json(s)));
    }
}

}  // namespace
}  // namespace sorvane
