#include "shell/run.h"

#include "core/dispatch.h"
#include "core/error_log.h"
#include "program/setup.h"
#include "core/window_geometry.h"
#include "program/main_window.h"
#include "browser/pq/pq_worker.h"
#include "browser/site_origins.h"
#include "browser/tabs.h"
#include "map/detached_map.h"
#include "util/z85.h"
#include "shell/assets.h"
#include "shell/gtk_host.h"
#include "shell/gtk_tab_views.h"

#include <gtk/gtk.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstdio>
#include <cstdlib>

#include <cstring>
#include <stdexcept>

namespace fs = std::filesystem;

namespace sorvane::shell {

namespace {

// What the shell needs before it can open a window; fixed at build time.
struct ApplicationContext {
    const std::vector<Asset>* assets = nullptr;
    bool has_index = false;
};

ApplicationContext build_application_context() {
    ApplicationContext ctx;
    ctx.assets = &embedded_assets();
    ctx.has_index = find_asset("/index.html") != nullptr;
    return ctx;
}

// Built on a thread of its own with an 8 MiB stack and joined at once.
ApplicationContext build_context_on_big_stack() {
    struct Job {
        ApplicationContext ctx;
        bool failed = false;
    } job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 0x800000);
    pthread_t thread;
    int rc = pthread_create(
        &thread, &attr,
        +[](void* data) -> void* {
            auto* j = static_cast<Job*>(data);
            pthread_setname_np(pthread_self(), "srvn-context");
            try {
                j->ctx = build_application_context();
            } catch (...) {
                j->failed = true;
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) throw std::runtime_error(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
    pthread_join(thread, nullptr);
    if (job.failed) {
        std::fputs("the generated application context panicked during its creation\n", stderr);
        std::exit(101);
    }
    return job.ctx;
}

// "http://127.0.0.1:PORT" and nothing else: the one origin a test tile server may have.
bool is_loopback_origin(const std::string& text) {
    const std::string prefix = "http://127.0.0.1:";
    if (text.rfind(prefix, 0) != 0 || text.size() == prefix.size() || text.size() > prefix.size() + 5) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(prefix.size()), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool has_flag(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0) return true;
    return false;
}

}  // namespace

int run(int argc, char** argv) {
    const bool automation = has_flag(argc, argv, "--automation");
    ShellOptions options;
    options.invoke_key = make_invoke_key();
    options.automation = automation;
    ApplicationContext context = build_context_on_big_stack();
    if (!context.has_index) {
        write_error_log("app.run", "error while running application: the interface is missing from the build");
        std::fputs("error while running application: the interface is missing from the build\n", stderr);
        return 1;
    }

    // X11 first: only there can a window's position be read and restored.
    gdk_set_allowed_backends("x11,*");
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("error while running application: no display\n", stderr);
        return 1;
    }

    const fs::path data_dir = resolve_data_dir();
    options.web_data_dir = data_dir / "webview";
    if (const char* queue = std::getenv("SORVANE_DIALOG_QUEUE"); automation && queue && *queue) options.dialog_queue = queue;
    if (const char* tiles = std::getenv("SORVANE_TILE_SERVER"); automation && tiles && is_loopback_origin(tiles))
        options.tile_server = tiles;

    // The websites' tabs keep their sign-ins and data apart from the interface's.
    TabContextOptions tab_options;
    tab_options.profile_dir = data_dir / "browser_profile";
    tab_options.scripts_open_windows = automation;
    // Flows shorten the downloads' time limit to see its end.
    if (const char* limit = std::getenv("SORVANE_DOWNLOAD_TIME_LIMIT_MS"); automation && limit && std::atoi(limit) > 0)
        tab_options.download_time_limit = std::chrono::milliseconds(std::atoi(limit));
    if (const char* proxy = std::getenv("SORVANE_BROWSER_PROXY"); automation && proxy) {
        if (browser::is_loopback_http_origin(proxy)) tab_options.proxy = proxy;
        else write_error_log("app.config", "SORVANE_BROWSER_PROXY ignoriert: keine Adresse auf 127.0.0.1", proxy);
    }

    GtkHost host(options);
    GtkAppWindow& main_window = host.create_main_window();
    GtkTabViews tab_views(tab_options);
    tab_views.attach(&main_window);
    std::unique_ptr<App> app = setup_app(host, data_dir);
    // Flows under automation aim the on-line services at their own fakes.
    if (automation) {
        apply_online_overrides(app->online(), std::getenv("SORVANE_DEM_SOURCES"), std::getenv("SORVANE_UPDATE_BASE_URL"));
        browser::apply_site_origin_override(app->online().sites, std::getenv("SORVANE_SITE_ORIGINS"));
        browser::pq::apply_pq_pacing_override(browser::pq::pq_pacing(), std::getenv("SORVANE_PQ_PACING"));
    }
    app->subsystem<BrowserState>().attach_views(&tab_views);
    const MainWindowHooks main_hooks{[](App& a, double) { browser::relayout_after_resize(a); }};
    Dispatcher dispatcher(*app, build_command_table());
    host.attach(*app, dispatcher);

    // The main window comes back where the user left it and follows every move,
    // resize and close through the core's geometry rules.
    std::shared_ptr<WindowStateTracker> tracker = restore_main_window(*app, main_window);
    WindowGeometry last_seen = main_window.geometry();
    host.on_configure = [&](GtkAppWindow& w) {
        if (w.label() != "main" || !tracker) return;
        const WindowGeometry now = w.geometry();
        const bool resized = now.width != last_seen.width || now.height != last_seen.height ||
                             now.maximized != last_seen.maximized || now.fullscreen != last_seen.fullscreen;
        last_seen = now;
        on_main_window_event(*app, w, *tracker, resized ? WindowEvent::Resized : WindowEvent::Moved, main_hooks);
    };
    host.on_close_requested = [&](GtkAppWindow& w) {
        if (w.label() == "main" && tracker) on_main_window_event(*app, w, *tracker, WindowEvent::CloseRequested);
        return false;  // the window closes
    };
    host.on_page_load = [&](GtkAppWindow& w) {
        if (w.label() == "main" && tracker) on_main_window_event(*app, w, *tracker, WindowEvent::PageLoading);
    };
    host.on_destroyed = [&](GtkAppWindow& w) {
        if (w.label() == kDetachedMapLabel) on_detached_map_destroyed(*app);
        if (w.label() == "main") tab_views.attach(nullptr);
        if (w.label() == "main" && tracker) {
            on_main_window_event(*app, w, *tracker, WindowEvent::Destroyed);
            tracker.reset();
        }
    };
    gtk_main();
    host.on_configure = nullptr;
    host.on_close_requested = nullptr;
    host.on_destroyed = nullptr;
    host.on_page_load = nullptr;
    tracker.reset();
    app->subsystem<BrowserState>().attach_views(nullptr);
    // A task may still wait for the main thread (a tab operation in flight when the window closed):
    // the main context keeps serving it while the application and its pools shut down.
    std::atomic<bool> shut_down{false};
    std::thread closer([&] {
        app.reset();
        shut_down = true;
        g_main_context_wakeup(nullptr);
    });
    while (!shut_down) g_main_context_iteration(nullptr, TRUE);
    closer.join();
    return host.exit_code();
}

}  // namespace sorvane::shell
