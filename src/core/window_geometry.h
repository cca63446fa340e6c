#pragma once
// The main window comes back where the user left it: position, size, maximized
// and full-screen are kept as `window_state` in config.json. The shell calls
// restore_main_window once when the window "main" exists, and hands every
// event of that window to on_main_window_event (program/main_window.h); everything here runs on the
// main thread except the debounced saver thread ("srvn-window-state").
//
// Positions are those of the outer frame, sizes those of the content area, in
// physical pixels. Where the window system cannot tell or set positions
// (WindowOps::position_known() false, as on Wayland) only the size and the two
// flags are restored; the stored position is then kept as it was.
#include "core/config.h"
#include "core/host.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sorvane {

class App;

enum class WindowEvent { Moved, Resized, CloseRequested, PageLoading, Destroyed };

// The geometry waiting to be saved and the thread that saves it once the
// window has stood still for the debounce time.
class WindowStateTracker {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    WindowStateTracker(std::optional<WindowState> current, std::chrono::milliseconds debounce);
    ~WindowStateTracker();  // stops and joins the saver thread
    WindowStateTracker(const WindowStateTracker&) = delete;
    WindowStateTracker& operator=(const WindowStateTracker&) = delete;

    // The last geometry captured (at first the saved one).
    std::optional<WindowState> current() const;
    // Records a captured geometry: a change becomes pending, due at now +
    // debounce; an unchanged one leaves the deadline where it was.
    void track(const WindowState& captured, TimePoint now);
    // Takes the pending geometry out when its deadline has passed.
    std::optional<WindowState> take_due(TimePoint now);
    // For a close request: clears the deadline and answers what to save now
    // (the fresh capture, which becomes current, else what was pending).
    std::optional<WindowState> take_for_close(const std::optional<WindowState>& captured);

    // Starts the saver thread; false when no thread could be started.
    bool start_saver(std::function<void(const WindowState&)> save);
    // Ends the saver thread (the window is gone); a pending geometry is dropped.
    void stop();

private:
    void saver_loop(const std::function<void(const WindowState&)>& save);

    const std::chrono::milliseconds debounce_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<TimePoint> deadline_;
    std::optional<WindowState> current_;
    std::optional<WindowState> pending_;
    bool stop_ = false;
    std::thread saver_;
};

inline constexpr std::chrono::milliseconds kWindowSaveDebounce{400};

// Applies the saved geometry, starts the saver thread, then shows, unminimizes
// and focuses the window. Keep the returned tracker while the window lives and
// no longer than `app`; pass it to on_main_window_event (program/main_window.h).
std::shared_ptr<WindowStateTracker> restore_main_window(App& app, WindowOps& window,
                                                        std::chrono::milliseconds debounce = kWindowSaveDebounce);

// The geometry's part of a main-window event (on_main_window_event in
// program/main_window.h adds the other subsystems' parts): moved and resized
// track the geometry, close requested saves it now, destroyed stops the saver.
void track_main_window_event(App& app, WindowOps& window, WindowStateTracker& tracker, WindowEvent event);

// The saved size when it is at least 400 x 300; the saved position when the
// saved rectangle overlaps a monitor by at least 100 x 60 (or no monitor is
// listed), else centred; then full screen or maximized.
void apply_saved_geometry(WindowOps& window, const WindowState& saved);

// True when the rectangle overlaps one of the monitors by at least 100 x 60.
bool overlaps_a_monitor(const WindowState& rect, const std::vector<MonitorInfo>& monitors);

// The window's geometry worth keeping: none while minimized or smaller than
// 400 x 300; while maximized or full screen the normal position and size of
// `fallback` with the current flags.
std::optional<WindowState> capture_window_geometry(const WindowOps& window, const std::optional<WindowState>& fallback);

// Stores a changed geometry in the configuration and writes config.json.
void save_window_state(App& app, const WindowState& geometry);

}  // namespace sorvane
