// Saved filter presets through the dispatch.
#include "testkit/testkit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace sorvane::testing {
namespace {

// Builds a preset in the shape the command takes and also answers with, so the tests use it both
// as input and as the expected entry. Without a filter argument the member is {}, not null.
Json preset(const std::string& id, const std::string& name, Json filter = Json::object()) {
    return Json{{"id", id}, {"name", name}, {"filter", std::move(filter)}};
}

// The answer is the whole preset list after the save, not just the saved entry, so tests can check
// order and neighbours without a second command.
Json save(TestApp& t, const std::string& id, const std::string& name, Json filter = Json::object()) {
    return t.ok("save_filter_preset", {{"preset", preset(id, name, std::move(filter))}});
}

// Keeps the order of the list, so ElementsAre on the result checks the sorting as well as the
// content.
std::vector<std::string> names(const Json& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p["name"]);
    return out;
}

std::vector<std::string> ids(const Json& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p["id"]);
    return out;
}

TEST(FilterPresets, SortedByNameIgnoringCase) {
    TestApp t;
    save(t, "flt_1", "Zebra");
    save(t, "flt_2", "apfel");
    // A plain byte comparison would give Birne, Zebra, apfel, because upper-case ASCII letters
    // come before lower-case ones. The expected order therefore needs the case to be ignored.
    const Json list = save(t, "flt_3", "Birne");
    EXPECT_THAT(names(list), ElementsAre("apfel", "Birne", "Zebra"));
    EXPECT_EQ(t.ok("get_saved_filters"), list);
}

TEST(FilterPresets, NameIsTrimmedAndMustNotBeEmpty) {
    TestApp t;
    EXPECT_THAT(names(save(t, "flt_1", "  Wald  ")), ElementsAre("Wald"));
    // Taken after the one successful save, since last_write_time throws while the file does not
    // exist. An equal time further down means that a refused save does not rewrite the config.
    const auto before = fs::last_write_time(t.data_dir() / "config.json");
    // The last value is an ideographic space (U+3000) and a tab, so trimming has to know Unicode
    // white space and not just ASCII blanks.
    for (const char* blank : {"", "   ", "\u3000\t"}) {
        EXPECT_EQ(t.err("save_filter_preset", {{"preset", preset("flt_2", blank)}}), "Bitte einen Filternamen eingeben.");
    }
    EXPECT_EQ(fs::last_write_time(t.data_dir() / "config.json"), before);
    EXPECT_EQ(t.ok("get_saved_filters").size(), 1u);
}

TEST(FilterPresets, SameNameInOtherAsciiCaseReplacesAndKeepsTheOldId) {
    TestApp t;
    save(t, "flt_1", "Wald", {{"a", 1}});
    // No preset has the id flt_9, so the match comes from the name. The new spelling and filter
    // are taken over, but the entry stays flt_1.
    const Json list = save(t, "flt_9", "wald", {{"a", 2}});
    EXPECT_EQ(list, Json::array({preset("flt_1", "wald", {{"a", 2}})}));
}

TEST(FilterPresets, NonAsciiCaseDifferenceAddsASecondPresetBehindTheOlder) {
    TestApp t;
    save(t, "flt_1", "\u00c4rger");
    // The two names differ only in the case of a letter outside ASCII, which the name match treats
    // as different. Nothing is replaced and the list grows to two.
    const Json list = save(t, "flt_2", "\u00e4rger");
    EXPECT_THAT(ids(list), ElementsAre("flt_1", "flt_2"));
}

TEST(FilterPresets, KnownIdRenamesAndReplacesTheFilter) {
    TestApp t;
    save(t, "flt_1", "Wald", {{"a", 1}});
    // "Berge" matches no stored name, so the id alone makes this a replacement instead of a second
    // entry.
    const Json list = save(t, "flt_1", "Berge", {{"a", 2}});
    EXPECT_EQ(list, Json::array({preset("flt_1", "Berge", {{"a", 2}})}));
}

TEST(FilterPresets, IdMatchesBeforeAnotherPresetsName) {
    TestApp t;
    save(t, "flt_a", "Alpha", {{"x", "alpha"}});
    save(t, "flt_b", "Beta", {{"x", "beta"}});
    // Renaming Beta to Alpha must not overwrite the preset that already has that name.
    EXPECT_EQ(t.err("save_filter_preset", {{"preset", preset("flt_b", "alpha", {{"x", "neu"}})}}),
              "Ein anderer Filter heißt bereits 'alpha'.");
    const Json list = t.ok("get_saved_filters");
    // A refused rename changes nothing at all: flt_b keeps its old filter too, not just its old
    // name.
    EXPECT_EQ(list, Json::array({preset("flt_a", "Alpha", {{"x", "alpha"}}), preset("flt_b", "Beta", {{"x", "beta"}})}));
    // The preset's own name in another case is no clash.
    EXPECT_THAT(names(save(t, "flt_b", "BETA", {{"x", "neu"}})), ElementsAre("Alpha", "BETA"));
}

