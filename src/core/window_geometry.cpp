/*
 * Brings a window back to its saved geometry and keeps the stored geometry current afterwards.
 * Move and resize events pass through capture_window_geometry into the tracker, and its saver
 * thread hands the last change to save_window_state once the debounce time has passed. A close
 * request skips the wait and saves on the calling thread. The tracker's mutex guards the deadline,
 * the current and pending geometry and the stop flag, which the event side and the saver thread
 * share.
 */
#include "core/window_geometry.h"

#include "core/app.h"
#include "core/core_commands.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <pthread.h>

namespace sorvane {

namespace {

constexpr uint32_t kMinWidth = 400;
constexpr uint32_t kMinHeight = 300;
constexpr int64_t kMinOverlapX = 100;
constexpr int64_t kMinOverlapY = 60;

// The sum is formed in 64 bits and then clamped, so a rectangle near the edge of the 32-bit range
// cannot wrap around: 2147483600 + 400 gives 2147483647.
int64_t saturated_end(int32_t start, int64_t length) {
    const int64_t end = static_cast<int64_t>(start) + length;
    return std::clamp<int64_t>(end, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// Length of the common stretch on one axis, negative when there is a gap. A window at x 1850, 1100
// wide, on a monitor from 0 to 1920 gives min(2950, 1920) - max(1850, 0) = 70.
int64_t overlap(int32_t a_start, int64_t a_length, int32_t b_start, int64_t b_length) {
    return std::min(saturated_end(a_start, a_length), saturated_end(b_start, b_length)) -
           std::max<int64_t>(a_start, b_start);
}

bool large_enough(int64_t width, int64_t height) { return width >= kMinWidth && height >= kMinHeight; }

// take_for_close also empties the pending slot, so the saver thread does not write an older
// geometry after this one. When nothing could be captured, for example while minimized, a change
// still waiting for its deadline is saved instead.
void save_now(App& app, WindowOps& window, WindowStateTracker& tracker) {
    const auto captured = capture_window_geometry(window, tracker.current());
    if (const auto chosen = tracker.take_for_close(captured)) save_window_state(app, *chosen);
}

// Focus comes last, because a hidden or minimized window cannot take it.
void bring_to_front(WindowOps& window) {
    window.show();
    window.unminimize();
    window.focus();
}

}  // namespace

WindowStateTracker::WindowStateTracker(std::optional<WindowState> current, std::chrono::milliseconds debounce)
    : debounce_(debounce), current_(current) {}

WindowStateTracker::~WindowStateTracker() {
    stop();
    // A std::thread that is still joinable when destroyed terminates the program, and a thread
    // cannot join itself, hence the two branches.
    if (saver_.joinable() && saver_.get_id() != std::this_thread::get_id()) saver_.join();
    else if (saver_.joinable()) saver_.detach();
}

std::optional<WindowState> WindowStateTracker::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void WindowStateTracker::track(const WindowState& captured, TimePoint now) {
    {
        std::lock_guard lock(mutex_);
        // The comparison is with the last capture, not with the configuration. Moving from A to B
        // and back within the debounce time leaves A pending, and save_window_state then finds it
        // equal to the stored one and writes nothing.
        if (current_ == captured) return;
        current_ = captured;
        pending_ = captured;
        // Each change pushes the deadline back: with 400 ms, changes at 0 and 300 ms lead to one
        // save at 700 ms.
        deadline_ = now + debounce_;
    }
    // With no deadline set the saver waits without a time limit, so it learns of a new one only
    // through this call.
    wake_.notify_all();
}

// Works with the caller's time instead of reading the clock. A time equal to the deadline already
// counts as due.
std::optional<WindowState> WindowStateTracker::take_due(TimePoint now) {
    std::lock_guard lock(mutex_);
    if (!deadline_ || now < *deadline_) return std::nullopt;
    deadline_.reset();
    return std::exchange(pending_, std::nullopt);
}

std::optional<WindowState> WindowStateTracker::take_for_close(const std::optional<WindowState>& captured) {
    std::lock_guard lock(mutex_);
    deadline_.reset();
    std::optional<WindowState> pending = std::exchange(pending_, std::nullopt);
    if (!captured) return pending;
    // A later move event that reports this same geometry is then no change and does not become
    // pending again.
    current_ = captured;
    return captured;
}

// Call this at most once per tracker: assigning to a std::thread that is still joinable terminates
// the program. The thread uses this tracker's members, which is why the destructor waits for it.
bool WindowStateTracker::start_saver(std::function<void(const WindowState&)> save) {
    try {
        saver_ = std::thread([this, save = std::move(save)] {
            // Thread names are limited to 15 characters.
            pthread_setname_np(pthread_self(), std::string("srvn-window-state").substr(0, 15).c_str());
            saver_loop(save);
        });
        return true;
    } catch (const std::system_error&) {
        return false;  // moves and resizes are then saved only on a close request
    }
}

void WindowStateTracker::stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the change cannot fall between the saver's check of the flag and
        // its wait, where the notification would be lost.
        stop_ = true;
    }
    wake_.notify_all();
}

// Holds the lock except while waiting or saving. Every wake-up, even a spurious one, leads back to
// the top, where the stop flag and the deadline are read afresh.
void WindowStateTracker::saver_loop(const std::function<void(const WindowState&)>& save) {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (!deadline_) {
            wake_.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now < *deadline_) {
            wake_.wait_until(lock, *deadline_);
            continue;
        }
        // Both are emptied before the lock is released. A change tracked during the save therefore
        // sets a new deadline that survives, and the loop finds it after locking again.
        deadline_.reset();
        std::optional<WindowState> due = std::exchange(pending_, std::nullopt);
        // Never hold this lock while the save takes the AppState lock.
        lock.unlock();
        if (due) save(*due);
        lock.lock();
    }
}

