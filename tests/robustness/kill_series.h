#pragma once
// A kill series: one operation run by the command helper on copies of a
// prepared data folder, killed with SIGKILL at moments spread over its whole
// run, each survivor checked by the caller.
#include "util/json.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sorvane::robustness {

// Copies a data folder and points its config.json (active and recent
// collections) at the copies of its collection files.
void copy_data_folder(const std::filesystem::path& from, const std::filesystem::path& to);

// The active collection of a data folder's config.json.
std::filesystem::path active_collection(const std::filesystem::path& data_dir);

struct KillSeries {
    std::filesystem::path template_dir;  // the prepared data folder, copied for every run
    std::filesystem::path work_dir;      // the runs' folders go below it
    std::string command;
    std::function<Json(const std::filesystem::path& run_dir)> args;
    int kills = 50;
    int parallel = 4;
};

struct RecordedRun {
    std::chrono::microseconds duration{};
    std::vector<std::string> states;  // every committed state of the active collection, in order
    int exit_code = 0;
    std::string output;
};

// The uninterrupted run, with every committed state recorded.
RecordedRun record_run(const KillSeries& series);

// How long an uninterrupted run takes, on average over `parallel` runs at once
// (without recording, which slows a run down).
std::chrono::microseconds timed_run(const KillSeries& series);

// Runs the operation until `series.kills` runs were killed, the n-th killed
// after about (n + 0.5) / kills of `whole` (earlier in later rounds, for runs
// that ended before their moment); calls
// `check(run_dir, killed)` for each, from several threads at once. Answers
// how many runs were killed.
int run_kill_series(const KillSeries& series, std::chrono::microseconds whole,
                     const std::function<void(const std::filesystem::path& run_dir, bool killed)>& check);

// Kills per operation: SORVANE_KILL_RUNS when set (the longer variant), else `fallback`.
int kills_from_environment(int fallback);

}  // namespace sorvane::robustness
