// Runs one command through the real dispatch on a given data folder, the way
// the program would, so that a test can kill it at any moment:
//
//   sorvane_run_command DATA_DIR COMMAND ARGS_JSON [STATES_FILE]
//
// With STATES_FILE, the state of the active collection after every committed
// transaction is appended to that file (one line each), for the test to know
// every state an uninterrupted run passes through. Exit 0 when the command
// answered without error; the answer or error is written to stdout.
#include "collection_state.h"
#include "core/app.h"
#include "core/app_state.h"
#include "util/json.h"
#include "testkit/testkit.h"
#include "db/fts/description_drainer.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

struct StateRecorder {
    std::filesystem::path collection;  // empty until the program has opened it
    std::ofstream out;

    void write_state() {
        out << sorvane::robustness::to_line(sorvane::robustness::read_collection_state(collection)) << '\n'
            << std::flush;
    }
};
StateRecorder recorder;

// Runs after each commit, with the write lock released: a second connection
// sees exactly the committed state.
int record_state(void*, sqlite3* db, const char*, int) {
    const char* file = sqlite3_db_filename(db, "main");
    if (!recorder.collection.empty() && file && std::filesystem::path(file) == recorder.collection)
        recorder.write_state();
    return SQLITE_OK;
}


}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: sorvane_run_command DATA_DIR COMMAND ARGS_JSON [STATES_FILE]\n";
        return 2;
    }
    sorvane::testing::TestApp app{std::filesystem::path(argv[1])};
    if (argc > 4) {
        auto state = app.app().state().lock();
        if (!state->config.active_db || !state->connection) {
            std::cerr << "no active collection to record\n";
            return 2;
        }
        recorder.out.open(argv[4], std::ios::app);
        recorder.collection = std::filesystem::absolute(*state->config.active_db).lexically_normal();
        recorder.write_state();
        // The commands write through the active collection's connection.
        // Automatic checkpoints are off while recording (the hook replaces
        // them); they move pages, not content.
        sqlite3_wal_hook(state->connection->handle(), record_state, nullptr);
    }
    {
        // The drain's pause before its first transaction writes nothing: the
        // kills are spread over its writing instead.
        auto& drainer = sorvane::fts::description_drainer(app.app());
        drainer.stop();
        drainer.set_pace({.start_delay = std::chrono::milliseconds(0)});
        auto state = app.app().state().lock();
        drainer.start_if_pending(*state);
    }
    const sorvane::testing::CallResult r = app.call(argv[2], sorvane::parse_json_strict(argv[3]));
    std::cout << (r.ok ? sorvane::to_json_text(r.value) : r.error) << std::endl;
    // The program runs on after the answer: the background drain of the
    // description index the command started (or found at start) ends first.
    sorvane::fts::description_drainer(app.app()).wait_idle();
    return r.ok ? 0 : 1;
}
