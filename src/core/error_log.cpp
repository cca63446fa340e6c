/*
 * Keeps one process-wide log state behind one mutex and appends formatted entries to a file. A
 * write trims the message, takes the lock, drops quick repeats, rotates a full file and then
 * appends. Normal and crash writers share that path and differ only in how long they wait for the
 * lock. The operations that report, open or clear the log demand initialisation first and throw
 * otherwise, while writers fall back to stderr.
 */
#include "core/error_log.h"

#include "core/error_log_testing.h"
#include "util/unicode_text.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace sorvane {

namespace {

constexpr std::size_t kMaxLogChars = 16000;
constexpr const char* kCutMarker = " \u2026 [gek\u00fcrzt]";
constexpr milliseconds kRepeatWindow{600};
constexpr std::uintmax_t kRotateBytes = 0x200000;
constexpr const char* kOsWord = "linux";

constexpr const char* kNotInitialised = "Fehlerprotokoll wurde nicht initialisiert.";

struct ErrorLogState {
    bool initialised = false;
    fs::path path;
    fs::path dir;
    std::string last_message;
    // Empty until the first write and again after clearing, which switches the repeat check off.
    std::optional<steady_clock::time_point> last_time;
    ErrorLogClocks clocks;
};

// Timed so that a crash writer can give up instead of waiting for a thread that will not release
// it.
std::timed_mutex g_mutex;
ErrorLogState g_state;  // guarded by g_mutex

// The caller must hold g_mutex, because the replaceable clocks are part of g_state.
steady_clock::time_point monotonic_now() {
    return g_state.clocks.monotonic ? g_state.clocks.monotonic() : steady_clock::now();
}

system_clock::time_point wall_now() { return g_state.clocks.wall ? g_state.clocks.wall() : system_clock::now(); }

// 2026-03-01T14:05:09.042Z; a clock before 1970 gives the epoch.
std::string timestamp(system_clock::time_point now) {
    // Seconds and remainder come from the same count: 1500 ms splits into second 1 and 500, giving
    // 1970-01-01T00:00:01.500Z.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    if (ms < 0) ms = 0;
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec, ms % 1000);
}

// Line breaks become blanks because the category stands inside the entry's header line: "a\nb" is
// written as "a b". A blank category becomes "app".
std::string normalise_category(std::string_view category) {
    std::string out(trim_white_space(category));
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out.empty() ? std::string("app") : out;
}

// Every line of `text` as an indented line. A final line feed gives no extra line.
void append_indented_lines(std::string& entry, std::string_view text) {
    // "a\nb\n" gives "  a" and "  b": after the last line feed nothing is left and the loop ends.
    // An empty line in the middle stays, as two blanks.
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        entry += "  ";
        entry.append(text.substr(0, nl));
        entry += '\n';
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
}

std::string build_entry(std::string_view time_text, std::string_view category, std::string_view message,
                        std::optional<std::string_view> details) {
    const std::string msg = cap_log_text(message);
    // Continuation lines of the message are indented like details, so a message
    // from outside can never start a line that reads as an entry header.
    const std::size_t first_end = msg.find('\n');
    // Without a line feed first_end is npos, and substr then takes the whole message.
    std::string entry = fmt::format("[{}] [ERROR] [v{} | {}] [{}] {}\n", time_text, SORVANE_VERSION, kOsWord,
                                    normalise_category(category), std::string_view(msg).substr(0, first_end));
    if (first_end != std::string::npos) append_indented_lines(entry, std::string_view(msg).substr(first_end + 1));
    if (details) append_indented_lines(entry, cap_log_text(*details));
    return entry;
}

