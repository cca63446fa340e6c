/*
 * Saves and deletes waypoints through the commands and checks both the answer and the rows left
 * behind. A save checks the coordinates, then the parent code, fills in a missing code, prefix,
 * name and type, and replaces the waypoint named by originalCode if there is one. A failed save
 * must leave the table as it was. A delete answers the number of rows removed and takes nothing
 * when the code could mean more than one waypoint.
 */
#include "cache_fixture.h"

namespace sorvane::caches::test {
namespace {

class WaypointEditTest : public CacheStoreTest {
protected:
    Json save(const Json& data) { return t.ok("save_waypoint", {{"data", data}}); }
    std::string save_err(const Json& data) { return t.err("save_waypoint", {{"data", data}}); }
    std::string parent_of(const std::string& code) {
        auto st = conn().prepare("SELECT parent_gc_code FROM waypoints WHERE code = ?1");
        st.bind(1, code);
        return st.step() ? st.get_text(0) : "<none>";
    }
};

// A generated code is the prefix, or WP if that is empty, followed by the parent's code without
// its leading GC: GC12ABC gives WP12ABC. OC77 has no GC to drop and is kept whole, giving WPOC77.
// An empty name takes the code, and an empty type becomes "Reference Point".
TEST_F(WaypointEditTest, GeneratedCodePrefixAndName) {
    struct Case {
        const char* parent;
        const char* prefix;
        const char* code;
        const char* stored_prefix;
    } cases[] = {
        {"GC12ABC", "", "WP12ABC", "WP"},
        {" gc12abd ", "pk", "PK12ABD", "PK"},
        {"OC77", "", "WPOC77", "WP"},
    };
    for (const auto& c : cases) {
        auto data = waypoint_request(c.parent);
        data["prefix"] = c.prefix;
        auto w = save(data);
        EXPECT_EQ(w["code"], c.code);
        EXPECT_EQ(w["prefix"], c.stored_prefix);
        EXPECT_EQ(w["name"], c.code);
        EXPECT_EQ(w["waypointType"], "Reference Point");
    }
}

// The letter \xc3\xa4 is one character of two bytes and must survive upper-casing unchanged. The
// prefix therefore has two characters but three bytes; cutting after two bytes would split the
// letter. A blank comment is stored as null, not as an empty text.
TEST_F(WaypointEditTest, GivenValuesAreTrimmedAndCodesUpperCasedInAsciiOnly) {
    auto data = waypoint_request("GC1", "  s\xc3\xa4x1 ");
    data["name"] = "  Stage  ";
    data["comment"] = "   ";
    data["url"] = " https://example.org ";
    data["waypointType"] = " Physical Stage ";
    auto w = save(data);
    EXPECT_EQ(w["code"], "S\xc3\xa4X1");
    EXPECT_EQ(w["prefix"], "S\xc3\xa4");  // the first two characters of the code
    EXPECT_EQ(w["name"], "Stage");
    EXPECT_TRUE(w["comment"].is_null());
    EXPECT_EQ(w["url"], "https://example.org");
    EXPECT_EQ(w["waypointType"], "Physical Stage");
    EXPECT_EQ(w["parentGcCode"], "GC1");
}

TEST_F(WaypointEditTest, OriginalCodeDifferingOnlyInCaseUpdatesInPlace) {
    auto first = save(waypoint_request("GC12ABC", "WP12ABC"));
    auto data = waypoint_request("GC12ABC", "WP12ABC");
    // The original code names the same waypoint in another letter case. This must count as no
    // rename, so the row is updated and keeps its id.
    data["originalCode"] = "wp12abc";
    data["name"] = "Renamed";
    auto second = save(data);
    EXPECT_EQ(second["id"], first["id"]);
    EXPECT_EQ(second["name"], "Renamed");
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM waypoints"), 1);
}

// The new code already belongs to a waypoint of the same cache. That row is updated and keeps its
// id, the row of the original code goes, and two waypoints become one.
TEST_F(WaypointEditTest, RenameReplacesTheOldWaypointOfTheSameCache) {
    save(waypoint_request("GC12ABC", "WP12ABC"));
    auto existing = save(waypoint_request("GC12ABC", "PK12ABC"));
    auto data = waypoint_request("GC12ABC", "PK12ABC");
    data["originalCode"] = " WP12ABC ";
    data["name"] = "Parking";
    auto w = save(data);
    EXPECT_EQ(w["id"], existing["id"]);
    EXPECT_EQ(parent_of("WP12ABC"), "<none>");
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM waypoints"), 1);
}

TEST_F(WaypointEditTest, CodeOfAnotherCachesWaypointIsRefused) {
    save(waypoint_request("GC1", "WPSHARED"));
    auto data = waypoint_request("GC2", "wpshared");
    // Naming an original gives the save a row to replace, so the test can see whether that row
    // survives the refusal. The new code is upper-cased before it is compared, hence WPSHARED in
    // the message.
    data["originalCode"] = "WPOWN";
    save(waypoint_request("GC2", "WPOWN"));
    EXPECT_EQ(save_err(data), "Der Wegpunkt-Code 'WPSHARED' gehört bereits zum Cache 'GC1'.");
    EXPECT_EQ(parent_of("WPSHARED"), "GC1");
    EXPECT_EQ(parent_of("WPOWN"), "GC2");  // the replacement was rolled back as well
}

// The first case breaks both rules, with a latitude above 90 and a blank parent, and gets the text
// about coordinates: they are checked before the parent.
TEST_F(WaypointEditTest, ChecksComeInOrderAndChangeNothing) {
    struct Case {
        double lat, lon;
        const char* parent;
        const char* text;
    } cases[] = {
        {90.0001, 0, "  ", "Ungültige Wegpunkt-Koordinaten."},
        {0, 181, "GC1", "Ungültige Wegpunkt-Koordinaten."},
        {0, 0, " \t", "Übergeordneter GC-Code fehlt."},
    };
    for (const auto& c : cases) {
        auto data = waypoint_request(c.parent, "WP1");
        data["lat"] = c.lat;
        data["lon"] = c.lon;
        EXPECT_EQ(save_err(data), c.text);
    }
    // The limits themselves are allowed, and the parent need not exist as a cache. The count of 1
    // afterwards shows that the refused requests stored nothing.
    auto data = waypoint_request("GCNOCACHE", "WP1");
    data["lat"] = 90;
    data["lon"] = -180;
    EXPECT_EQ(save(data)["lat"], 90.0);
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM waypoints"), 1);
}

TEST_F(WaypointEditTest, RequestMayComeAsAnArrayButNeedsItsRequiredKeys) {
    // In an array the values are taken by position, with the code in second place.
    auto w = save(Json::array({nullptr, "WP9", "GC9", "", "", "", 1.5, 2.5, nullptr, nullptr}));
    EXPECT_EQ(w["code"], "WP9");
    auto data = waypoint_request("GC9", "WP9");
    data.erase("lat");
    EXPECT_EQ(save_err(data), "invalid args `data` for command `save_waypoint`: missing field `lat`");
}

// A code that matches nothing is answered with 0 and is no error.
TEST_F(WaypointEditTest, DeleteIgnoresLetterCaseOfASingleMatch) {
    add_waypoint("WP1", "GC1");
    EXPECT_EQ(t.ok("delete_waypoint", {{"code", " wp1 "}}), 1);
    EXPECT_EQ(t.ok("delete_waypoint", {{"code", "WP404"}}), 0);
}

// An exact match comes first; without one, a match ignoring case counts only if it is the single
// one.
TEST_F(WaypointEditTest, DeleteTakesOnlyTheWaypointMeantWhenCodesDifferOnlyInCase) {
    add_waypoint("WP1", "GC1");
    add_waypoint("wp1", "GC2");
    EXPECT_EQ(t.ok("delete_waypoint", {{"code", "Wp1"}}), 0);  // no exact match and two caches: ambiguous
    // The parent, itself compared without regard to case, leaves only the wp1 of GC2 to delete.
    EXPECT_EQ(t.ok("delete_waypoint", {{"code", "Wp1"}, {"parentGcCode", "gc2"}}), 1);
    EXPECT_EQ(parent_of("wp1"), "<none>");
    EXPECT_EQ(parent_of("WP1"), "GC1");
    // Now both spellings belong to GC1, so a parent could not tell them apart and only the exact
    // code can.
    add_waypoint("wp1", "GC1");
    EXPECT_EQ(t.ok("delete_waypoint", {{"code", "WP1"}}), 1);  // the exact code only
    EXPECT_EQ(parent_of("wp1"), "GC1");
}

TEST(WaypointEditWithoutCollectionTest, BothCommandsAnswerTheShortText) {
    sorvane::testing::TestApp fresh;
    EXPECT_EQ(fresh.err("save_waypoint", {{"data", waypoint_request("GC1")}}), "Keine aktive Datenbank geöffnet.");
    EXPECT_EQ(fresh.err("delete_waypoint", {{"code", "WP1"}}), "Keine aktive Datenbank geöffnet.");
}

}  // namespace
}  // namespace sorvane::caches::test
