// The error log's commands through the dispatch.
#include "program/setup.h"
#include "log_fixture.h"
#include "recording_responder.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::EndsWith;

namespace sorvane::testing {
namespace {

TEST_F(ErrorLogTest, FrontendErrorsUseTheirSourceAsCategory) {
    EXPECT_EQ(t_.ok("log_frontend_error", {{"source", "window.error"}, {"message", "Boom"}, {"details", "at x.js:1"}}),
              nullptr);
    t_.ok("log_frontend_error", {{"source", "ui.toast"}, {"message", "Kurz"}});
    // A blank source falls back to the category app, and null details are treated like details
    // left out, so this entry takes one line.
    t_.ok("log_frontend_error", {{"source", " "}, {"message", "Ohne Quelle"}, {"details", nullptr}});
    const auto lines = log_lines();
    // Three entries, of which the first has one line of details: 3 + 1 = 4.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_THAT(lines[0], EndsWith("] [window.error] Boom"));
    EXPECT_EQ(lines[1], "  at x.js:1");
    EXPECT_THAT(lines[2], EndsWith("] [ui.toast] Kurz"));
    EXPECT_THAT(lines[3], EndsWith("] [app] Ohne Quelle"));
}

TEST_F(ErrorLogTest, InfoReportsPathExistenceAndSize) {
    const Json before = t_.ok("get_error_log_info");
    // The path is answered even before the file exists, with a size of 0 in place of an error.
    EXPECT_EQ(before, (Json{{"path", log_file().string()}, {"exists", false}, {"sizeBytes", 0}}));
    write_error_log("app", "eins");
    const Json after = t_.ok("get_error_log_info");
    EXPECT_EQ(after["exists"], true);
    EXPECT_EQ(after["sizeBytes"], fs::file_size(log_file()));
}

TEST_F(ErrorLogTest, OpenShowsTheFileOrElseTheDataFolder) {
    t_.ok("open_error_log");
    write_error_log("app", "eins");
    t_.ok("open_error_log");
    // The first call came before any entry was written and so opened the folder; the second found
    // the file.
    EXPECT_THAT(t_.host().opened, ElementsAre(t_.data_dir().string(), log_file().string()));
}

// Reports failure for each open request and keeps the rest of FakeHost's behaviour.
class RefusingHost : public FakeHost {
public:
    bool open_with_system(const std::string&) override { return false; }
};

TEST(ErrorLogOpen, FailureOfTheSystemHandlerIsAnswered) {
    TempDir dir;
    // Declared before the app, so the host is destroyed after it.
    RefusingHost host;
    auto app = setup_app(host, dir.path());
    const CommandTable table = build_command_table();
    auto responder = std::make_shared<RecordingResponder>();
    Invoke invoke{"open_error_log", Json::object(), "main", responder};
    // Runs the row directly, without a Dispatcher. The pointer from find refers to the local
    // table, which has to stay alive during the call. The responder is read right afterwards, so
    // the command must have answered by the time run_command returns.
    run_command(*app, *table.find("open_error_log"), invoke);
    EXPECT_THAT(responder->error, ::testing::StartsWith("Fehlerprotokoll konnte nicht geöffnet werden: "));
}

TEST_F(ErrorLogTest, ClearRemovesBothFilesAndTheRepeatMemory) {
    EXPECT_EQ(t_.ok("clear_error_log"), nullptr);  // nothing there: still fine
    write_error_log("app", "gleich");
    { std::ofstream(t_.data_dir() / "error.log.1") << "old"; }
    t_.ok("clear_error_log");
    EXPECT_FALSE(fs::exists(log_file()));
    EXPECT_FALSE(fs::exists(t_.data_dir() / "error.log.1"));
    // The same message without details would be dropped as a repeat if clearing removed the files
    // but kept the memory of the last entry.
    write_error_log("app", "gleich");  // at once after clearing: not a repeat
    EXPECT_EQ(entry_count(), 1u);
}

TEST_F(ErrorLogTest, ClearFailureKeepsTheLog) {
    write_error_log("app", "eins");
    // Frees the name so that a folder can take the file's place.
    fs::remove(log_file());
    fs::create_directories(log_file() / "inhalt");  // a folder in its place cannot be removed as a file
    EXPECT_THAT(t_.err("clear_error_log"), ::testing::StartsWith("Fehlerprotokoll konnte nicht gelöscht werden: "));
    EXPECT_TRUE(fs::exists(log_file()));
    // Removes the folder again, so that the log's path is free for whatever follows.
    fs::remove_all(log_file());
}

TEST_F(ErrorLogTest, CommandsAnswerBeforeInitialisation) {
    // The log is shared by the whole process and not owned by the App, so it can be reset while
    // the fixture's App keeps running.
    reset_error_log_for_tests();
    for (const char* command : {"get_error_log_info", "open_error_log", "clear_error_log"}) {
        EXPECT_EQ(t_.err(command), "Fehlerprotokoll wurde nicht initialisiert.") << command;
    }
    // Restores the shared log, which would otherwise stay uninitialised after this test.
    init_error_log(t_.data_dir());
}

}  // namespace
}  // namespace sorvane::testing
