#pragma once
// Where the program goes on line: the two terrain-tile sources, the update
// server, their time limits, and the installer launcher the platform offers
// (none on Linux). Set once at start from the build settings; tests set their
// own fakes on 127.0.0.1.
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sorvane {

// Starts a downloaded installer. Only a platform with an installer of its own
// provides one; its digest comes with it, and no file is started without it.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;
    // The SHA-256 the installer must have, lower-case hex; empty: none known.
    virtual std::string expected_sha256() = 0;
    // Starts the file with the arguments without waiting; throws
    // std::runtime_error with the system's text when that fails.
    virtual void launch(const std::filesystem::path& installer, const std::vector<std::string>& arguments) = 0;
};

// The three websites of the built-in browser, each as an origin
// ("scheme://host[:port]"). Every host rule of the browser reads these.
struct SiteOrigins {
    std::string geocaching = "https://www.geocaching.com";
    std::string labs = "https://labs.geocaching.com";
    std::string project_gc = "https://project-gc.com";
};

struct OnlineServices {
    SiteOrigins sites;
    // "scheme://host[:port]" of the program's tile server and of the public
    // bucket; an empty one is skipped.
    std::array<std::string, 2> dem_origins;
    std::chrono::milliseconds dem_timeout{45000};
    // "https://host[:port]" of the update server; empty: none is set up.
    std::string update_base;
    std::chrono::milliseconds update_check_timeout{6000};
    std::chrono::milliseconds update_download_timeout{180000};
    std::chrono::milliseconds exit_delay_after_launch{350};
    std::shared_ptr<InstallerLauncher> installer_launcher;
};

// The build's settings (CMake cache variables SORVANE_DEM_TILE_SERVER,
// SORVANE_DEM_BUCKET and SORVANE_UPDATE_BASE_URL).
OnlineServices default_online_services();

// With --automation only: SORVANE_DEM_SOURCES ("first,second") and
// SORVANE_UPDATE_BASE_URL replace the build's addresses. A value that is not an
// HTTPS origin (plain http only for 127.0.0.1) is ignored and logged.
void apply_online_overrides(OnlineServices& services, const char* dem_sources, const char* update_base);

}  // namespace sorvane
