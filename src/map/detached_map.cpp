/*
 * Manages the separate map window under one fixed label, so there is at most one to find, retitle
 * or close. The commands look the window up afresh each time and touch it only on the main thread,
 * to which the asynchronous ones hand their work. When the window is gone, the main window is told
 * by an event.
 */
#include "map/detached_map.h"

#include "core/app.h"
#include "core/main_thread.h"
#include "core/user_error.h"

namespace sorvane {

namespace {

constexpr const char* kDefaultTitle = "Sorvane — Karte";

Json open_detached_map_window(CommandCall& c) {
    const std::optional<std::string> title = c.opt_str("title");
    Host& host = c.app.host();
    // The result is needed here, so the command waits for the main thread. An existing window is
    // reused and brought forward.
    const bool opened = on_main_thread(host, [&host, title]() {
        if (WindowOps* existing = host.window(kDetachedMapLabel)) {
            // Without a title from the caller an open window keeps its current one; the default
            // serves only a new window.
            if (title) existing->set_title(*title);
            existing->show();
            existing->unminimize();
            existing->focus();
            return true;
        }
        return host.open_window(kDetachedMapLabel, "index.html?detached=map", title.value_or(kDefaultTitle)) != nullptr;
    });
    if (!opened) throw UserError("Kartenfenster konnte nicht geöffnet werden: das Fenster wurde nicht erstellt");
    return nullptr;
}

}  // namespace

void close_detached_map_with_main(App& app) {
    // The closure holds a reference to the app, which must therefore still exist when the main
    // thread gets to it.
    app.host().run_on_main([&app] {
        if (WindowOps* map = app.host().window(kDetachedMapLabel)) map->close();
    });
}

void on_detached_map_destroyed(App& app) { app.host().emit_to("main", "detached-map-closed", nullptr); }

void add_map_commands(CommandTable& t) {
    t.add("open_detached_map_window", CommandKind::Async, {{"title", ArgType::OptString}}, open_detached_map_window);
    t.add("set_detached_map_title", CommandKind::Async, {{"title", ArgType::String}}, [](CommandCall& c) -> Json {
        Host& host = c.app.host();
        const std::string title = c.str("title");
        on_main_thread(host, [&host, title] {
            // The window may have been closed meanwhile; then there is nothing to title and the
            // command still succeeds.
            if (WindowOps* w = host.window(kDetachedMapLabel)) w->set_title(title);
        });
        return nullptr;
    });
    t.add("close_detached_map_window", CommandKind::Async, {}, [](CommandCall& c) -> Json {
        Host& host = c.app.host();
        on_main_thread(host, [&host] {
            if (WindowOps* w = host.window(kDetachedMapLabel)) w->close();
        });
        return nullptr;
    });
    // Runs inside the dispatch on the main thread.
    t.add("is_detached_map_open", CommandKind::Sync, {}, [](CommandCall& c) -> Json {
        return c.app.host().window(kDetachedMapLabel) != nullptr;
    });
}

}  // namespace sorvane
