// Placeholder until the full error log lands: writes plain entries.
#include "lib/error_log.h"

#include <fstream>
#include <mutex>

namespace sorvane {

namespace {
// Guards g_path and also the writing, so that the lines of two entries from different threads do
// not mix.
std::mutex g_mutex;
std::filesystem::path g_path;
}  // namespace

void init_error_log(const std::filesystem::path& data_dir) {
    std::lock_guard lock(g_mutex);
    g_path = data_dir / "error.log";
}

std::filesystem::path error_log_path() {
    std::lock_guard lock(g_mutex);
    return g_path;
}

void write_error_log(std::string_view category, std::string_view message, std::optional<std::string_view> details) {
    try {
        std::lock_guard lock(g_mutex);
        if (g_path.empty()) return;
        // Opened anew for each entry and closed on return, which flushes it. A file that cannot be
        // opened raises nothing: the output below then goes nowhere.
        std::ofstream out(g_path, std::ios::app | std::ios::binary);
        out << "[" << category << "] " << message << "\n";
        if (details) out << "  " << *details << "\n";
    } catch (...) {
    }
}

void install_panic_hook() {}

}  // namespace sorvane
