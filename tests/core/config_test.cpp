/*
 * Checks how the configuration file is read, validated and written. parse_config throws on
 * unacceptable text, while read_config turns a missing or invalid file into the defaults and can
 * report the invalid case through a flag. serialize_config yields the exact text on disk, and
 * write_config_file puts it in place without leaving a temporary file. Validation is all or
 * nothing: one bad member discards the good ones beside it.
 */
#include "core/config.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace sorvane;
using sorvane::testing::TempDir;

namespace {

// Binary mode keeps line ends as stored, which the byte comparison with the fixture needs.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reduces parse_config to accepted or refused; an exception derived from std::exception counts as
// a refusal.
bool parses(std::string_view text) {
    try {
        parse_config(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

TEST(Config, DefaultsWhenMissing) {
    TempDir dir;
    PersistedConfig c = read_config(dir / "config.json");
    EXPECT_EQ(c.language, "de");
    EXPECT_EQ(c.theme, "dark");
    EXPECT_TRUE(c.check_for_updates);
    EXPECT_EQ(c.listing_browser, "internal");
    EXPECT_TRUE(c.scrape_favorite_points);
    EXPECT_FALSE(c.scrape_personal_note);
    EXPECT_FALSE(c.active_db);
    EXPECT_TRUE(c.recent_dbs.empty());
    EXPECT_FALSE(c.window_state);
}

TEST(Config, AllOrNothing) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Unknown members are accepted, but a duplicate key, a byte order mark, trailing content or a
    // root other than an object is refused. lab_cache_finds must be an integer in 32 unsigned
    // bits: 4294967295 passes, 4294967296 does not, and neither do 5.0 or 5e0. The window's x is
    // signed, so 2147483648 is one too large. A latitude without a longitude still parses; the
    // pair is judged later, when the settings are answered.
    const Case cases[] = {
        {R"({"theme":"light"})", true},
        {R"({"other":[1,2,{"x":null}]})", true},
        {R"({"language":null})", false},
        {R"({"lab_cache_finds":-1})", false},
        {R"({"lab_cache_finds":4294967296})", false},
        {R"({"lab_cache_finds":4294967295})", true},
        {R"({"lab_cache_finds":5.0})", false},
        {R"({"lab_cache_finds":5e0})", false},
        {R"({"window_state":{"x":1,"y":2,"width":3,"height":4}})", false},
        {R"({"window_state":{"x":1,"y":2,"width":3,"height":4,"maximized":false}})", true},
        {R"({"window_state":{"x":2147483648,"y":2,"width":3,"height":4,"maximized":false}})", false},
        {R"({"saved_filters":[{"id":"a","name":"b"}]})", false},
        {R"({"theme":"light","theme":"dark"})", false},
        {"\xEF\xBB\xBF{}", false},
        {"", false},
        {"{} {}", false},
        {"[]", false},
        {"null", false},
        {" \t\r\n{}\n ", true},
        {R"({"home_lat":50,"home_lon":null})", true},
        {R"({"cacher_name":"\u00e4"})", true},
        {"{\"cacher_name\":\"\xC3\"}", false},
    };
    for (const auto& c : cases) EXPECT_EQ(parses(c.text), c.valid) << c.text;
}

TEST(Config, OneBadMemberDropsTheWholeFile) {
    TempDir dir;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read.
    std::ofstream(dir / "config.json") << R"({"theme":"light","language":null})";
    bool invalid = false;
    auto c = read_config(dir / "config.json", &invalid);
    EXPECT_TRUE(invalid);
    // The file's valid "light" is lost together with the bad language; keeping it would mean that
    // half a file had been taken over.
    EXPECT_EQ(c.theme, "dark");
}

TEST(Config, WrittenFormIsByteExact) {
    PersistedConfig c;
    c.active_db = "/home/u/.local/share/com.sorvane.app/databases/Touren.db";
    // The quotes in the second path, and the tab and control character in the name below, exercise
    // the escaping of strings.
    c.recent_dbs = {"/home/u/.local/share/com.sorvane.app/databases/Touren.db", "/tmp/a \"b\".db"};
    c.language = "en";
    c.cacher_name = "Zwerg\tNase\x01";
    c.home_lat = 50;
    c.home_lon = 8.123456789;
    c.window_state = WindowState{-10, 20, 1100, 750, true, false};
    // The nested filter has its keys out of alphabetical order at two levels and mixes integers
    // with a fraction, so the fixture also fixes the key order and number form of free JSON.
    c.saved_filters = {SavedFilter{"p1", "Bäume", Json::parse(R"({"b":1,"a":{"z":2.5,"y":[3,{"d":0,"c":1}]},"e":{}})")}};
    const std::string expected = slurp(sorvane::testing::source_path("tests/core/fixtures/config_full.json"));
    EXPECT_EQ(serialize_config(c), expected);
    // Reading the written form gives the same configuration back.
    EXPECT_EQ(serialize_config(parse_config(expected)), expected);
}

TEST(Config, NonFiniteCoordinatesAreWrittenAsNull) {
    PersistedConfig c;
    // JSON has no spelling for infinity; null keeps the written file readable.
    c.home_lat = std::numeric_limits<double>::infinity();
    EXPECT_NE(serialize_config(c).find("\"home_lat\": null"), std::string::npos);
}

TEST(Config, AtomicWriteReplacesTheFile) {
    TempDir dir;
    PersistedConfig c;
    c.theme = "light";
    ASSERT_TRUE(write_config_file(dir / "config.json", c));
    EXPECT_EQ(read_config(dir / "config.json").theme, "light");
    size_t files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left behind
    // The write reports a missing parent folder as false instead of throwing.
    EXPECT_FALSE(write_config_file(dir / "missing-folder" / "config.json", c));
}
