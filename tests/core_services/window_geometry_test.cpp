// Restoring, tracking and saving the main window's geometry with a fake window.
#include "core/dispatch.h"
#include "browser/browser_state.h"
#include "macros/macro_ui_state.h"
#include "recording_responder.h"
#include "program/setup.h"
#include "core/window_geometry.h"
#include "program/main_window.h"
#include "testkit/testkit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>
#include <thread>

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace sorvane::testing {
namespace {

// The main window: records each call with its arguments and can play a
// window system that knows no positions.
class ScriptedWindow : public WindowOps {
public:
    explicit ScriptedWindow(std::string label = "main") : label_(std::move(label)) {}
    std::string label() const override { return label_; }
    WindowGeometry geometry() const override { return geometry_; }
    bool position_known() const override { return position_known_; }
    std::vector<MonitorInfo> monitors() const override { return monitors_; }
    // The setters record text and leave geometry_ alone. A geometry captured after a restore is
    // therefore what the test put there, not what the restore asked for.
    void set_position(int x, int y) override { ops.push_back(fmt::format("position {},{}", x, y)); }
    void set_size(int w, int h) override { ops.push_back(fmt::format("size {}x{}", w, h)); }
    void center() override { ops.push_back("center"); }
    void maximize() override { ops.push_back("maximize"); }
    void set_fullscreen(bool on) override { ops.push_back(on ? "fullscreen" : "windowed"); }
    void show() override { ops.push_back("show"); }
    void unminimize() override { ops.push_back("unminimize"); }
    void focus() override { ops.push_back("focus"); }
    void set_title(const std::string& title) override { ops.push_back("title " + title); }
    void close() override { ops.push_back("close"); }

    // A normal window on the single monitor below. Tests change one or two members, and the rest
    // of their expected states, such as {333, 100, 1200, 800}, comes from here.
    WindowGeometry geometry_{100, 100, 1200, 800};
    bool position_known_ = true;
    std::vector<MonitorInfo> monitors_{{0, 0, 1920, 1080}};
    std::vector<std::string> ops;

private:
    std::string label_;
};

// Answers "main" with the scripted window and leaves other labels, such as the detached map, to
// FakeHost. The pointer is not owned, and null stands for a main window that does not exist.
class WindowHost : public FakeHost {
public:
    WindowOps* window(std::string_view label) override {
        return label == "main" ? main : FakeHost::window(label);
    }
    WindowOps* main = nullptr;
};

const std::vector<std::string> kShown = {"show", "unminimize", "focus"};

// A restore ends with these three calls in this order, so the cases list just the calls that come
// before them.
std::vector<std::string> then_shown(std::vector<std::string> ops) {
    ops.insert(ops.end(), kShown.begin(), kShown.end());
    return ops;
}

class WindowGeometryTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the folder and the host are ready when setup_app
    // uses them. The window is attached after that, which means the host has no main window during
    // setup.
    WindowGeometryTest() : app_(setup_app(host_, dir_.path())) { host_.main = &window_; }

    // Changes the state in memory and writes no file, so a config.json found later must come from
    // the code under test.
    void set_saved(std::optional<WindowState> saved) {
        auto g = app_->state().lock();
        g->config.window_state = saved;
    }
    // Takes the lock because the debounced saver can change the same member from its own thread.
    std::optional<WindowState> stored() {
        auto g = app_->state().lock();
        return g->config.window_state;
    }
    // The default debounce of an hour keeps the timed save out of a test unless it asks for a
    // short one. The calls made by the restore are cleared, so ops holds what later events cause.
    std::shared_ptr<WindowStateTracker> restore(std::chrono::milliseconds debounce = 1h) {
        auto tracker = restore_main_window(*app_, window_, debounce);
        window_.ops.clear();
        return tracker;
    }
    void event(WindowStateTracker& tracker, WindowEvent e, const MainWindowHooks& hooks = {}) {
        on_main_window_event(*app_, window_, tracker, e, hooks);
    }

    TempDir dir_;
    WindowHost host_;
    std::unique_ptr<App> app_;
    ScriptedWindow window_;
};

struct RestoreCase {
    const char* name;
    std::optional<WindowState> saved;
    std::vector<MonitorInfo> monitors;
    bool position_known;
    std::vector<std::string> ops;
};

TEST_F(WindowGeometryTest, RestoreRules) {
    const std::vector<MonitorInfo> one = {{0, 0, 1920, 1080}};
    const std::vector<MonitorInfo> two = {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};
    // The right edge, kMax - 10 plus 4000000000, does not fit into 32 bits. The sum stops at the
    // maximum instead of wrapping, the window counts as off the monitor and is centred. The width
    // passed on as an int becomes 4000000000 - 4294967296 = -294967296.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // A position is kept when at least 100 x 60 pixels of the window lie on a listed monitor. At
    // 1820,1020 on 1920 x 1080 exactly 100 x 60 remain; at x 1821 only 99 are left, at y 1021 only
    // 59, and the window is centred. With no monitors listed the position is taken as it is. A
    // width under 400 or a height under 300 drops the size but not the position or the maximized
    // flag.
    const RestoreCase cases[] = {
        {"nothing saved", std::nullopt, one, true, {}},
        {"on the monitor", WindowState{50, 60, 1000, 700}, one, true, {"size 1000x700", "position 50,60"}},
        {"on the second monitor", WindowState{2000, 100, 1000, 700}, two, true, {"size 1000x700", "position 2000,100"}},
        {"monitor gone", WindowState{3000, 100, 1000, 700}, one, true, {"size 1000x700", "center"}},
        {"overlap exactly 100 x 60", WindowState{1820, 1020, 800, 600}, one, true, {"size 800x600", "position 1820,1020"}},
        {"overlap 99 wide", WindowState{1821, 100, 800, 600}, one, true, {"size 800x600", "center"}},
        {"overlap 59 high", WindowState{100, 1021, 800, 600}, one, true, {"size 800x600", "center"}},
        {"no monitors listed", WindowState{5000, 5000, 800, 600}, {}, true, {"size 800x600", "position 5000,5000"}},
        {"width 399", WindowState{10, 10, 399, 600, true}, one, true, {"position 10,10", "maximize"}},
        {"height 299", WindowState{10, 10, 800, 299}, one, true, {"position 10,10"}},
        {"maximized", WindowState{10, 20, 900, 600, true}, one, true, {"size 900x600", "position 10,20", "maximize"}},
        {"full screen wins", WindowState{10, 20, 900, 600, true, true}, one, true,
         {"size 900x600", "position 10,20", "fullscreen"}},
        {"sums saturate", WindowState{kMax - 10, 0, 4000000000u, 600}, one, true, {"size -294967296x600", "center"}},
        {"no positions (Wayland)", WindowState{3000, 100, 1000, 700, true}, one, false, {"size 1000x700", "maximize"}},
    };
    // The cases share one application and one window, so saved state, monitors, position flag and
    // recorded calls are all set anew before each restore.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_saved(c.saved);
        window_.monitors_ = c.monitors;
        window_.position_known_ = c.position_known;
        window_.ops.clear();
        // Called directly, because the restore() helper would clear the very calls that are
        // checked here.
        auto tracker = restore_main_window(*app_, window_, 1h);
        EXPECT_THAT(window_.ops, ElementsAreArray(then_shown(c.ops)));
        // The tracker starts from the saved state even where the restore ignored its size or
        // centred the window, so later changes are compared with what is stored.
        EXPECT_EQ(tracker->current(), c.saved);
    }
}

