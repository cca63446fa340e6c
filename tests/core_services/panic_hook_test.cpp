// Crash entries: exceptions caught at the task and command boundaries, and in
// child processes the uncaught exception, std::terminate and a fatal signal.
#include "core/dispatch.h"
#include "recording_responder.h"
#include "core/error_log.h"
#include "core/panic_hook.h"
#include "testkit/testkit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Outside any anonymous namespace so that the backtrace can name it.
[[gnu::noinline]] void sorvane_test_throw_from_worker() { throw std::runtime_error("Absturz im Thread"); }

namespace sorvane::testing {
namespace {

// A file that cannot be opened gives an empty list, which lets callers poll before the log exists.
std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of the first crash entry, empty when there is none yet.
std::vector<std::string> panic_entry(const fs::path& file) {
    std::vector<std::string> entry;
    for (const auto& line : lines_of(file)) {
        // Tested before the append, so the header of the following entry ends the loop and is not
        // collected. Indented lines ahead of the first crash header are skipped because the entry
        // is still empty then.
        if (!entry.empty() && !line.starts_with("  ")) break;
        if (!entry.empty() || line.find("] [app.panic] ") != std::string::npos) entry.push_back(line);
    }
    return entry;
}

// The entry is written on another thread, so this polls 500 times with 10 ms pauses, about 5 s in
// all. On a timeout the empty result makes the caller's size check fail instead of hanging the
// test.
std::vector<std::string> wait_for_panic_entry(const fs::path& file) {
    for (int i = 0; i < 500; ++i) {
        auto entry = panic_entry(file);
        if (!entry.empty()) return entry;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

void expect_crash_details(const std::vector<std::string>& entry, const std::string& message, const std::string& thread) {
    // A fatal assertion leaves just this helper, not the test that called it. That is why callers
    // check the size again before they index into the entry.
    ASSERT_GE(entry.size(), 5u) << ::testing::PrintToString(entry);
    EXPECT_THAT(entry[0], ::testing::EndsWith("[app.panic] " + message));
    // A prefix match, so that "srvn-worker-" fits whichever pool thread ran the task.
    EXPECT_THAT(entry[1], StartsWith("  Thread: " + thread));
    EXPECT_THAT(entry[2], StartsWith("  Location: "));
    EXPECT_EQ(entry[3], "  Backtrace:");
    EXPECT_THAT(entry[4], StartsWith("  #0 "));
}

TEST(PanicHook, ExceptionInAPoolTaskLeavesACrashEntry) {
    TestApp t;
    t.app().executor().spawn([] { throw std::runtime_error("Kaputt im Pool"); });
    const auto entry = wait_for_panic_entry(t.data_dir() / "error.log");
    expect_crash_details(entry, "Kaputt im Pool", "srvn-worker-");
    if (entry.size() > 2) {
        // For a caught exception the location names the boundary that caught it and the exception
        // type. Uncaught ones name the throwing function instead.
        EXPECT_EQ(entry[2], "  Location: Hintergrundaufgabe (Ausnahme std::runtime_error)");
    }
}

TEST(PanicHook, UnexpectedExceptionInACommandIsAnsweredAndLogged) {
    TestApp t;
    // The spec is built here and handed straight to run_command, so the failing command needs no
    // place in the command table.
    CommandSpec spec{"test_failing_command", CommandKind::Sync, {},
                     [](CommandCall&) -> Json { throw std::logic_error("Programmfehler"); }};
    auto responder = std::make_shared<RecordingResponder>();
    Invoke invoke{"test_failing_command", Json::object(), "main", responder};
    run_command(t.app(), spec, invoke);
    EXPECT_EQ(responder->error, "Unerwarteter Fehler: Programmfehler");
    // Read without polling: the synchronous command runs on the calling thread, as the thread name
    // "main" confirms, and its entry is in the file when run_command returns.
    const auto entry = panic_entry(t.data_dir() / "error.log");
    expect_crash_details(entry, "Programmfehler", "main");
    if (entry.size() > 2) {
        EXPECT_EQ(entry[2], "  Location: Befehl test_failing_command (Ausnahme std::logic_error)");
    }
}

TEST(PanicHook, ThreadNames) {
    EXPECT_EQ(current_thread_name(), "main");
    std::string unnamed, named;
    // On Linux a new thread inherits its creator's name, so a thread that was given none must be
    // told apart from a named one. The join makes the result readable afterwards.
    std::thread([&] { unnamed = current_thread_name(); }).join();
    std::thread([&] {
        pthread_setname_np(pthread_self(), "srvn-probe");
        named = current_thread_name();
    }).join();
    EXPECT_EQ(unnamed, "unnamed");
    EXPECT_EQ(named, "srvn-probe");
}

// Each crash runs in a child process, which writes into the parent's folder.
class PanicDeathTest : public ::testing::Test {
protected:
    void crash(const std::function<void()>& body) {
        // The statement runs in the child, so its handlers and memory changes do not reach the
        // parent; the log file does. The empty pattern accepts whatever goes to stderr, and a body
        // that returns normally fails the check.
        EXPECT_DEATH(
            {
                init_error_log(dir_.path());
                install_panic_hook();
                body();
            },
            "");
    }
    fs::path log() const { return dir_.path() / "error.log"; }
    TempDir dir_;
};

TEST_F(PanicDeathTest, UncaughtExceptionOnAThreadNamesThreadAndThrowSite) {
    crash([] {
        std::thread([] {
            // Set before the throw, because the hook reads the name of the thread that is going
            // down.
            pthread_setname_np(pthread_self(), "srvn-crash");
            sorvane_test_throw_from_worker();
        }).join();
    });
    const auto entry = panic_entry(log());
    expect_crash_details(entry, "Absturz im Thread", "srvn-crash");
    if (entry.size() > 2) {
        EXPECT_THAT(entry[2], HasSubstr("sorvane_test_throw_from_worker"));
    }
    EXPECT_THAT(entry, Contains(HasSubstr("sorvane_test_throw_from_worker")));
}

TEST_F(PanicDeathTest, ExceptionWithoutTextAndBareTerminate) {
    // An int has no what() text, and the bare terminate below has no exception at all. Both fall
    // back to the same fixed message.
    crash([] { std::thread([] { throw 42; }).join(); });
    expect_crash_details(panic_entry(log()), "Unbekannter Panic-Fehler", "unnamed");
    // panic_entry returns the first crash entry in the file, so the one from the thread must be
    // gone before the second crash is examined.
    fs::remove(log());
    crash([] { std::terminate(); });
    expect_crash_details(panic_entry(log()), "Unbekannter Panic-Fehler", "main");
}

TEST_F(PanicDeathTest, FatalSignalWritesOneEntry) {
    crash([] { std::raise(SIGSEGV); });
    expect_crash_details(panic_entry(log()), "Schwerer Fehler: Signal SIGSEGV (Segmentation fault)", "main");
    size_t headers = 0;
    // Unindented lines are headers, so this counts entries of every kind, not just crash entries.
    for (const auto& line : lines_of(log())) headers += line.starts_with("  ") ? 0 : 1;
    EXPECT_EQ(headers, 1u);
}

TEST_F(PanicDeathTest, AbortAfterTerminateIsNotLoggedTwice) {
    // The uncaught exception leads to std::terminate, and the process then ends through abort,
    // which raises SIGABRT. Without a guard the signal handler would add a second entry for the
    // same crash.
    crash([] { std::thread([] { throw std::runtime_error("einmal"); }).join(); });
    size_t headers = 0;
    for (const auto& line : lines_of(log())) headers += line.starts_with("  ") ? 0 : 1;
    EXPECT_EQ(headers, 1u);
}

}  // namespace
}  // namespace sorvane::testing
