/*
 * Tests how the JSON arguments of a command are checked against its declared types before the
 * command runs, and the exact error texts that result. Most tests take the declaration of a real
 * command from the program's own table; one builds a command of its own. The last test goes a
 * level deeper and reads a record by its field list, given as an object or as an array. Reading
 * either returns a cleaned-up JSON object, with defaults and nulls filled in and unknown keys
 * dropped, or throws.
 */
#include "core/command.h"
#include "core/record_reader.h"
#include "core/user_error.h"
#include "program/setup.h"

#include <gtest/gtest.h>

using namespace sorvane;

namespace {

// Turns the error into a text so that cases can be compared in a table. Arguments that are wrongly
// accepted show up as "<no error>"; exceptions other than UserError are not caught.
std::string read_error(const CommandSpec& spec, const Json& raw) {
    try {
        read_command_args(spec, raw);
    } catch (const UserError& e) {
        return e.what();
    }
    return "<no error>";
}

// The table is built on the first call and lives until the program ends, so the returned
// references stay valid. The name must be in the table, because the result of find() is
// dereferenced.
const CommandSpec& spec(const char* name) {
    static const CommandTable table = build_command_table();
    return *table.find(name);
}

}  // namespace

TEST(CommandArgs, Failures) {
    struct Case {
        const char* command;
        Json args;
        const char* expected;
    };
    // The texts separate a wrong type from a wrong value: for an unsigned argument -1 is an
    // integer out of range, "invalid value", while 1.5 is no integer at all, "invalid type".
    // 9223372036854775808 is one more than the largest signed 64-bit number. A wrong element in a
    // list is reported under the name of the whole argument.
    const Case cases[] = {
        {"set_cache_user_flag", {{"gcCode", "GC1"}, {"userFlag", 1}},
         "invalid args `userFlag` for command `set_cache_user_flag`: invalid type: integer `1`, expected a boolean"},
        {"delete_caches", Json::object(),
         "invalid args `gcCodes` for command `delete_caches`: command delete_caches missing required key gcCodes"},
        {"rename_database", Json::object(),
         "invalid args `path` for command `rename_database`: command rename_database missing required key path"},
        {"open_database", {{"path", nullptr}},
         "invalid args `path` for command `open_database`: invalid type: null, expected a string"},
        {"delete_caches", {{"gcCodes", "GC1"}},
         "invalid args `gcCodes` for command `delete_caches`: invalid type: string \"GC1\", expected a sequence"},
        {"delete_caches", {{"gcCodes", {"GC1", 2}}},
         "invalid args `gcCodes` for command `delete_caches`: invalid type: integer `2`, expected a string"},
        {"gc_browser_close_tab", {{"tabId", -1}},
         "invalid args `tabId` for command `gc_browser_close_tab`: invalid value: integer `-1`, expected u64"},
        {"gc_browser_close_tab", {{"tabId", 1.5}},
         "invalid args `tabId` for command `gc_browser_close_tab`: invalid type: floating point `1.5`, expected u64"},
        {"import_gpx_files", {{"paths", Json::array()}, {"pageFavoritePoints", 9223372036854775808ull}},
         "invalid args `pageFavoritePoints` for command `import_gpx_files`: invalid value: integer `9223372036854775808`, expected i64"},
        {"gc_browser_sync", {{"visible", true}, {"topOffset", "1"}},
         "invalid args `topOffset` for command `gc_browser_sync`: invalid type: string \"1\", expected f64"},
        {"save_app_settings", {{"settings", 5}},
         "invalid args `settings` for command `save_app_settings`: invalid type: integer `5`, expected struct AppSettings"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_error(spec(c.command), c.args), c.expected) << c.command;
}

TEST(CommandArgs, ARecordWithoutItsOwnReaderTakesAnyObject) {
    // Declares a record argument with no field list, so its content cannot be checked. The error
    // then asks for "a map" where save_app_settings above names its struct. The handler is only
    // there to complete the declaration; reading arguments does not call it.
    const CommandSpec any_record{"sample_command", CommandKind::Sync, {{"settings", ArgType::Record}}, not_yet_available};
    EXPECT_EQ(read_error(any_record, {{"settings", 5}}),
              "invalid args `settings` for command `sample_command`: invalid type: integer `5`, expected a map");
    // The outer parentheses around the expected value keep the macro from splitting it at the
    // comma.
    EXPECT_EQ(read_command_args(any_record, {{"settings", {{"x", 1}}}}).at("settings"), (Json{{"x", 1}}));
}

// An optional argument that was left out is still present in the result as null, so at() finds it
// instead of throwing.
TEST(CommandArgs, AbsentAndNullOptionalsAreTheSame) {
    auto with_null = read_command_args(spec("gc_browser_new_tab"), {{"url", nullptr}});
    auto without = read_command_args(spec("gc_browser_new_tab"), Json::object());
    EXPECT_EQ(with_null, without);
    EXPECT_TRUE(without.at("url").is_null());
    auto note = read_command_args(spec("set_cache_personal_note"), {{"gcCode", "GC1"}, {"personalNote", nullptr}});
    EXPECT_TRUE(note.at("personalNote").is_null());
}

TEST(CommandArgs, UnknownKeysAreIgnoredAndIntegersReadAsFloats) {
    // topOffset is declared as a float, yet the integer 48 is accepted for it; the reverse, 1.5
    // for an integer, is refused above.
    auto args = read_command_args(spec("gc_browser_sync"), {{"visible", false}, {"topOffset", 48}, {"extra", "x"}});
    EXPECT_EQ(args.at("topOffset").get<double>(), 48.0);
    EXPECT_FALSE(args.contains("extra"));
}

TEST(RecordReader, ObjectAndArrayForms) {
    auto inner = std::make_shared<RecordSpec>(RecordSpec{"Rule", {{"term", FieldType::String}}});
    // The four fields cover different ways of being absent: flag has the default false, count may
    // be missing and becomes null, and name must be given.
    RecordSpec spec{"Sample",
                    {{"name", FieldType::String},
                     {"flag", FieldType::Bool, false, Json(false)},
                     {"count", FieldType::U32, true},
                     {"rules", FieldType::ListRecord, false, std::nullopt, inner}}};
    // The braces around the rules make a list holding one object, {"term":"x"}. The output follows
    // the order of the field list, not that of the input.
    auto obj = read_record(spec, {{"name", "a"}, {"rules", {{{"term", "x"}}}}, {"ignored", 1}});
    EXPECT_EQ(obj.dump(), R"({"name":"a","flag":false,"count":null,"rules":[{"term":"x"}]})");
    // The array form also works inside a list: ["y"] is read as a rule whose term is "y".
    auto arr = read_record(spec, Json::parse(R"(["a", true, 3, [["y"]]])"));
    EXPECT_EQ(arr.dump(), R"({"name":"a","flag":true,"count":3,"rules":[{"term":"y"}]})");

    // Catches the bare cause, which does not yet carry the "invalid args" opening with the
    // argument and command names seen in the texts above.
    auto cause = [&](const Json& v) {
        try {
            read_record(spec, v);
        } catch (const ArgCause& e) {
            return std::string(e.what());
        }
        return std::string("<none>");
    };
    EXPECT_EQ(cause({{"flag", true}}), "missing field `name`");
    // 4294967296 is 2 to the power of 32, one more than a u32 can hold. Name and rules are given
    // so that count is the only thing wrong.
    EXPECT_EQ(cause({{"name", "a"}, {"rules", Json::array()}, {"count", 4294967296ll}}),
              "invalid value: integer `4294967296`, expected u32");
    // An array must have all four elements, even though flag and count could be left out of an
    // object.
    EXPECT_EQ(cause(Json::parse(R"(["a"])")), "invalid length 1, expected struct Sample with 4 elements");
    EXPECT_EQ(cause("x"), "invalid type: string \"x\", expected struct Sample");
    EXPECT_EQ(cause({{"name", "a"}, {"rules", {{{"term", true}}}}}), "invalid type: boolean `true`, expected a string");
}
