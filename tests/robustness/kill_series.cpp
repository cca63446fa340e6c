/*
 * Runs one command in child processes on throwaway copies of a prepared data folder and kills them
 * at chosen moments. A series needs three steps in order: a recorded run to learn the states,
 * timed runs to learn the duration, and then the killed runs, whose delays are shares of that
 * duration. Worker threads draw run numbers from a shared counter, and each works only in its own
 * folder.
 */
#include "kill_series.h"

#include "child_process.h"
#include "core/config.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace sorvane::robustness {
namespace {

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compares the paths as text. With `from` /t and `to` /r, /t/databases/A.db becomes
// /r/databases/A.db, while /x/A.db gives a relative path starting with ".." and stays as it is.
fs::path moved(const fs::path& p, const fs::path& from, const fs::path& to) {
    const fs::path rel = p.lexically_relative(from);
    return rel.empty() || *rel.begin() == ".." ? p : to / rel;
}

std::vector<std::string> helper_argv(const KillSeries& s, const fs::path& run_dir) {
    return {run_command_helper().string(), run_dir.string(), s.command, to_json_text(s.args(run_dir))};
}

}  // namespace

void copy_data_folder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The config holds full paths. Left unchanged, they would make every run work on the
    // template's own files.
    PersistedConfig config = read_config(to / "config.json");
    if (config.active_db) config.active_db = moved(*config.active_db, from, to);
    for (std::string& recent : config.recent_dbs) recent = moved(recent, from, to).string();
    if (!write_config_file(to / "config.json", config)) throw std::runtime_error("config.json not written");
}

fs::path active_collection(const fs::path& data_dir) {
    return read_config(data_dir / "config.json").active_db.value_or(fs::path());
}

RecordedRun record_run(const KillSeries& s) {
    const fs::path run_dir = s.work_dir / "recorded";
    copy_data_folder(s.template_dir, run_dir);
    std::vector<std::string> argv = helper_argv(s, run_dir);
    // The extra argument switches recording on; the other runs go without it.
    argv.push_back((s.work_dir / "recorded-states.txt").string());
    RecordedRun r;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawn(argv, s.work_dir / "recorded-output.txt");
    r.exit_code = wait_child(pid);
    r.duration = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    r.output = read_text(s.work_dir / "recorded-output.txt");
    std::ifstream states(s.work_dir / "recorded-states.txt");
    for (std::string line; std::getline(states, line);) r.states.push_back(line);
    return r;
}

std::chrono::microseconds timed_run(const KillSeries& s) {
    // As many runs at once as the killed runs will have, so the machine is as busy.
    std::vector<fs::path> dirs;
    for (int i = 0; i < s.parallel; ++i) {
        dirs.push_back(s.work_dir / ("timed-" + std::to_string(i)));
        copy_data_folder(s.template_dir, dirs.back());
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (const fs::path& dir : dirs) pids.push_back(spawn(helper_argv(s, dir), dir / "output.txt"));
    std::chrono::steady_clock::duration total{};
    for (pid_t pid : pids) {
        wait_child(pid);
        // The children are awaited in starting order, so one that ended before its predecessor
        // counts as long as that one.
        total += std::chrono::steady_clock::now() - start;
    }
    for (const fs::path& dir : dirs) {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(total / s.parallel);
}

int run_kill_series(const KillSeries& s, std::chrono::microseconds whole,
                     const std::function<void(const fs::path&, bool)>& check) {
    // Runs that end before their moment do not count as kills: their moments
    // come round again, a little earlier each round, until `kills` runs were killed.
    std::atomic<int> next{0};
    std::atomic<int> killed_runs{0};
    auto worker = [&] {
        // At most four rounds of `kills` runs are begun. Runs already under way when the goal is
        // reached still finish, so the answer may exceed `kills`.
        for (int n = next++; killed_runs < s.kills && n < 4 * s.kills; n = next++) {
            const fs::path run_dir = s.work_dir / ("run-" + std::to_string(n));
            copy_data_folder(s.template_dir, run_dir);
            const int round = n / s.kills;
            // With 50 kills, run 0 is killed at 1% of the duration and run 49 at 99%; run 50 opens
            // the second round at 0.8%.
            const double share = (n % s.kills + 0.5) / s.kills * (1.0 - 0.2 * round);
            const auto delay =
                std::chrono::microseconds(static_cast<int64_t>(static_cast<double>(whole.count()) * share));
            const pid_t pid = spawn(helper_argv(s, run_dir), run_dir / "output.txt");
            const bool killed = kill_after(pid, delay);
            if (killed) ++killed_runs;
            check(run_dir, killed);
            std::error_code ignored;
            fs::remove_all(run_dir, ignored);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < s.parallel; ++i) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    return killed_runs;
}

int kills_from_environment(int fallback) {
    const char* value = std::getenv("SORVANE_KILL_RUNS");
    // Text that is no number gives 0 and so the fallback.
    const int n = value ? std::atoi(value) : 0;
    return n > 0 ? n : fallback;
}

}  // namespace sorvane::robustness