// The fallback is the last known state, which supplies the normal geometry when the window cannot.
// An empty captured value means there is nothing to store.
struct CaptureCase {
    const char* name;
    WindowGeometry window;
    bool position_known;
    std::optional<WindowState> fallback;
    std::optional<WindowState> captured;
};

TEST(CaptureWindowGeometry, Rules) {
    const WindowState normal{10, 20, 900, 600};
    // A maximized or full-screen window takes its flags from the window and its position and size
    // from the fallback. Without a fallback its own values are used: 350 x 250 is raised to 400 x
    // 300, a size of 0 x 0 becomes 1100 x 750, and an unknown position becomes 100,100. A normal
    // window below 400 x 300 is not raised but yields nothing.
    const CaptureCase cases[] = {
        {"normal", {5, 6, 800, 500}, true, normal, WindowState{5, 6, 800, 500}},
        {"minimized", {5, 6, 800, 500, false, false, true}, true, normal, std::nullopt},
        {"smaller than 400 x 300", {5, 6, 399, 500}, true, normal, std::nullopt},
        {"maximized keeps the normal geometry", {0, 0, 1920, 1050, true}, true, normal,
         WindowState{10, 20, 900, 600, true, false}},
        {"full screen keeps the normal geometry", {0, 0, 1920, 1080, false, true}, true, normal,
         WindowState{10, 20, 900, 600, false, true}},
        {"maximized without fallback", {3, 4, 350, 250, true}, true, std::nullopt, WindowState{3, 4, 400, 300, true}},
        {"maximized, no size known", {3, 4, 0, 0, true}, true, std::nullopt, WindowState{3, 4, 1100, 750, true}},
        {"maximized, no position known", {3, 4, 800, 600, true}, false, std::nullopt,
         WindowState{100, 100, 800, 600, true}},
        {"no position known keeps the stored one", {0, 0, 800, 500}, false, normal, WindowState{10, 20, 800, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedWindow w;
        w.geometry_ = c.window;
        w.position_known_ = c.position_known;
        EXPECT_EQ(capture_window_geometry(w, c.fallback), c.captured);
    }
}

TEST(WindowStateTracker, ChangesAreDueAfterTheDebounce) {
    // The state passed in counts as already stored. Times are arguments of the calls, so the test
    // needs no real waiting.
    WindowStateTracker tracker(WindowState{1, 1, 800, 600}, 400ms);
    const auto t0 = std::chrono::steady_clock::time_point(1h);
    const WindowState moved{2, 2, 800, 600};
    tracker.track(WindowState{1, 1, 800, 600}, t0);  // unchanged: nothing pending
    EXPECT_EQ(tracker.take_due(t0 + 1h), std::nullopt);
    tracker.track(moved, t0);
    tracker.track(moved, t0 + 300ms);  // unchanged again: the deadline stays
    EXPECT_EQ(tracker.take_due(t0 + 399ms), std::nullopt);
    // Due at exactly 400 ms after the first report; counting from the repeat would make it 700 ms.
    // Taking the state also clears it, so the next call gives nothing, while current() still
    // returns it.
    EXPECT_EQ(tracker.take_due(t0 + 400ms), moved);
    EXPECT_EQ(tracker.take_due(t0 + 1h), std::nullopt);
    EXPECT_EQ(tracker.current(), moved);
}

TEST_F(WindowGeometryTest, DebouncedSaverWritesTheLastGeometryOfABurst) {
    // This debounce runs in real time on the saver's thread, so it is kept short.
    auto tracker = restore(30ms);
    for (int i = 1; i <= 10; ++i) {
        window_.geometry_.x = 100 + i;
        event(*tracker, WindowEvent::Moved);
    }
    const WindowState last{110, 100, 1200, 800};
    // Waits up to 300 times 10 ms, about 3 s, and stops as soon as the last position is stored. An
    // earlier position may be seen on the way if the burst takes longer than the debounce.
    for (int i = 0; i < 300 && stored() != last; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(stored(), last);
    EXPECT_EQ(read_config(dir_ / "config.json").window_state, last);
}

TEST_F(WindowGeometryTest, CloseRequestSavesAtOnceAndClosesItsCompanions) {
    FakeWindow& map = host_.add_window("detached-map");
    MacroUiResponse answered;
    // The callback writes into a local of this test, so it has to be answered before the test
    // returns.
    app_->subsystem<MacroUiState>().add("popup-1", [&](MacroUiResponse r) { answered = std::move(r); });
    auto tracker = restore();
    window_.geometry_.x = 333;
    event(*tracker, WindowEvent::Moved);
    EXPECT_EQ(stored(), std::nullopt);  // the debounce is an hour away
    // Closing saves the pending x of 333 at once instead of leaving it to the timer, which would
    // come too late for a window that is going away.
    event(*tracker, WindowEvent::CloseRequested);
    EXPECT_EQ(stored(), (WindowState{333, 100, 1200, 800}));
    EXPECT_EQ(read_config(dir_ / "config.json").window_state, stored());
    EXPECT_THAT(map.calls, ElementsAre("close"));
    // A popup still waiting is answered as cancelled with no values, so the macro behind it is not
    // left waiting for a reply.
    EXPECT_TRUE(answered.cancelled);
    EXPECT_EQ(answered.button, "cancel");
    EXPECT_TRUE(answered.values.empty());
    EXPECT_EQ(app_->subsystem<MacroUiState>().waiting_count(), 0u);
    EXPECT_THAT(window_.ops, IsEmpty());  // the close itself is not prevented or repeated
}

TEST_F(WindowGeometryTest, ReloadingTheInterfaceStopsRunsAndDismissesTheirPopups) {
    MacroUiResponse answered;
    app_->subsystem<MacroUiState>().add("popup-1", [&](MacroUiResponse r) { answered = std::move(r); });
    auto run = std::make_shared<RunCancel>();
    // Held in a named variable so that the registration lasts until the event has been handled.
    MacroUiState::RunRegistration registration(app_->subsystem<MacroUiState>(), run);
    auto tracker = restore();
    // The reloaded page no longer shows the popup, so nobody could answer it. Both the waiting
    // popup and the registered run have to be ended from this side.
    event(*tracker, WindowEvent::PageLoading);
    EXPECT_TRUE(answered.cancelled);
    EXPECT_TRUE(run->cancelled());
    EXPECT_EQ(app_->subsystem<MacroUiState>().waiting_count(), 0u);
}

TEST_F(WindowGeometryTest, CloseWhileMinimizedSavesWhatWasPending) {
    auto tracker = restore();
    window_.geometry_.y = 444;
    event(*tracker, WindowEvent::Moved);
    window_.geometry_.minimized = true;
    // Capturing a minimized window yields nothing, so this y does not reach the tracker and the
    // pending 444 survives.
    window_.geometry_.y = 0;
    event(*tracker, WindowEvent::Resized);  // minimizing changes nothing
    EXPECT_EQ(tracker->current(), (WindowState{100, 444, 1200, 800}));
    event(*tracker, WindowEvent::CloseRequested);
    EXPECT_EQ(stored(), (WindowState{100, 444, 1200, 800}));
}

TEST_F(WindowGeometryTest, MaximizedWindowKeepsTheSavedNormalGeometry) {
    const WindowState normal{40, 50, 1000, 700};
    set_saved(normal);
    auto tracker = restore();
    // The maximized size must not replace the normal one: the tracker's current state serves as
    // the fallback, and just the maximized flag is taken from the window.
    window_.geometry_ = {0, 0, 1920, 1050, true};
    event(*tracker, WindowEvent::Resized);
    event(*tracker, WindowEvent::CloseRequested);
    EXPECT_EQ(stored(), (WindowState{40, 50, 1000, 700, true, false}));
}

TEST_F(WindowGeometryTest, UnchangedGeometryIsNotWrittenAgain) {
    const WindowState saved{100, 100, 1200, 800};
    set_saved(saved);
    auto tracker = restore();
    event(*tracker, WindowEvent::Moved);  // the window stands where it was saved
    // The move left nothing pending, so closing has nothing to write. The file would exist
    // otherwise, since set_saved touches memory only.
    event(*tracker, WindowEvent::CloseRequested);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "config.json"));
    EXPECT_EQ(stored(), saved);
}

TEST_F(WindowGeometryTest, DestroyedStopsTheSaverAndClosesTheMap) {
    FakeWindow& map = host_.add_window("detached-map");
    auto tracker = restore(20ms);
    event(*tracker, WindowEvent::Destroyed);
    window_.geometry_.x = 999;
    event(*tracker, WindowEvent::Moved);  // too late: nobody saves it any more
    // Five times the debounce, which gives a saver that was still running enough time to store x
    // 999.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_THAT(map.calls, ElementsAre("close"));
}

TEST_F(WindowGeometryTest, ResizeRefitsTheBrowserOnlyWhileItIsVisible) {
    std::vector<double> refits;
    // The hook stands in for the real refit and records the top offset it is given.
    MainWindowHooks hooks{[&](App&, double top) { refits.push_back(top); }};
    auto tracker = restore();
    // The browser is not visible yet, so this resize calls no hook. After the layout is set the
    // next resize passes on 42.5, and the move causes no refit, which leaves one entry.
    event(*tracker, WindowEvent::Resized, hooks);
    app_->subsystem<BrowserState>().set_layout({true, 42.5});
    event(*tracker, WindowEvent::Resized, hooks);
    event(*tracker, WindowEvent::Moved, hooks);
    EXPECT_THAT(refits, ElementsAre(42.5));
}

TEST_F(WindowGeometryTest, FocusMainWindowBringsItBack) {
    // Looks the command up by name in the real table, so its registration is tested along with its
    // effect.
    const CommandTable table = build_command_table();
    const CommandSpec* spec = table.find("focus_main_window");
    ASSERT_NE(spec, nullptr);
    // In the second round the host has no main window. The command must still answer without an
    // error and touch nothing.
    for (bool has_window : {true, false}) {
        SCOPED_TRACE(has_window);
        if (!has_window) host_.main = nullptr;
        window_.ops.clear();
        auto responder = std::make_shared<RecordingResponder>();
        // The call comes from the detached map, yet the main window is the one brought to the
        // front.
        Invoke invoke{"focus_main_window", Json::object(), "detached-map", responder};
        run_command(*app_, *spec, invoke);
        // The responder starts out as "unanswered", so null here means that the command really did
        // resolve.
        EXPECT_EQ(responder->answer, nullptr);
        EXPECT_EQ(responder->error, "");
        EXPECT_EQ(window_.ops, has_window ? kShown : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace sorvane::testing
