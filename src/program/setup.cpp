#include "program/setup.h"
#include "util/http_client.h"

#include "browser/browser_settings.h"
#include "browser/browser_state.h"
#include "browser/macro_bridge.h"
#include "browser/pgc/pgc_import.h"
#include "db/collection_files.h"
#include "db/collection_paths.h"
#include "db/fts/description_drainer.h"
#include "core/error_log.h"
#include "elevation/elevation_state.h"
#include "macros/macro_ui_state.h"

#include <cstdlib>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sorvane {

namespace {

constexpr const char* kAppId = "com.sorvane.app";

std::optional<fs::path> home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return fs::path(home);
    return std::nullopt;
}

// Without a home: a private folder in the temporary directory, never a shared one.
fs::path private_temp_dir() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    fs::path dir = base / ("sorvane-" + std::to_string(::getuid()));
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0077) == 0) return dir;
        // Someone else's folder or a link: make a fresh one of our own.
        std::string tmpl = (base / "sorvane-XXXXXX").string();
        if (char* made = ::mkdtemp(tmpl.data())) return fs::path(made);
        return dir;
    }
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

}  // namespace

fs::path resolve_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / kAppId;
    if (auto home = home_dir()) return *home / ".local" / "share" / kAppId;
    return private_temp_dir();
}

void empty_folder(const fs::path& dir) {
    std::error_code ec;
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return;  // nothing there: not created
    fs::directory_iterator it(dir, ec);
    if (ec) return;
    for (const auto& entry : it) {
        std::error_code entry_ec;
        // symlink_status: a link is an entry of its own, removed without following it.
        auto status = entry.symlink_status(entry_ec);
        if (!entry_ec && fs::is_directory(status)) {
            fs::remove_all(entry.path(), entry_ec);  // remove_all does not follow links inside
        } else {
            fs::remove(entry.path(), entry_ec);
        }
    }
}

std::unique_ptr<App> setup_app(Host& host, const fs::path& data_dir) {
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    init_error_log(data_dir);
    install_panic_hook();

    const fs::path downloads = data_dir / "browser_downloads";
    empty_folder(downloads);
    auto browser = std::make_unique<BrowserState>(downloads, data_dir / "browser_debug.log");
    browser::install_pgc_hooks(*browser);

    AppStateInner inner;
    inner.databases_dir = data_dir / "databases";
    fs::create_directories(inner.databases_dir, ec);
    inner.config_path = data_dir / "config.json";
    bool invalid = false;
    inner.config = read_config(inner.config_path, &invalid);
    if (invalid) {
        // Keep the refused file for the user before the next write replaces it.
        fs::copy_file(inner.config_path, data_dir / "config.json.bad", fs::copy_options::overwrite_existing, ec);
    }
    // The collection counts as active only once it has been opened again.
    const std::optional<fs::path> last_active = std::exchange(inner.config.active_db, std::nullopt);
    if (last_active && db::path_exists(*last_active)) {
        try {
            db::open_database_at(inner, *last_active);
        } catch (const std::exception&) {
            // Start without an active collection; the user picks one.
        }
    }

    refresh_browser_settings(*browser, inner.config);
    auto state = std::make_unique<AppState>(data_dir, std::move(inner));
    http::global_init();  // before any worker thread may make a client
    auto app = std::make_unique<App>(host, std::move(state));
    BrowserState& browser_state = app->add_subsystem(std::move(browser));
    app->add_settings_listener(
        [&browser_state](const PersistedConfig& config) { refresh_browser_settings(browser_state, config); });
    app->add_subsystem(std::make_unique<MacroUiState>()).set_browser_bridge_factory(
        [](App& run_app, const std::string& list_name, const std::shared_ptr<RunCancel>& cancel) {
            return browser::make_macro_browser_bridge(run_app, list_name, cancel,
                                                     browser::start_pgc_virtual_gps_import);
        });
    app->add_subsystem(std::make_unique<ElevationFetchState>());
    auto& drainer = app->add_subsystem(std::make_unique<fts::DescriptionDrainer>(
        app->state(), [&host](bool building) { host.emit("search-index-state", Json{{"building", building}}); }));
    {
        // Descriptions still queued from the last run (or a kill during its drain).
        auto guard = app->state().lock();
        drainer.start_if_pending(*guard);
    }
    return app;
}

}  // namespace sorvane
