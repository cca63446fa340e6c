// run_macro through the dispatch: the outcome table, the error log, the popup round trip, stopping runs.
#include "core/error_log.h"
#include "macros/macro_ui_state.h"
#include "db/schema.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace sorvane::testing {
namespace {

using namespace std::chrono_literals;

// Sends run_macro through the application's command dispatch and checks what comes back: the
// result object, the error log, the popup events and the rows left in the database. Each test
// starts from a fresh collection holding the cache GC1. A script that needs no answer runs
// synchronously, while one that opens a popup or sleeps is started with call_async. The test then
// waits for the popup event or the running count, answers with submit_macro_ui_response or calls
// cancel_all on MacroUiState, and takes the result from the future. The state lock is held just
// for single statements or blocks, and never while a test waits for a run.
class MacroRunCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The collection has to exist first: value() on the next line throws if active_db is
        // empty, and exec needs the open connection.
        t.ok("create_database", {{"name", "Touren"}});
        db_path = t.app().state().lock()->config.active_db.value();
        exec("INSERT INTO caches (gc_code, name, lat, lon) VALUES ('GC1', 'Eins', 50, 8)");
    }
    // The lock is a temporary that lives until the end of the statement, so it is free again when
    // exec returns and a run can follow at once.
    void exec(const std::string& sql) { t.app().state().lock()->connection->exec(sql); }

    // Both code lists are empty, so these scripts run with no filtered and no selected caches
    // handed in.
    static Json args(const std::string& code, bool dry_run = false) {
        return Json{{"code", code}, {"dryRun", dry_run}, {"filteredGcCodes", Json::array()}, {"selectedGcCodes", Json::array()}};
    }
    // t.ok expects the command itself to answer. A script that fails still counts as answered and
    // shows up as success false in the result, so failing scripts go through this helper too.
    Json run(const std::string& code, bool dry_run = false) { return t.ok("run_macro", args(code, dry_run)); }

    // A log file that does not exist reads as an empty text, so a check that something is absent
    // also holds when nothing was ever logged.
    std::string log_text() {
        std::ifstream in(t.data_dir() / "error.log", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Waits until the run has sent `count` popup requests; answers the last payload.
    Json wait_for_request(size_t count) {
        // Polls up to 1000 times with 5 ms between, so it gives up after five seconds at the
        // earliest. The count covers all requests since the events were last cleared, not those of
        // one run: the second popup of a test is wait_for_request(2).
        for (int i = 0; i < 1000; ++i) {
            auto events = t.host().events_named("macro-ui-request");
            if (events.size() >= count) return events[count - 1].payload;
            std::this_thread::sleep_for(5ms);
        }
        // The fatal gtest macros need a void function, so the failure is recorded here and the
        // caller goes on with a null payload.
        ADD_FAILURE() << "no popup request";
        return nullptr;
    }

    TestApp t;
    // Kept apart from the configuration because tests point active_db elsewhere and still need the
    // original folder.
    std::filesystem::path db_path;
};

TEST_F(MacroRunCommandTest, AnswersTheResultWithItsKeysInOrder) {
    Json r = run("print(\"a\");");
    std::vector<std::string> keys;
    // The whole list is compared, so a missing, extra or moved key fails. filterAction is absent
    // here because the script asks for no filter or selection.
    for (const auto& [k, v] : r.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"success", "dryRun", "output", "error", "errorLine", "cachesUpdated",
                                               "cachesDeleted", "durationMs", "changedGcCodes", "deletedGcCodes"}));
    EXPECT_EQ(r["success"], true);
    EXPECT_EQ(r["output"], Json::array({"a"}));
    EXPECT_TRUE(r["error"].is_null());
    EXPECT_TRUE(r["errorLine"].is_null());
}

TEST_F(MacroRunCommandTest, AFilterRequestComesLastWithItsKeysInOrder) {
    exec("INSERT INTO caches (gc_code, name, lat, lon) VALUES ('GC2', 'Zwei', 50, 8)");
    // The codes are given untidily on purpose: "gc2" comes back as GC2, " gc1 " as GC1, and GC9,
    // which is not in the collection, is dropped from filterGcCodes.
    Json r = run(R"(set_selection(["gc2"]); set_filter_codes([" gc1 ", "GC9"]); set_filter(#{name: "x"}); set_search("s");)");
    ASSERT_EQ(r["success"], true) << r.dump();
    std::string last;
    for (const auto& [k, v] : r.items()) last = k;
    EXPECT_EQ(last, "filterAction");
    // Compared as text rather than as a value, so the order of the keys inside filterAction counts
    // as well.
    EXPECT_EQ(to_json_text(r["filterAction"]),
              R"({"customFilter":{"nameQuery":"x"},"searchText":"s","clearFilter":false,"filterGcCodes":["GC1"],"selectionCodes":["GC2"]})");
    // A failed run asks for nothing.
    r = run(R"(set_search("s"); throw "weg";)");
    EXPECT_FALSE(r.contains("filterAction"));
}

