#pragma once
// The program put together from its subsystems: the setup of the application
// (data folder, error log, folders, config.json, the last active collection and
// each subsystem's state) and the command table with every subsystem's rows.
// The one place that knows every subsystem; nothing below includes it.
#include "core/app.h"
#include "core/command.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace sorvane {

// The per-user data folder: $XDG_DATA_HOME/com.sorvane.app, else
// ~/.local/share/com.sorvane.app; without a home a private 0700 folder in the
// temporary directory.
std::filesystem::path resolve_data_dir();

// Removes every entry of `dir` (links are removed, never followed); the folder stays.
void empty_folder(const std::filesystem::path& dir);

// Builds the application for `host` with its data folder (tests pass their own).
std::unique_ptr<App> setup_app(Host& host, const std::filesystem::path& data_dir);

// The full table: each subsystem adds its commands (program/command_list.cpp).
CommandTable build_command_table();

}  // namespace sorvane
