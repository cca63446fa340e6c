/*
 * Runs the commands of the separate map window through the app against a fake host, which keeps
 * opened pages, window calls and events for the checks. The window is found by its label
 * "detached-map", so a test may open it by command or add it to the host itself.
 */
#include "map/detached_map.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

using sorvane::testing::FakeWindow;
using sorvane::testing::TestApp;

TEST(DetachedMap, OpensOnceAndRaisesTheExistingWindow) {
    TestApp t;
    EXPECT_EQ(t.ok("is_detached_map_open"), false);
    // A null title is accepted and gives the default title checked below.
    t.ok("open_detached_map_window", {{"title", nullptr}});
    auto* w = dynamic_cast<FakeWindow*>(t.host().window("detached-map"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title, "Sorvane — Karte");
    EXPECT_EQ(t.host().opened_pages, std::vector<std::string>{"index.html?detached=map"});
    EXPECT_EQ(t.ok("is_detached_map_open"), true);

    t.ok("open_detached_map_window", {{"title", "Sorvane — Map"}});
    EXPECT_EQ(t.host().opened_pages.size(), 1u);  // no second window
    EXPECT_EQ(w->title, "Sorvane — Map");
    // The list holds just the calls of the second open: the first one created the window without
    // any of them.
    EXPECT_EQ(w->calls, (std::vector<std::string>{"set_title", "show", "unminimize", "focus"}));
}

TEST(DetachedMap, TitleAndCloseActOnlyWhenTheWindowExists) {
    TestApp t;
    // Without a window both commands succeed and do nothing, but a missing title key is still an
    // error.
    t.ok("set_detached_map_title", {{"title", "x"}});
    t.ok("close_detached_map_window");
    EXPECT_EQ(t.err("set_detached_map_title"),
              "invalid args `title` for command `set_detached_map_title`: command set_detached_map_title missing required key title");
    auto& w = t.host().add_window("detached-map");
    t.ok("set_detached_map_title", {{"title", "Neu"}});
    t.ok("close_detached_map_window");
    EXPECT_EQ(w.title, "Neu");
    EXPECT_EQ(w.calls.back(), "close");
}

TEST(DetachedMap, FailureToCreateAndTheClosedEvent) {
    TestApp t;
    t.host().refuse_windows = true;
    // rfind from position 0 compares the start of the text only.
    EXPECT_EQ(t.err("open_detached_map_window").rfind("Kartenfenster konnte nicht geöffnet werden: ", 0), 0u);
    // The handler is called directly; it sends its event although no window was opened here.
    sorvane::on_detached_map_destroyed(t.app());
    auto events = t.host().events_named("detached-map-closed");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "main");
    EXPECT_TRUE(events[0].payload.is_null());
}