TEST_F(MacroRunCommandTest, OutcomesAndTheirErrorLogEntries) {
    struct Row {
        const char* code;
        bool dry_run;
        const char* error;  // empty: success
        int line;           // 0: null
        const char* log;    // expected error-log line part, empty: none
    };
    const Row rows[] = {
        {"let x = 1;", false, "", 0, ""},
        {"let x = 1;", true, "", 0, ""},
        {"\n\n\nthrow \"vier\";", true, "Runtime error: vier (line 4, position 1)", 4,
         "[macro.dry_run] Zeile 4: Runtime error: vier (line 4, position 1)"},
        {"let = ;", false, "Syntax error: Expecting name of a variable (line 1, position 5)", 1,
         "[macro.run] Zeile 1: Syntax error: Expecting name of a variable (line 1, position 5)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        // Marks in the log where each run begins, which helps when a failed check prints the whole
        // file.
        write_error_log("test", std::string("separator ") + row.code);
        Json r = run(row.code, row.dry_run);
        EXPECT_EQ(r["success"], std::string(row.error).empty());
        EXPECT_EQ(r["dryRun"], row.dry_run);
        if (std::string(row.error).empty()) {
            EXPECT_TRUE(r["error"].is_null());
        } else {
            EXPECT_EQ(r["error"], row.error);
            EXPECT_EQ(r["errorLine"], row.line);
            EXPECT_FALSE(r.contains("filterAction"));
            EXPECT_NE(log_text().find(row.log), std::string::npos) << log_text();
        }
    }
}

TEST_F(MacroRunCommandTest, WithoutAnActiveCollectionNothingRunsAndNothingIsLogged) {
    // Emptied first, so that a macro.run entry found at the end could only come from this call.
    t.ok("clear_error_log");
    t.app().state().lock()->config.active_db.reset();
    // Here the command itself is refused, unlike a failing script, which answers a result with
    // success false.
    EXPECT_EQ(t.err("run_macro", args("print(1);")),
              "Keine aktive Datenbank geöffnet. Bitte zuerst eine Datenbank anlegen oder öffnen.");
    EXPECT_EQ(log_text().find("macro.run"), std::string::npos);
}

TEST_F(MacroRunCommandTest, AVanishedCollectionFileIsNotCreatedAgain) {
    // Only the configured path changes. The connection held by the application stays open, so the
    // error shows that the run opens the collection by its path.
    t.app().state().lock()->config.active_db = db_path.parent_path() / "weg.db";
    Json r = run("print(1);");
    EXPECT_EQ(r["success"], false);
    // rfind with position 0 tests for a prefix. The text after it is the reason for the failed
    // open and is left unchecked.
    EXPECT_EQ(r["error"].get<std::string>().rfind("Datenbank konnte nicht geöffnet werden: ", 0), 0u) << r["error"];
    EXPECT_EQ(r["output"], Json::array());
    EXPECT_FALSE(std::filesystem::exists(db_path.parent_path() / "weg.db"));
}

TEST_F(MacroRunCommandTest, OutputStopsAfterTwoThousandLinesWithANotice) {
    Json r = run("for i in 0..2500 { print(i); }");
    ASSERT_EQ(r["output"].size(), 2001u);
    EXPECT_EQ(r["output"][1999], "1999");
    EXPECT_EQ(r["output"][2000], "... (Ausgabe nach 2000 Zeilen gekürzt)");
    EXPECT_EQ(r["success"], true);
}

TEST_F(MacroRunCommandTest, ARunDoesNotLeaveTheCollectionLockedForTheProgram) {
    // The run's read snapshot is given up while it waits for a popup, so the program can write meanwhile.
    // The run reads, waits while the program edits the cache, then writes: the write sees the edit and succeeds.
    auto pending = t.call_async("run_macro", args(R"(
        print(get_cache("GC1").personal_note);
        let a = confirm("weiter?");
        print(get_cache("GC1").personal_note);
        set_user_data("GC1", 1, "vom Makro");
    )"));
    // Once the request is there, the first print is done and the run is waiting, so the edit below
    // falls between the two reads.
    Json request = wait_for_request(1);
    t.ok("set_cache_personal_note", {{"gcCode", "GC1"}, {"personalNote", "Geändert"}});
    t.ok("submit_macro_ui_response", {{"requestId", request["requestId"]}, {"response", {{"cancelled", false}, {"button", "ok"}}}});
    Json r = pending.get().value;
    EXPECT_EQ(r["success"], true) << r.dump();
    // The first read prints the missing note as an empty line. The second shows the edit, which a
    // snapshot held across the popup would have hidden.
    EXPECT_EQ(r["output"], Json::array({"", "Geändert"}));
    EXPECT_EQ(r["changedGcCodes"], Json::array({"GC1"}));
    auto lock = t.app().state().lock();
    EXPECT_EQ(lock->connection->query_text("SELECT personal_note || '|' || user_data_1 FROM caches WHERE gc_code = 'GC1'"),
              "Geändert|vom Makro");
}

TEST_F(MacroRunCommandTest, ACommitThatFailsRollsTheRunBack) {
    // A deferred foreign key that the script breaks lets every statement pass and fails the COMMIT.
    exec("CREATE TABLE guard (code TEXT REFERENCES caches(gc_code) DEFERRABLE INITIALLY DEFERRED)");
    // With guard still empty the same kinds of change commit normally. This run also sets the name
    // Neu, the value the failed run has to fall back to.
    Json r = run(R"(sql_query("SELECT 1 AS a"); set_name("GC1", "Neu"); create_cache("GC2", "Zwei"); delete_cache("GC2");)");
    ASSERT_EQ(r["success"], true) << r.dump();
    // From now on deleting GC1 leaves this row without its parent. Because the key is deferred,
    // SQLite reports that at COMMIT and not at the DELETE.
    exec("INSERT INTO guard VALUES ('GC1')");
    r = run(R"(set_name("GC1", "Weg"); delete_cache("GC1");)");
    EXPECT_EQ(r["success"], false);
    EXPECT_EQ(r["error"], "Transaktion konnte nicht gespeichert werden: FOREIGN KEY constraint failed");
    // Both statements of the script had passed, yet the lists come back empty, since nothing of
    // the run was kept.
    EXPECT_EQ(r["changedGcCodes"], Json::array());
    EXPECT_EQ(r["deletedGcCodes"], Json::array());
    auto lock = t.app().state().lock();
    EXPECT_EQ(lock->connection->query_text("SELECT name FROM caches WHERE gc_code = 'GC1'"), "Neu");
}

TEST_F(MacroRunCommandTest, PopupRoundTrip) {
    auto pending = t.call_async("run_macro", args(R"(
        let r = show_form(#{ title: "T", fields: [#{ id: "n", type: "number", min: 1 }] });
        print(r.ok); print(r.button); print(r.values.n);
        let again = show_form(#{});
        print(again.ok);
    )"));
    Json first = wait_for_request(1);
    const std::string id = first["requestId"];
    EXPECT_EQ(id.rfind("macro_ui_", 0), 0u);
    // The payload as sent, byte for byte (the id aside).
    Json without_id = first;
    // The id comes from a running counter, so it is taken out before the byte comparison.
    without_id.erase("requestId");
    EXPECT_EQ(to_json_text(without_id),
              R"({"title":"T","description":null,"width":null,"fields":[{"type":"number","id":"n","label":"","description":null,"placeholder":null,"value":"","options":[],"min":1.0,"max":null,"step":null,"required":false}],"buttons":[{"id":"cancel","label":"Abbrechen","variant":"secondary","cancel":true},{"id":"ok","label":"OK","variant":"primary","cancel":false}],"dryRun":false})");

    // A wrong shape is the argument error; the entry stays and the run keeps waiting.
    auto bad = t.call("submit_macro_ui_response", {{"requestId", id}, {"response", "ok"}});
    // Two wrong shapes are tried: a plain text as the response, and a number where values should
    // be an object.
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("struct MacroUiResponse"), std::string::npos) << bad.error;
    auto bad_values = t.call("submit_macro_ui_response",
                             {{"requestId", id}, {"response", {{"cancelled", false}, {"button", "ok"}, {"values", 1}}}});
    EXPECT_FALSE(bad_values.ok);
    // The count of one shows that neither bad answer used up the entry, so the same id can still
    // be answered properly below.
    EXPECT_EQ(t.app().subsystem<MacroUiState>().waiting_count(), 1u);

    t.ok("submit_macro_ui_response",
         {{"requestId", id}, {"response", {{"cancelled", false}, {"button", "ok"}, {"values", {{"n", 3.5}}}}}});
    // The same id twice and an unknown id change nothing and answer null.
    EXPECT_TRUE(t.ok("submit_macro_ui_response", {{"requestId", id}, {"response", Json::array({true, "cancel"})}}).is_null());
    // The array form lists cancelled, button and values in that order. The id of the line above
    // was already answered, and macro_ui_0 belongs to no waiting popup.
    EXPECT_TRUE(t.ok("submit_macro_ui_response", {{"requestId", "macro_ui_0"}, {"response", Json::array({true, "x", Json::object()})}}).is_null());

    Json second = wait_for_request(2);
    const std::string id2 = second["requestId"];
    // The prefix "macro_ui_" has nine characters, so substr(9) leaves the number, and the second
    // popup must have the next one.
    EXPECT_EQ(std::stoull(id2.substr(9)), std::stoull(id.substr(9)) + 1);
    // The array form with two elements answers empty values.
    t.ok("submit_macro_ui_response", {{"requestId", id2}, {"response", Json::array({false, "ok"})}});
    Json r = pending.get().value;
    // The first three entries are ok, button and the value 3.5 from the first form. The last is
    // again.ok, true because the array answer had cancelled set to false.
    EXPECT_EQ(r["output"], Json::array({"true", "ok", "3.5", "true"}));

    // Ids go on counting in the next run.
    auto next = t.call_async("run_macro", args("alert(\"x\");"));
    // The events of the first run are still recorded, so the popup of this second run is the third
    // request.
    Json third = wait_for_request(3);
    EXPECT_EQ(std::stoull(third["requestId"].get<std::string>().substr(9)), std::stoull(id2.substr(9)) + 1);
    t.ok("submit_macro_ui_response", {{"requestId", third["requestId"]}, {"response", Json::array({true, "cancel"})}});
    EXPECT_EQ(next.get().value["success"], true);
}

TEST_F(MacroRunCommandTest, ClosingOrReloadingTheWindowEndsWaitingAndSleepingRuns) {
    // Three ways of being held up: a popup, a sleep with an integer and a sleep with a float. The
    // script goes on after confirm, so a mere cancelled answer would not give the expected "Script
    // terminated" error.
    for (const char* code : {"let r = confirm(\"?\"); print(r); loop { }", "sleep(30000); print(1);", "sleep(30.0); print(1);"}) {
        SCOPED_TRACE(code);
        // Drops the requests of earlier rounds, so that wait_for_request(1) can only match this
        // run.
        t.host().clear_events();
        auto pending = t.call_async("run_macro", args(code));
        // A sleeping script sends no event, so its start is read from running_count instead.
        // Cancelling before the run is registered would not test a run in progress.
        if (std::string(code).find("confirm") != std::string::npos) {
            wait_for_request(1);
        } else {
            while (t.app().subsystem<MacroUiState>().running_count() == 0) std::this_thread::sleep_for(2ms);
        }
        const auto before = std::chrono::steady_clock::now();
        t.app().subsystem<MacroUiState>().cancel_all();
        // Fatal on timeout, because get() below would otherwise block for as long as the run does.
        ASSERT_EQ(pending.wait_for(10s), std::future_status::ready);
        EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
        Json r = pending.get().value;
        EXPECT_EQ(r["success"], false);
        EXPECT_EQ(r["error"].get<std::string>().rfind("Script terminated", 0), 0u) << r["error"];
        EXPECT_EQ(t.app().subsystem<MacroUiState>().waiting_count(), 0u);
    }
}

TEST_F(MacroRunCommandTest, HomeCoordinatesOnlyWhenValid) {
    struct Row {
        std::optional<double> lat, lon;
        bool valid;
    };
    // The first row sits on the limits, and 90 and -180 still count as valid. The others fail one
    // condition each: latitude above 90, longitude missing, latitude not finite.
    const Row rows[] = {{90.0, -180.0, true}, {90.5, 8.0, false}, {50.0, std::nullopt, false},
                        {std::numeric_limits<double>::infinity(), 8.0, false}};
    for (const auto& row : rows) {
        {
            // The inner block gives the lock back before the run starts.
            auto s = t.app().state().lock();
            s->config.home_lat = row.lat;
            s->config.home_lon = row.lon;
        }
        Json r = run("print(has_home_coords()); print(home_lat());");
        EXPECT_EQ(r["output"][0], row.valid ? "true" : "false");
        // Invalid coordinates read as not set: home_lat() prints an empty line instead of the
        // configured number. The one valid row has latitude 90, printed as a float.
        EXPECT_EQ(r["output"][1], row.valid ? "90.0" : "");
    }
}

}  // namespace
}  // namespace sorvane::testing
