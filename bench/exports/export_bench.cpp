// Timed benchmark of the cache exports on the generated collection of the
// cache-list benchmark (100,000 caches, 500,000 logs, 200,000 waypoints): one
// GPX with waypoints, a GGZ and a KMZ of every cache, through the dispatch.
// Loading and writing are timed apart from the progress events; a probe that
// takes the AppState lock every 5 ms gives the longest wait for it (what an
// edit meanwhile would wait); the heap meter gives the loaded records and the
// writer's peak. "doc MB" and "doc MB/s" count the documents written: for GGZ
// and KMZ the uncompressed entries of the archive, not the compressed file
// ("file MB").
//
//   export_bench [--regenerate] [--caches N]
//
// Build it in a Release folder; the collection is generated once into the
// build folder and reused by later runs.
#include "../caches/generated_collection.h"
#include "../gpx/heap_meter.h"

#include "core/app.h"
#include "core/dispatch.h"
#include "core/host.h"
#include "program/setup.h"
#include "db/collection_files.h"
#include "db/sqlite.h"

#include <fmt/format.h>
#include <zip.h>

#include <chrono>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <future>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace sorvane;
using Clock = std::chrono::steady_clock;

namespace {

// Notes when loading starts and when writing starts; the heap peak is reset
// at the start of writing, so what follows is the writer's own.
class TimingHost : public Host {
public:
    void emit(std::string_view event, const Json& payload) override {
        if (event != "transfer-progress") return;
        const std::string& stage = payload["stage"].get_ref<const std::string&>();
        std::lock_guard lock(mutex);
        if (stage == "loading" && payload["current"] == 0) loading_started = Clock::now();
        if (stage == "writing") {
            writing_started = Clock::now();
            heap_at_writing = bench::heap_in_use();
            bench::reset_heap_peak();
        }
    }
    void emit_to(std::string_view, std::string_view, const Json&) override {}
    void run_on_main(std::function<void()> work) override { work(); }
    WindowOps* window(std::string_view) override { return nullptr; }
    WindowOps* open_window(const std::string&, const std::string&, const std::string&) override { return nullptr; }
    bool open_with_system(const std::string&) override { return false; }
    void exit(int) override {}

    std::mutex mutex;
    Clock::time_point loading_started, writing_started;
    size_t heap_at_writing = 0;
};

class WaitingResponder : public Responder {
public:
    void resolve(const Json& value) override { promise_.set_value(value.dump()); }
    void reject(const std::string& error) override { promise_.set_value("ERROR " + error); }
    std::future<std::string> future() { return promise_.get_future(); }

private:
    std::promise<std::string> promise_;
};

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Takes the AppState lock every 5 ms until stopped; the longest wait.
class LockProbe {
public:
    explicit LockProbe(App& app)
        : thread_([this, &app] {
              while (!stop_) {
                  const auto asked = Clock::now();
                  { auto held = app.state().lock(); }
                  longest_ = std::max(longest_.load(), seconds(asked, Clock::now()));
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    double stop() {
        stop_ = true;
        thread_.join();
        return longest_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<double> longest_{0};
    std::thread thread_;
};

uint64_t bytes_written(const fs::path& path) {
    uint64_t n = fs::file_size(path);
    // A GPX export with a waypoint file writes both.
    const fs::path waypoints = path.parent_path() / (path.stem().string() + "_wpts.gpx");
    if (fs::exists(waypoints)) n += fs::file_size(waypoints);
    return n;
}

// The bytes of the documents in an archive, before compression.
uint64_t uncompressed_bytes(const fs::path& archive) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip) throw std::runtime_error("cannot open " + archive.string());
    uint64_t n = 0;
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) n += stat.size;
    }
    zip_discard(zip);
    return n;
}

bool is_archive(const fs::path& path) { return path.extension() == ".ggz" || path.extension() == ".kmz"; }

}  // namespace

int main(int argc, char** argv) {
    bool regenerate = false;
    int limit = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--regenerate")) regenerate = true;
        else if (!std::strcmp(argv[i], "--caches") && i + 1 < argc) limit = std::atoi(argv[++i]);
    }
    const fs::path data_dir = fs::path(EXPORT_BENCH_DATA_DIR);
    fs::create_directories(data_dir / "databases");
    const fs::path collection = data_dir / "databases" / "bench.db";
    if (regenerate || !fs::exists(collection)) {
        const auto start = Clock::now();
        bench::generate_cache_collection(collection, {});
        fmt::print("generated {} in {:.1f} s\n", collection.string(), seconds(start, Clock::now()));
    }

    TimingHost host;
    auto app = setup_app(host, data_dir);
    std::vector<std::string> codes;
    {
        auto g = app->state().lock();
        db::open_database_at(*g, collection);
        auto st = g->connection->prepare("SELECT gc_code FROM caches ORDER BY gc_code");
        while (st.step()) codes.push_back(st.get_text(0));
    }
    if (limit > 0 && static_cast<size_t>(limit) < codes.size()) codes.resize(static_cast<size_t>(limit));
    Dispatcher dispatcher(*app, build_command_table());
    const fs::path out = data_dir / "out";
    fs::create_directories(out);

    struct Run {
        const char* label;
        const char* command;
        Json args;
        const char* file;
    };
    const std::vector<Run> runs = {
        {"GPX with waypoints", "export_gpx_file", Json::object(), "all.gpx"},
        {"GPX, waypoint file", "export_gpx_file", {{"separateWaypointsFile", true}}, "split.gpx"},
        {"GGZ", "export_ggz_file", Json::object(), "all.ggz"},
        {"KMZ", "export_kml_file", {{"docName", "Bench"}, {"lang", "de"}}, "all.kmz"},
    };
    fmt::print("{} caches\n", codes.size());
    fmt::print("{:<20} {:>9} {:>9} {:>9} {:>9} {:>9} {:>10} {:>12} {:>12}\n", "export", "load s", "lock s",
               "write s", "file MB", "doc MB", "doc MB/s", "records MB", "writer MB");
    for (const Run& run : runs) {
        Json args = run.args;
        args["path"] = (out / run.file).string();
        args["gcCodes"] = codes;
        auto responder = std::make_shared<WaitingResponder>();
        auto answer = responder->future();
        const auto start = Clock::now();
        LockProbe probe(*app);
        dispatcher.dispatch(Invoke{run.command, std::move(args), "main", responder});
        const std::string text = answer.get();
        const auto end = Clock::now();
        const double lock_wait = probe.stop();
        if (text.rfind("ERROR", 0) == 0) {
            fmt::print("{}: {}\n", run.label, text);
            return 1;
        }
        std::lock_guard lock(host.mutex);
        const double load = seconds(host.loading_started, host.writing_started);
        const double write = seconds(host.writing_started, end);
        const double file_mb = static_cast<double>(bytes_written(out / run.file)) / 1e6;
        const double mb = is_archive(out / run.file) ? static_cast<double>(uncompressed_bytes(out / run.file)) / 1e6
                                                     : file_mb;
        const double records = static_cast<double>(host.heap_at_writing) / 1e6;
        const double writer = static_cast<double>(bench::heap_peak() - host.heap_at_writing) / 1e6;
        fmt::print("{:<20} {:>9.2f} {:>9.2f} {:>9.2f} {:>9.1f} {:>9.1f} {:>10.1f} {:>12.1f} {:>12.1f}   (total {:.2f} s)\n",
                   run.label, load, lock_wait, write, file_mb, mb, mb / write, records, writer, seconds(start, end));
    }
    return 0;
}
