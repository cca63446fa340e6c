#pragma once
// error.log in the data folder: one entry per failure worth keeping.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

// Sets the folder of error.log. Before this, entries are dropped.
void init_error_log(const std::filesystem::path& data_dir);

// Appends one entry; callable from any thread, never fails towards its caller.
void write_error_log(std::string_view category, std::string_view message,
                     std::optional<std::string_view> details = std::nullopt);

// Installs the crash hook (uncaught exceptions, std::terminate, fatal signals) once per process.
void install_panic_hook();

std::filesystem::path error_log_path();

}  // namespace sorvane
