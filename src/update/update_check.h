#pragma once
// The update check and the installer download, against the update server of
// the build settings (App::online()).
#include "util/json.h"

#include <optional>

namespace sorvane {
class App;
}

namespace sorvane::update {

inline constexpr const char* kVersionPath = "/SRVN/version.txt";
inline constexpr const char* kInstallerPath = "/SRVN/SRVN_Setup.exe";
inline constexpr uint64_t kMaxVersionFile = 64 * 1024;
inline constexpr uint64_t kMaxInstaller = 256ull * 1024 * 1024;
inline constexpr const char* kNoUpdateServer = "Kein Update-Server eingerichtet.";
inline constexpr const char* kNoLauncher =
    "Automatische Updates sind unter Linux nicht verfügbar. Bitte lade die neue Version über den Download-Link herunter.";

std::string update_user_agent();  // "Sorvane/" + the built-in version

// The UpdateCheckResult, or UserError with the check's text.
Json check_for_updates(App& app);

// Downloads, checks and starts the installer, then ends the program; answers
// null. Without an installer launcher it refuses at once.
Json download_and_install_update(App& app);

// The payload's percent: null without a total (or a total of 0), else the
// whole percentage, 100 at most (also when the product overflows).
std::optional<uint64_t> progress_percent(uint64_t downloaded, std::optional<uint64_t> total);

}  // namespace sorvane::update
