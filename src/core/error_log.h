#pragma once
// error.log in the data folder: one entry per failure worth keeping.
//
// Entry: "[2026-03-01T14:05:09.042Z] [ERROR] [v0.4.20-alpha | linux] [category] message"
// followed by details lines, each indented by two blanks. The log has a lock of
// its own that is always the innermost one: any code may write while holding
// other locks. Writing never fails towards the caller.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

// Category of the crash entries (uncaught exceptions, std::terminate, fatal signals).
inline constexpr const char* kPanicCategory = "app.panic";

// Sets the folder of error.log. Before the first call, entries go to stderr only.
void init_error_log(const std::filesystem::path& data_dir);

// Appends one entry; callable from any thread, never fails towards its caller.
// An entry without details whose message equals the last written one within
// 600 ms is dropped.
void write_error_log(std::string_view category, std::string_view message,
                     std::optional<std::string_view> details = std::nullopt);

// Installs the crash hook (uncaught exceptions, std::terminate, fatal signals) once per process.
void install_panic_hook();

// The log file; empty before init_error_log.
std::filesystem::path error_log_path();

// error.log.1 beside `path`: the previous generation after a rotation.
std::filesystem::path rotated_error_log_path(const std::filesystem::path& path);

// Trimmed at both ends; more than 16,000 characters become the first 16,000
// and " … [gekürzt]"; carriage returns removed.
std::string cap_log_text(std::string_view text);

struct ErrorLogInfo {
    std::string path;  // as UTF-8 text
    bool exists = false;
    std::uint64_t size_bytes = 0;
};

// The operations behind the log's commands; they throw UserError with the
// log's own texts ("Fehlerprotokoll wurde nicht initialisiert." ...).
ErrorLogInfo error_log_info();
// What to show the user: the log file, or its folder (created) while there is no log yet.
std::filesystem::path error_log_open_target();
// Deletes error.log and error.log.1 and forgets the last entry.
void clear_error_log();

// Writes an entry even while another thread may hold the log's lock forever
// (a crashing thread): gives up after a bounded wait.
void write_error_log_from_crash(std::string_view category, std::string_view message, std::string_view details);

}  // namespace sorvane
