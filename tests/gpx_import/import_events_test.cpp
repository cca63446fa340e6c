// The transfer-progress events of one import, in order.
#include "gpx_text.h"
#include "import_fixture.h"
#include "zip_builder.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace sorvane::gpx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class ImportEventsTest : public ImportTest {
protected:
    // Each event as "stage current/total label i/N"; steps inside a stage that
    // the emitter's throttle may drop are left out.
    std::vector<std::string> events() {
        std::vector<std::string> lines;
        for (const auto& e : t.host().events_named("transfer-progress")) {
            const Json& p = e.payload;
            EXPECT_EQ(p["kind"], "import");
            const auto current = p["current"].get<std::uint64_t>(), total = p["total"].get<std::uint64_t>();
            // Keeps the first event of a stage (current 0) and the last (current equal to total).
            // With two caches 0/2 and 2/2 stay and 1/2 is left out, as it may or may not be sent;
            // 0/0 passes through the first test.
            if (current != 0 && current < total) continue;
            // Unpacking belongs to no single file, so its index is null and shows as "-".
            const std::string file = p["fileIndex"].is_null()
                                         ? "-"
                                         : fmt::format("{}/{}", p["fileIndex"].get<int>(), p["fileTotal"].get<int>());
            lines.push_back(fmt::format("{} {}/{} {} {}", p["stage"].get<std::string>(), current, total,
                                        p["label"].get<std::string>(), file));
        }
        return lines;
    }
};

TEST_F(ImportEventsTest, FilesAndArchivesReportEveryStage) {
    const std::string a = write_file("a.gpx", caches_document({"GCA1", "GCA2"}));
    // The archive adds two files to a.gpx, which gives the total of 3 in the labels below.
    write_zip(files / "b.zip", {{"c.gpx", caches_document({"GCC1"})},
                                {"c-wpts.gpx", gpx_document(waypoint_wpt("P1C1", "p") + waypoint_wpt("P2C1", "q") +
                                                            waypoint_wpt("P3C1", "r"))}});
    t.host().clear_events();
    const Json summary = import({a, (files / "b.zip").string()});
    EXPECT_EQ(summary["filesProcessed"], 3);
    // Unpacking comes before the first parsing, so the number of files is known from 1/3 on. The
    // saving total counts caches and not waypoints: c-wpts.gpx holds three waypoints and still
    // reports 0/0, as a single event.
    EXPECT_THAT(events(), ElementsAre("extracting 0/0 b.zip -", "parsing 0/0 a.gpx 1/3", "saving 0/2 a.gpx 1/3",
                                      "saving 2/2 a.gpx 1/3", "parsing 0/0 b.zip / c.gpx 2/3",
                                      "saving 0/1 b.zip / c.gpx 2/3", "saving 1/1 b.zip / c.gpx 2/3",
                                      "parsing 0/0 b.zip / c-wpts.gpx 3/3", "saving 0/0 b.zip / c-wpts.gpx 3/3"));
}

TEST_F(ImportEventsTest, OneFileEndsWithItsSavingTheIndexIsNoStage) {
    const std::string a = write_file("one.gpx", caches_document({"GCA1"}));
    t.host().clear_events();
    import({a});
    // Nothing follows the last saving event, although a successful import also starts the index
    // drain.
    EXPECT_THAT(events(), ElementsAre("parsing 0/0 one.gpx 1/1", "saving 0/1 one.gpx 1/1", "saving 1/1 one.gpx 1/1"));
}

TEST_F(ImportEventsTest, WaypointFilesAreReadAfterTheOthers) {
    // The waypoint file is passed first on purpose; its waypoint refers to a cache that comes with
    // the other file.
    const std::string wpts = write_file("Q-wpts.gpx", gpx_document(waypoint_wpt("P1Q1", "p")));
    const std::string caches = write_file("Q.gpx", caches_document({"GCQ1"}));
    t.host().clear_events();
    import({wpts, caches});
    std::vector<std::string> parsing;
    for (const auto& e : t.host().events_named("transfer-progress"))
        if (e.payload["stage"] == "parsing")
            parsing.push_back(fmt::format("{} {}", e.payload["label"].get<std::string>(), e.payload["fileIndex"].get<int>()));
    // The index follows the order of reading, not the order of the paths.
    EXPECT_THAT(parsing, ElementsAre("Q.gpx 1", "Q-wpts.gpx 2"));
}

TEST_F(ImportEventsTest, AManyCacheFileEndsItsSavingStageAtTheTotal) {
    std::vector<std::string> codes;
    for (int i = 0; i < 300; ++i) codes.push_back(fmt::format("GCM{}", i));
    const std::string file = write_file("many.gpx", caches_document(codes));
    t.host().clear_events();
    import({file});
    // Reads the raw events, since events() would leave out the steps in between that the order
    // check needs.
    std::vector<std::uint64_t> saving;
    for (const auto& e : t.host().events_named("transfer-progress"))
        if (e.payload["stage"] == "saving") saving.push_back(e.payload["current"].get<std::uint64_t>());
    // front() and back() need elements, so the test stops here if they are missing. The exact
    // number isn't checked because the throttle decides how many steps get through.
    ASSERT_GE(saving.size(), 2u);
    EXPECT_EQ(saving.front(), 0u);
    // The last step must reach 300 even if the throttle dropped those just before it.
    EXPECT_EQ(saving.back(), 300u);
    EXPECT_TRUE(std::is_sorted(saving.begin(), saving.end()));
}

}  // namespace
}  // namespace sorvane::gpx::test
