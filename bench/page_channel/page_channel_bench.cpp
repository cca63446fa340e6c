// The tabs' script channel in a real WebKit view: a burst of messages from the
// program's script world (all delivered, in order?), and the round trip of a
// script's answer through the web view's own function call, small and 1 MB.
// Run: xvfb-run -a build/bench/page_channel/page_channel_bench
#include "browser/page_scripts.h"
#include "browser/script_eval.h"
#include "shell/gtk_tab_views.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace sorvane;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs the main loop until `done` holds.
void run_until(const std::function<bool()>& done) {
    while (!done()) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    gchar* dir = g_dir_make_tmp("page-channel-bench-XXXXXX", nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* overlay = gtk_overlay_new();
    GtkWidget* main_view = webkit_web_view_new();
    // As in the program: an empty base, the interface's view a layer above it.
    gtk_container_add(GTK_CONTAINER(overlay), gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), main_view);
    gtk_container_add(GTK_CONTAINER(window), overlay);
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 700);
    gtk_widget_show_all(window);
    shell::GtkAppWindow main_window("main", window, overlay, WEBKIT_WEB_VIEW(main_view));
    shell::GtkTabViews views(shell::TabContextOptions{dir, std::nullopt, false});
    views.attach(&main_window);

    std::vector<std::string> messages;
    bool loaded = false;
    browser::TabViewHandlers handlers;
    handlers.page_message = [&](const std::string&, const std::string& m) { messages.push_back(m); };
    handlers.page_load = [&](const std::string&, browser::PageLoadEvent e) {
        if (e == browser::PageLoadEvent::Finished) loaded = true;
    };
    views.add_view("tab", "data:text/html,<title>bench</title><p>page</p>", "", {0, 100, 1000, 600}, handlers);
    run_until([&] { return loaded; });

    // A burst of 10,000 messages posted in one task of the program's world.
    const int burst = 10000;
    const auto burst_start = Clock::now();
    views.call_script("tab",
                      "for (let i = 0; i < " + std::to_string(burst) +
                          "; i++) window.webkit.messageHandlers.srvnPage.postMessage('m' + i); return 0;",
                      browser::ScriptWorld::Isolated, nullptr);
    run_until([&] { return messages.size() >= static_cast<std::size_t>(burst) || ms_since(burst_start) > 30000; });
    const double burst_ms = ms_since(burst_start);
    bool in_order = messages.size() == static_cast<std::size_t>(burst);
    for (int i = 0; in_order && i < burst; ++i) in_order = messages[i] == "m" + std::to_string(i);
    std::printf("burst: %zu of %d messages, in order: %s, %.1f ms\n", messages.size(), burst, in_order ? "yes" : "no",
                burst_ms);

    // Round trips of the answer: the wrapper as eval_in_tab sends it, the answer read as it reads it.
    const auto round_trip = [&](const std::string& script, std::size_t* length) {
        bool done = false;
        std::string text;
        const auto start = Clock::now();
        views.call_script("tab", browser::eval_wrapper_body(script), browser::ScriptWorld::Isolated,
                          [&](browser::ScriptAnswer a) {
                              text = std::move(a.text);
                              done = true;
                          });
        run_until([&] { return done; });
        const Json value = browser::read_script_result(text);
        if (length) *length = value.is_string() ? value.get<std::string>().size() : 0;
        return ms_since(start);
    };
    std::vector<double> small;
    for (int i = 0; i < 100; ++i) small.push_back(round_trip("return { n: 1, s: 'klein' };", nullptr));
    std::sort(small.begin(), small.end());
    std::printf("small answer: median %.2f ms, worst %.2f ms (100 calls)\n", small[50], small.back());
    std::vector<double> large;
    std::size_t length = 0;
    for (int i = 0; i < 5; ++i) large.push_back(round_trip("return 'x'.repeat(1000000);", &length));
    std::sort(large.begin(), large.end());
    std::printf("1 MB answer: %zu characters, median %.1f ms, worst %.1f ms (5 calls)\n", length, large[2], large.back());

    views.attach(nullptr);
    gtk_widget_destroy(window);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    g_free(dir);
    return in_order && length == 1000000 ? 0 : 1;
}
