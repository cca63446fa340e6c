/*
 * Exercises the stored table columns and the PQ settings through the application's commands. Both
 * live as rows of the metadata table in the active collection, so the fixture can plant a raw
 * value there, call the command and compare, or save by command and read the row back. Column
 * settings are kept as uninterpreted text, while PQ settings are parsed, checked and normalised.
 * The last test calls save_pq_settings directly on a state without a connection.
 */
#include "db/pq_settings.h"
#include "core/user_error.h"
#include "db_test_support.h"

#include <gtest/gtest.h>

namespace sorvane::db {
namespace {

using sorvane::testing::TestApp;
using namespace sorvane::db::test;

class SettingsStoreTest : public ::testing::Test {
protected:
    TestApp t;
    void open_collection() { t.ok("create_database", {{"name", "Einstellungen"}}); }
    // The value is pasted in as an SQL expression, so callers bring their own quotes, or use X'..'
    // to store a blob.
    void store_raw(const std::string& key, const std::string& sql_value) {
        active_connection(t).exec("INSERT OR REPLACE INTO metadata (key, value) VALUES ('" + key + "', " +
                                  sql_value + ")");
    }
    // A missing row gives a marker text, because an empty string may be a stored value.
    std::string stored(const std::string& key) {
        auto st = active_connection(t).prepare("SELECT value FROM metadata WHERE key = ?1");
        st.bind(1, key);
        return st.step() ? st.get_text(0) : "<none>";
    }
};

TEST_F(SettingsStoreTest, TableColumnsWithoutACollection) {
    // Reading without a collection answers null, while saving is an error.
    EXPECT_TRUE(t.ok("get_table_columns").is_null());
    EXPECT_EQ(t.err("save_table_columns", {{"configJson", "{}"}}), "Keine aktive Datenbank geöffnet.");
}

TEST_F(SettingsStoreTest, TableColumnsComeBackByteForByte) {
    open_collection();
    EXPECT_TRUE(t.ok("get_table_columns").is_null());
    // Text that is not JSON and even the empty text must come back unchanged; after the empty save
    // the answer is "" and no longer null.
    for (const std::string text : {"{\"order\":[\"name\"]}", "not json at all", "", "{\"ü\": 1}"}) {
        EXPECT_TRUE(t.ok("save_table_columns", {{"configJson", text}}).is_null());
        EXPECT_EQ(t.ok("get_table_columns"), text);
    }
    // Four saves have to overwrite one row, not add new ones.
    EXPECT_EQ(active_connection(t).query_int("SELECT COUNT(*) FROM metadata WHERE key = 'table_columns'"), 1);
}

TEST_F(SettingsStoreTest, TableColumnsStoredAsBlobAreInvalid) {
    open_collection();
    // The type alone is refused here: the same command accepts any text.
    store_raw("table_columns", "X'7B7D'");
    EXPECT_EQ(t.err("get_table_columns"),
              "Spalteneinstellungen ungültig: Invalid column type Blob at index: 0, name: value");
}

// Results are compared with this as whole texts, so the order of the members and the missing
// spaces count.
const char* kDefaults =
    R"({"nameInclude":"","nameExclude":"","archiveMissing":false,"markMissing":false,"markUserField":1,)"
    R"("markValue":"","moveFoundToDb":false,"moveFoundTargetDb":"","deleteFound":false,)"
    R"("excludeOwnCaches":false,"skipOwnCachesOnImport":false})";

TEST_F(SettingsStoreTest, PqSettingsNeedACollection) {
    const std::string text = "Keine aktive Datenbank geöffnet. Bitte zuerst eine Datenbank anlegen oder öffnen.";
    EXPECT_EQ(t.err("get_pq_housekeeping_settings"), text);
    EXPECT_EQ(t.err("save_pq_housekeeping_settings", {{"settings", Json::object()}}), text);
}

// The default settings text with some members changed.
std::string defaults_with(const Json& changes) {
    // Starting from the defaults lets each case name only the members that differ.
    Json j = parse_json_strict(kDefaults);
    for (const auto& [k, v] : changes.items()) j[k] = v;
    return to_json_text(j);
}

TEST_F(SettingsStoreTest, PqSettingsReadStoredTexts) {
    open_collection();
    EXPECT_EQ(to_json_text(t.ok("get_pq_housekeeping_settings")), kDefaults);
    // One bad member discards the whole stored text: a wrong type, a repeated key, trailing
    // characters or 2.0 for an integer all give the defaults. Unknown members are ignored, and an
    // array fills the members by position, leaving the rest at their defaults. A stored 0 or 7 for
    // markUserField reads as 1.
    const std::pair<const char*, std::string> cases[] = {
        {"'kein json'", kDefaults},
        {R"('{"archiveMissing":"ja"}')", kDefaults},
        {R"('{"markValue":"x","markValue":"y"}')", kDefaults},
        {R"('{"markUserField":1} x')", kDefaults},
        {R"('{"markUserField":2.0}')", kDefaults},
        {R"('  {"markValue":" PQ ","unbekannt":1}  ')", defaults_with({{"markValue", " PQ "}})},
        {R"('{"markUserField":0}')", kDefaults},
        {R"('{"markUserField":7}')", kDefaults},
        {R"('{"markUserField":3}')", defaults_with({{"markUserField", 3}})},
        {R"('["a","b",true]')", defaults_with({{"nameInclude", "a"}, {"nameExclude", "b"}, {"archiveMissing", true}})},
    };
    for (const auto& [sql, expected] : cases) {
        store_raw(kPqSettingsKey, sql);
        EXPECT_EQ(to_json_text(t.ok("get_pq_housekeeping_settings")), expected) << sql;
    }
}

TEST_F(SettingsStoreTest, PqSettingsSaveNormalises) {
    open_collection();
    // Both move and delete are requested for found caches; the answer keeps the trimmed target
    // path but turns moveFoundToDb off.
    Json in = {{"nameInclude", "  Nord, Süd \t"}, {"markUserField", 0}, {"deleteFound", true},
               {"moveFoundToDb", true},          {"moveFoundTargetDb", " /x.db "}};
    Json out = t.ok("save_pq_housekeeping_settings", {{"settings", in}});
    EXPECT_EQ(out["nameInclude"], "Nord, Süd");
    EXPECT_EQ(out["markUserField"], 1);
    EXPECT_EQ(out["moveFoundToDb"], false);
    EXPECT_EQ(out["moveFoundTargetDb"], "/x.db");
    // The answer and the stored row must be the same normalised text, so a later read shows what
    // the save reported.
    EXPECT_EQ(stored(kPqSettingsKey), to_json_text(out));
    EXPECT_EQ(t.ok("get_pq_housekeeping_settings"), out);

    // Saving pulls the number to the nearest accepted value, 0 to 1 and 7 to 4, whereas reading a
    // stored 7 falls back to 1.
    out = t.ok("save_pq_housekeeping_settings", {{"settings", {{"markUserField", 7}}}});
    EXPECT_EQ(out["markUserField"], 4);
}

TEST_F(SettingsStoreTest, PqSettingsRefuseBadArgumentsAndKeepTheRow) {
    open_collection();
    t.ok("save_pq_housekeeping_settings", {{"settings", {{"markValue", "alt"}}}});
    const std::string before = stored(kPqSettingsKey);
    // Unlike 7, the values 256 and -1 are refused outright. The array has twelve entries for
    // eleven members.
    for (const Json& bad : {Json{{"markUserField", 256}}, Json{{"markUserField", -1}}, Json{{"markUserField", 1.5}},
                            Json{{"nameInclude", nullptr}}, Json::array({"", "", false, false, 1, "", false, "",
                                                                         false, false, false, "zu viel"})}) {
        std::string err = t.err("save_pq_housekeeping_settings", {{"settings", bad}});
        // A find that starts and ends at position 0 is a prefix test; the detail after the colon
        // is left open.
        EXPECT_EQ(err.rfind("invalid args `settings` for command `save_pq_housekeeping_settings`: ", 0), 0u) << err;
    }
    EXPECT_EQ(stored(kPqSettingsKey), before);
}

TEST(PqSettingsShared, SaveWithoutConnectionStoresNothing) {
    AppStateInner state;
    try {
        save_pq_settings(state, PqHousekeepingSettings{});
        FAIL();
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), kNoActiveDbLong);
    }
}

}  // namespace
}  // namespace sorvane::db