bool overlaps_a_monitor(const WindowState& rect, const std::vector<MonitorInfo>& monitors) {
    // The size is taken as a signed 32-bit number, as the window system does.
    const int64_t width = static_cast<int32_t>(rect.width);
    const int64_t height = static_cast<int32_t>(rect.height);
    // Both axes must reach their minimum on the same monitor; shares on two monitors are not added
    // up.
    return std::any_of(monitors.begin(), monitors.end(), [&](const MonitorInfo& m) {
        return overlap(rect.x, width, m.x, m.width) >= kMinOverlapX &&
               overlap(rect.y, height, m.y, m.height) >= kMinOverlapY;
    });
}

void apply_saved_geometry(WindowOps& window, const WindowState& saved) {
    // A smaller stored size is skipped and the window keeps the size it has; position and flags
    // are still applied.
    if (large_enough(saved.width, saved.height)) {
        window.set_size(static_cast<int>(saved.width), static_cast<int>(saved.height));
    }
    if (window.position_known()) {
        const std::vector<MonitorInfo> monitors = window.monitors();
        // With no monitor listed there is nothing to check against, so the stored position is used
        // unchanged.
        if (monitors.empty() || overlaps_a_monitor(saved, monitors)) window.set_position(saved.x, saved.y);
        else window.center();  // its monitor is gone: never place the window off screen
    }
    // Full screen wins when both flags are stored.
    if (saved.fullscreen) window.set_fullscreen(true);
    else if (saved.maximized) window.maximize();
}

std::optional<WindowState> capture_window_geometry(const WindowOps& window, const std::optional<WindowState>& fallback) {
    const WindowGeometry g = window.geometry();
    if (g.minimized) return std::nullopt;
    const bool known = window.position_known();
    WindowState out;
    if (g.maximized || g.fullscreen) {
        // The window now reports its enlarged rectangle. Keeping the fallback's preserves the
        // normal one: 1000 x 700 at 50, 50, then maximized, stays 1000 x 700 at 50, 50 with the
        // flag set.
        if (fallback) {
            out = *fallback;
        } else {
            out.x = known ? g.x : 100;
            out.y = known ? g.y : 100;
            const bool sized = g.width > 0 && g.height > 0;
            // Reported sizes are raised to the minimum, so 350 x 900 becomes 400 x 900. If either
            // side is zero or negative, both defaults apply.
            out.width = sized ? std::max<uint32_t>(static_cast<uint32_t>(g.width), kMinWidth) : 1100;
            out.height = sized ? std::max<uint32_t>(static_cast<uint32_t>(g.height), kMinHeight) : 750;
        }
        out.maximized = g.maximized;
        out.fullscreen = g.fullscreen;
        return out;
    }
    // This also keeps negative sizes away from the unsigned casts below.
    if (!large_enough(g.width, g.height)) return std::nullopt;
    // Without a readable position the stored one is kept.
    const WindowState keep = fallback.value_or(WindowState{100, 100});
    out.x = known ? g.x : keep.x;
    out.y = known ? g.y : keep.y;
    out.width = static_cast<uint32_t>(g.width);
    out.height = static_cast<uint32_t>(g.height);
    return out;
}

void save_window_state(App& app, const WindowState& geometry) {
    // The lock spans comparison and write, so the saver thread and a close request cannot
    // interleave here.
    auto g = app.state().lock();
    if (g->config.window_state == geometry) return;
    g->config.window_state = geometry;
    g->write_config();
}

std::shared_ptr<WindowStateTracker> restore_main_window(App& app, WindowOps& window,
                                                        std::chrono::milliseconds debounce) {
    std::optional<WindowState> saved;
    {
        auto g = app.state().lock();
        saved = g->config.window_state;
    }
    // Starting from the saved geometry means that an event reporting exactly that geometry causes
    // no save.
    auto tracker = std::make_shared<WindowStateTracker>(saved, debounce);
    // The result is not needed: without the thread, a close request still saves.
    tracker->start_saver([&app](const WindowState& geometry) { save_window_state(app, geometry); });
    if (saved) apply_saved_geometry(window, *saved);
    bring_to_front(window);
    return tracker;
}

void track_main_window_event(App& app, WindowOps& window, WindowStateTracker& tracker, WindowEvent event) {
    switch (event) {
        case WindowEvent::Moved:
        case WindowEvent::Resized:
            if (const auto captured = capture_window_geometry(window, tracker.current())) {
                tracker.track(*captured, std::chrono::steady_clock::now());
            }
            break;
        case WindowEvent::CloseRequested:
            save_now(app, window, tracker);
            break;
        case WindowEvent::PageLoading:
            break;
        case WindowEvent::Destroyed:
            tracker.stop();
            break;
    }
}

void add_window_commands(CommandTable& t) {
    t.add("focus_main_window", CommandKind::Async, {}, [](CommandCall& c) -> Json {
        App& app = c.app;
        app.host().run_on_main([&app] {
            // Looked up inside the posted function, so a window that does not exist at that moment
            // is simply skipped.
            if (WindowOps* main = app.host().window("main")) bring_to_front(*main);
        });
        return nullptr;
    });
}

}  // namespace sorvane