TEST(FilterPresets, NewIdsFromTheClockOnlyForBlankIds) {
    TestApp t;
    // Generated ids carry milliseconds since the epoch, so the bounds must come from the wall
    // clock. A steady clock counts from another origin.
    const auto now_ms = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const auto before = now_ms();
    save(t, "", "Eins");
    save(t, "   ", "Zwei");
    const auto after = now_ms();
    // An id with visible characters is stored exactly as given, including the outer spaces,
    // whereas names are trimmed. It needs no clock value and so lies outside the measured span.
    save(t, " eigen ", "Drei");
    const Json list = t.ok("get_saved_filters");
    ASSERT_EQ(list.size(), 3u);
    // Sorted by name the list is Drei, Eins, Zwei, which puts the given id at 0 and the two
    // generated ones at 1 and 2.
    EXPECT_EQ(list[0]["id"], " eigen ");
    for (const Json& p : {list[1], list[2]}) {
        const std::string id = p["id"];
        // Must stop the test on failure, because the next line cuts off the four characters of
        // "flt_" and std::stoll throws if no number follows.
        ASSERT_TRUE(id.starts_with("flt_")) << id;
        const long long ms = std::stoll(id.substr(4));
        EXPECT_GE(ms, before);
        EXPECT_LE(ms, after);
    }
}

TEST(FilterPresets, DeleteRemovesByIdAndAlwaysWritesConfig) {
    TestApp t;
    save(t, "flt_1", "Eins");
    save(t, "flt_2", "Zwei");
    EXPECT_THAT(ids(t.ok("delete_filter_preset", {{"id", "flt_1"}})), ElementsAre("flt_2"));
    // With the file gone, its later existence can come only from the delete of an unknown id. The
    // remaining preset is still answered, so the list is held in memory.
    fs::remove(t.data_dir() / "config.json");
    EXPECT_THAT(ids(t.ok("delete_filter_preset", {{"id", "flt_x"}})), ElementsAre("flt_2"));
    EXPECT_TRUE(fs::exists(t.data_dir() / "config.json"));
}

TEST(FilterPresets, FilterMembersComeOutInKeyOrder) {
    TestApp t;
    // Keys are out of order at the top, in a nested object and in an object inside an array, so
    // sorting has to descend through both kinds of container.
    const Json filter = Json::parse(R"({"b": 1, "a": {"d": [ {"z": 1, "y": 2} ], "c": 2}})");
    const Json list = save(t, "flt_1", "Eins", filter);
    EXPECT_EQ(list[0]["filter"].dump(), R"({"a":{"c":2,"d":[{"y":2,"z":1}]},"b":1})");
}

TEST(FilterPresets, HandEditedConfigIsAnsweredInStoredOrderWithSortedFilters) {
    TempDir dir;
    {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the application reads it.
        std::ofstream(dir / "config.json")
            << R"({"saved_filters": [{"id": "b", "name": "Zebra", "filter": {"z": 1, "a": 2}}, {"id": "a", "name": "apfel", "filter": null}]})";
    }
    TestApp t(dir.path());
    const Json list = t.ok("get_saved_filters");
    // Sorting by name would put apfel first. Neither loading nor the delete of an unknown id below
    // reorders what the file holds.
    EXPECT_THAT(names(list), ElementsAre("Zebra", "apfel"));
    EXPECT_EQ(list[0]["filter"].dump(), R"({"a":2,"z":1})");
    EXPECT_THAT(names(t.ok("delete_filter_preset", {{"id", "x"}})), ElementsAre("Zebra", "apfel"));
}

TEST(FilterPresets, PresetArgumentForms) {
    TestApp t;
    // An array is read by position as id, name and filter.
    EXPECT_THAT(names(t.ok("save_filter_preset", {{"preset", Json::array({"flt_1", "Liste", {{"k", 1}}})}})),
                ElementsAre("Liste"));
    EXPECT_EQ(t.err("save_filter_preset", {{"preset", {{"id", "flt_2"}, {"name", "Ohne"}}}}),
              "invalid args `preset` for command `save_filter_preset`: missing field `filter`");
    EXPECT_EQ(t.err("save_filter_preset", {{"preset", {{"id", 5}, {"name", "X"}, {"filter", nullptr}}}}),
              "invalid args `preset` for command `save_filter_preset`: invalid type: integer `5`, expected a string");
}

TEST(FilterPresets, SurviveARestart) {
    TempDir dir;
    Json saved;
    {
        // This application is destroyed at the end of the block, before the second one opens the
        // same folder.
        TestApp t(dir.path());
        save(t, "flt_1", "Zebra", {{"b", 1}, {"a", 2}});
        saved = save(t, "flt_2", "apfel");
    }
    TestApp again(dir.path());
    // Loading keeps the stored order, so equality here also means that the file was written in
    // sorted order.
    EXPECT_EQ(again.ok("get_saved_filters"), saved);
}

}  // namespace
}  // namespace sorvane::testing