void append_to_file(const fs::path& path, const std::string& entry) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::size_t done = 0;
    // write may accept only part of the entry, so the loop goes on from the bytes done. An
    // interrupted call is repeated; another error ends the loop and leaves the entry cut short or
    // absent.
    while (done < entry.size()) {
        const ssize_t n = ::write(fd, entry.data() + done, entry.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void rotate_if_full(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A file that doesn't exist yet sets ec and needs no rotation. The size is checked before the
    // append, so a file just under 2,097,152 bytes still takes one whole entry and is moved away
    // by the next write.
    if (ec || size < kRotateBytes) return;
    const fs::path rotated = rotated_error_log_path(path);
    fs::remove(rotated, ec);
    fs::rename(path, rotated, ec);
}

// Steps 4 to 11 of a write, under the log's lock.
void write_locked(std::string_view category, std::string_view trimmed, std::optional<std::string_view> details) {
    const auto now = monotonic_now();
    // Entries with details skip this check but are still remembered below. A dropped repeat does
    // not renew last_time: with the same message every 100 ms, the one at 0 is written, those at
    // 100 to 600 are dropped, and the one at 700 is written again.
    if (!details && trimmed == g_state.last_message && g_state.last_time) {
        // A clock reading earlier than the last entry counts as no time passed, so the repeat is
        // dropped.
        const auto elapsed = now > *g_state.last_time ? now - *g_state.last_time : steady_clock::duration::zero();
        if (elapsed <= kRepeatWindow) return;
    }
    g_state.last_message = std::string(trimmed);
    g_state.last_time = now;

    std::error_code ec;
    fs::create_directories(g_state.path.parent_path(), ec);
    rotate_if_full(g_state.path);
    append_to_file(g_state.path, build_entry(timestamp(wall_now()), category, trimmed, details));
}

enum class LockWait { Forever, Bounded };

void write_entry(std::string_view category, std::string_view message, std::optional<std::string_view> details,
                 LockWait wait) {
    try {
        const std::string_view trimmed = trim_white_space(message);
        if (trimmed.empty()) return;
        std::unique_lock lock(g_mutex, std::defer_lock);
        if (wait == LockWait::Forever) lock.lock();
        else if (!lock.try_lock_for(seconds(2))) return;
        if (!g_state.initialised) {
            // The state is no longer needed, so stderr is written without holding up other
            // threads.
            lock.unlock();
            std::fprintf(stderr, "[error_log:uninit][%.*s] %.*s\n", static_cast<int>(category.size()), category.data(),
                         static_cast<int>(trimmed.size()), trimmed.data());
            return;
        }
        write_locked(category, trimmed, details);
    } catch (...) {
        // The log never fails towards its caller; this entry is lost.
    }
}

// Hands the held lock to the caller, so the check and the work after it see the same state.
std::unique_lock<std::timed_mutex> lock_initialised() {
    std::unique_lock lock(g_mutex);
    if (!g_state.initialised) throw UserError(kNotInitialised);
    return lock;
}

}  // namespace

std::string cap_log_text(std::string_view text) {
    const std::string_view trimmed = trim_white_space(text);
    bool fits = false;
    // The limit counts characters while keep is in bytes, so the cut never splits a UTF-8
    // sequence. Carriage returns are removed after the cut and therefore count towards the limit;
    // the marker comes on top of it.
    const std::size_t keep = utf8_prefix_bytes(trimmed, kMaxLogChars, fits);
    std::string out(trimmed.substr(0, keep));
    if (!fits) out += kCutMarker;
    std::erase(out, '\r');
    return out;
}

fs::path rotated_error_log_path(const fs::path& path) { return path.parent_path() / "error.log.1"; }

void init_error_log(const fs::path& data_dir) {
    std::lock_guard lock(g_mutex);
    g_state.path = data_dir / "error.log";
    g_state.dir = data_dir;
    g_state.initialised = true;
}

fs::path error_log_path() {
    std::lock_guard lock(g_mutex);
    return g_state.path;
}

void write_error_log(std::string_view category, std::string_view message, std::optional<std::string_view> details) {
    write_entry(category, message, details, LockWait::Forever);
}

// Details are always passed on, so the repeat check never drops a crash entry.
void write_error_log_from_crash(std::string_view category, std::string_view message, std::string_view details) {
    write_entry(category, message, details, LockWait::Bounded);
}

ErrorLogInfo error_log_info() {
    auto lock = lock_initialised();
    std::error_code ec;
    const bool exists = fs::exists(fs::status(g_state.path, ec));
    std::uint64_t size = 0;
    if (exists && fs::is_regular_file(g_state.path, ec)) {
        const auto bytes = fs::file_size(g_state.path, ec);
        if (!ec) size = bytes;
    }
    return ErrorLogInfo{valid_utf8(g_state.path.native()), exists, size};
}

fs::path error_log_open_target() {
    // The paths are copied under the lock and the file system is asked after its release, so
    // writers don't wait for it.
    fs::path path, dir;
    {
        auto lock = lock_initialised();
        path = g_state.path;
        dir = g_state.dir;
    }
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    fs::create_directories(dir, ec);
    return dir;
}

void clear_error_log() {
    auto lock = lock_initialised();
    std::error_code ec;
    // symlink_status looks at the link itself, so a link with a missing target is removed too. A
    // log that doesn't exist is no error; only a failed removal throws, and then the rotated file
    // and the last entry stay as they are.
    if (fs::exists(fs::symlink_status(g_state.path, ec)) && !fs::remove(g_state.path, ec) && ec) {
        throw UserError("Fehlerprotokoll konnte nicht gelöscht werden: " + ec.message());
    }
    const fs::path rotated = rotated_error_log_path(g_state.path);
    if (fs::exists(fs::symlink_status(rotated, ec))) fs::remove(rotated, ec);
    // Without this, a message repeated right after clearing would be dropped and the new log would
    // lack it.
    g_state.last_message.clear();
    g_state.last_time.reset();
}

void set_error_log_clocks(ErrorLogClocks clocks) {
    std::lock_guard lock(g_mutex);
    g_state.clocks = std::move(clocks);
}

void reset_error_log_for_tests() {
    std::lock_guard lock(g_mutex);
    // The clocks are taken out first because the fresh state would overwrite them; a test's clocks
    // survive the reset.
    ErrorLogClocks clocks = std::move(g_state.clocks);
    g_state = ErrorLogState{};
    g_state.clocks = std::move(clocks);
}

}  // namespace sorvane
