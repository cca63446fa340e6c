// get_app_settings and save_app_settings through the dispatch.
#include "testkit/testkit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using ::testing::HasSubstr;

namespace sorvane::testing {
namespace {

// What a fresh configuration answers, in the order in which the members are expected. The array
// form of the settings uses the same order.
const Json kDefaults = {{"language", "de"},
                        {"theme", "dark"},
                        {"checkForUpdates", true},
                        {"listingBrowser", "internal"},
                        {"labCacheFinds", 0},
                        {"cacherName", nullptr},
                        {"homeLat", nullptr},
                        {"homeLon", nullptr},
                        {"gcProfileSyncDismissedName", false},
                        {"gcProfileSyncDismissedHome", false},
                        {"scrapeFavoritePoints", true},
                        {"scrapePersonalNote", false}};

// Overlays the top-level members of changes. The base is a copy, so kDefaults stays unchanged, and
// a null in changes is stored as null and does not remove the key.
Json with(Json base, const Json& changes) {
    for (const auto& [k, v] : changes.items()) base[k] = v;
    return base;
}

TEST(AppSettings, FreshConfigAnswersTheDefaultsInKeyOrder) {
    TestApp t;
    // Compares the dumped text instead of the values, so the order of the members counts too.
    EXPECT_EQ(t.ok("get_app_settings").dump(), kDefaults.dump());
}

struct NormaliseCase {
    const char* name;
    Json sent;      // merged over {"language": "de", "theme": "dark"}
    Json expected;  // merged over the defaults
};

TEST(AppSettings, SaveNormalisesEveryField) {
    // Values that are not recognised fall back to the default and do not fail the save; matching
    // is case-sensitive, so "EN" becomes "de". The cacher name is trimmed, including the no-break
    // space, and a blank one becomes null. The home coordinates stand or fall together: latitude
    // 91 also discards the valid longitude 10, while the limits -90 and 180 themselves are kept.
    // 4294967295 is the largest count that fits u32.
    const NormaliseCase cases[] = {
        {"language EN", {{"language", "EN"}}, {{"language", "de"}}},
        {"language fr", {{"language", "fr"}}, {{"language", "de"}}},
        {"language en", {{"language", "en"}}, {{"language", "en"}}},
        {"theme Light", {{"theme", "Light"}}, {{"theme", "dark"}}},
        {"theme light", {{"theme", "light"}}, {{"theme", "light"}}},
        {"theme system", {{"theme", "system"}}, {{"theme", "system"}}},
        {"empty listing browser", {{"listingBrowser", ""}}, {{"listingBrowser", "internal"}}},
        {"system listing browser", {{"listingBrowser", "system"}}, {{"listingBrowser", "system"}}},
        {"blank cacher name", {{"cacherName", "   "}}, {{"cacherName", nullptr}}},
        {"padded cacher name", {{"cacherName", "\u00a0 Findus  "}}, {{"cacherName", "Findus"}}},
        {"latitude 91", {{"homeLat", 91}, {"homeLon", 10}}, {{"homeLat", nullptr}, {"homeLon", nullptr}}},
        {"longitude missing", {{"homeLat", 45}, {"homeLon", nullptr}}, {{"homeLat", nullptr}, {"homeLon", nullptr}}},
        {"longitude 180.5", {{"homeLat", 1.5}, {"homeLon", 180.5}}, {{"homeLat", nullptr}, {"homeLon", nullptr}}},
        {"edges kept", {{"homeLat", -90}, {"homeLon", 180}}, {{"homeLat", -90.0}, {"homeLon", 180.0}}},
        {"flags and count as given",
         {{"checkForUpdates", false},
          {"labCacheFinds", 4294967295u},
          {"gcProfileSyncDismissedName", true},
          {"gcProfileSyncDismissedHome", true},
          {"scrapeFavoritePoints", false},
          {"scrapePersonalNote", true}},
         {{"checkForUpdates", false},
          {"labCacheFinds", 4294967295u},
          {"gcProfileSyncDismissedName", true},
          {"gcProfileSyncDismissedHome", true},
          {"scrapeFavoritePoints", false},
          {"scrapePersonalNote", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new App per case, so a value saved by one row cannot hide a missing default in the
        // next.
        TestApp t;
        // language and theme are sent in every case because a save without them is refused; the
        // other members may be left out and then take their defaults.
        const Json sent = with({{"language", "de"}, {"theme", "dark"}}, c.sent);
        const Json answer = t.ok("save_app_settings", {{"settings", sent}});
        EXPECT_EQ(answer, with(kDefaults, c.expected));
        // The save answers the normalised settings, and reading them again must give the same, so
        // the interface can take over the answer without a second call.
        EXPECT_EQ(t.ok("get_app_settings"), answer);
    }
}

TEST(AppSettings, ArrayFormInDeclaredOrder) {
    TestApp t;
    // Twelve values by position: the fifth, 3, is labCacheFinds, and 50.5 and 8.25 are homeLat and
    // homeLon.
    const Json values = {"en", "light", false, "system", 3, "Findus", 50.5, 8.25, true, false, true, true};
    const Json answer = t.ok("save_app_settings", {{"settings", values}});
    // The checks look at the first, the eighth and the last position, so a member inserted or left
    // out in between would shift at least one of them.
    EXPECT_EQ(answer["language"], "en");
    EXPECT_EQ(answer["homeLon"], 8.25);
    EXPECT_EQ(answer["scrapePersonalNote"], true);
}

TEST(AppSettings, MalformedSettingsFailAndChangeNothing) {
    // Here the shape or type is wrong, not just the value, so the whole save is refused. Compare
    // the language "fr", which is a well-formed string and merely falls back to the default.
    const std::pair<const char*, Json> cases[] = {
        {"missing field `language`", {{"theme", "dark"}}},
        {"missing field `theme`", {{"language", "de"}}},
        {"invalid value: integer `-1`, expected u32", {{"language", "de"}, {"theme", "dark"}, {"labCacheFinds", -1}}},
        {"invalid type: floating point `1.5`, expected u32",
         {{"language", "de"}, {"theme", "dark"}, {"labCacheFinds", 1.5}}},
        {"invalid type: string \"true\", expected a boolean",
         {{"language", "de"}, {"theme", "dark"}, {"checkForUpdates", "true"}}},
    };
    for (const auto& [cause, settings] : cases) {
        SCOPED_TRACE(cause);
        TestApp t;
        // Saves values that differ from the defaults first. Otherwise a failed save that reset the
        // configuration would look the same as one that changed nothing.
        t.ok("save_app_settings", {{"settings", {{"language", "en"}, {"theme", "light"}}}});
        EXPECT_EQ(t.err("save_app_settings", {{"settings", settings}}),
                  std::string("invalid args `settings` for command `save_app_settings`: ") + cause);
        EXPECT_EQ(t.ok("get_app_settings"), with(kDefaults, {{"language", "en"}, {"theme", "light"}}));
    }
}

TEST(AppSettings, SavedValuesSurviveARestartAndKeepTheOtherConfig) {
    TempDir dir;
    {
        TestApp t(dir.path());
        // The preset is stored before the settings, so a settings save that wrote only its own
        // members would lose it.
        t.ok("save_filter_preset", {{"preset", {{"id", "flt_1"}, {"name", "Wald"}, {"filter", Json::object()}}}});
        t.ok("save_app_settings", {{"settings", {{"language", "en"}, {"theme", "system"}, {"cacherName", "Findus"}}}});
    }
    // The first App has ended with the block above, so these values can only come from the data
    // folder.
    TestApp again(dir.path());
    EXPECT_EQ(again.ok("get_app_settings"),
              with(kDefaults, {{"language", "en"}, {"theme", "system"}, {"cacherName", "Findus"}}));
    // Only the count is checked: the preset must have outlived both the settings save and the
    // restart.
    EXPECT_EQ(again.ok("get_saved_filters").size(), 1u);
}

TEST(AppSettings, StoredLatitudeWithoutLongitudeReadsAsNoHome) {
    // The inner block closes the stream, so the content is on disk before the App starts.
    TempDir dir;
    { std::ofstream(dir / "config.json") << R"({"home_lat": 45.0, "home_lon": null})"; }
    TestApp t(dir.path());
    const Json s = t.ok("get_app_settings");
    // The file itself is valid, as the parser accepts half a pair; the incomplete home is dropped
    // on the way to the answer. The interface therefore sees either both coordinates or neither.
    EXPECT_EQ(s["homeLat"], nullptr);
    EXPECT_EQ(s["homeLon"], nullptr);
}

}  // namespace
}  // namespace sorvane::testing
