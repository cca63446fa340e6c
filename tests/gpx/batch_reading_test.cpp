// Large files are read one batch of root children at a time; the records must
// be the same as from one tree of the whole file.
#include "gpx/gpx_parser.h"
#include "gpx_test_support.h"
#include "record_text.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace sorvane::gpx {
namespace {

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string all_records(const GpxReadResult& result) {
    std::string out;
    for (const GpxCache& cache : result.caches) out += record_text(cache) + "==\n";
    for (const GpxWaypoint& waypoint : result.waypoints) out += record_text(waypoint) + "==\n";
    return out + "skipped " + std::to_string(result.skipped);
}

TEST(BatchReading, SameRecordsAsOneTreeOfTheWholeFile) {
    for (const char* file : {"cachebox3/GS_PQ/6004539_HomeZone.gpx", "cachebox3/GS_PQ/6004539_HomeZone-wpts.gpx",
                             "cachebox3/acb_export.gpx", "cachebox3/OCF19A.gpx", "cachebox3/GSAK_1_1.gpx"}) {
        SCOPED_TRACE(file);
        const std::string text = file_text(test::shared_file(file));
        // Text after the root end is allowed by the reader but not by the
        // batch outline, so this copy is read as one tree.
        const std::string as_one_tree = text + "\nthe end";
        const std::string one_tree = all_records(parse_gpx_text(as_one_tree, std::string("Tester")));
        EXPECT_EQ(all_records(parse_gpx_text(text, std::string("Tester"))), one_tree);
        // The file itself is read in pieces of 1 MiB (the pocket query takes four).
        EXPECT_EQ(all_records(read_gpx_file(test::shared_file(file), std::string("Tester"))), one_tree);
    }
}

struct Streamed {
    bool complete = false;  // the first reading
    bool read_again = false;
    std::size_t batches = 0;
    std::string records;  // of the second reading when there was one
};

// stream_gpx_file's caches, then its waypoints, in the form of all_records;
// read a second time with the waypoints known when the first reading asks for it.
Streamed stream_text(const std::string& text) {
    sorvane::testing::TempDir folder;
    const std::filesystem::path path = folder / "s.gpx";
    std::ofstream(path, std::ios::binary) << text;
    Streamed streamed;
    GpxReadResult taken;
    const auto take = [&](std::vector<GpxCache>&& caches, std::size_t) {
        ++streamed.batches;
        for (GpxCache& cache : caches) taken.caches.push_back(std::move(cache));
        return true;
    };
    GpxStreamEnd end = stream_gpx_file(path, std::string("Tester"), take);
    streamed.complete = end.complete;
    streamed.read_again = end.read_again_with_waypoints;
    if (streamed.read_again) {
        const std::vector<GpxWaypoint> known = end.waypoints;
        taken = {};
        end = stream_gpx_file(path, std::string("Tester"), take, &known);
        EXPECT_TRUE(end.complete);
    }
    taken.waypoints = end.waypoints;
    taken.skipped = end.skipped;
    streamed.records = all_records(taken);
    return streamed;
}

TEST(StreamedReading, TheCachesOfRealFilesAreThoseOfTheWholeRead) {
    for (const char* file : {"cachebox3/GS_PQ/6004539_HomeZone.gpx", "cachebox3/GS_PQ/6004539_HomeZone-wpts.gpx",
                             "cachebox3/acb_export.gpx", "cachebox3/GSAK_1_1.gpx"}) {
        SCOPED_TRACE(file);
        const std::string text = file_text(test::shared_file(file));
        const Streamed streamed = stream_text(text);
        EXPECT_TRUE(streamed.complete);
        EXPECT_EQ(streamed.records, all_records(parse_gpx_text(text, std::string("Tester"))));
    }
}

// Correction markers count over the whole file: one that would change a cache
// already handed on makes the file be read again with every marker known, any
// other is applied as the whole read does.
TEST(StreamedReading, CorrectionMarkersAcrossBatches) {
    const auto cache = [](const std::string& code) {
        return "<wpt lat=\"50\" lon=\"8\"><name>" + code +
               "</name><type>Geocache|Traditional Cache</type><groundspeak:cache id=\"1\"><groundspeak:name>x"
               "</groundspeak:name></groundspeak:cache></wpt>\n";
    };
    const auto marker = [](const std::string& code, const std::string& name) {
        return "<wpt lat=\"51\" lon=\"9\"><name>" + code + "</name><desc>" + name + "</desc><type>Waypoint|Reference Point</type></wpt>\n";
    };
    std::string filler;  // more than one batch (256 KiB) of caches
    for (int i = 0; i < 2000; ++i) filler += cache("GCF" + std::to_string(i)) + "<!-- " + std::string(150, 'x') + " -->\n";
    struct Case {
        const char* what;
        std::string body;
        bool complete;
    };
    const Case cases[] = {
        {"marker before its cache, batches apart", marker("OR1", "Original Coordinates") + filler + cache("GC1"), true},
        {"marker right after its cache", cache("GC1") + marker("PK1", "Corrected Coordinates") + filler, true},
        {"marker batches after its cache", cache("GC1") + filler + marker("PK1", "corrected coordinates"), false},
        {"a second marker changes nothing more", cache("GC1") + marker("PK1", "Corrected Coordinates") + filler +
                                                     marker("PK2", "korrigierte Koordinaten"), true},
        {"a later original position is new", cache("GC1") + marker("PK1", "Corrected Coordinates") + filler +
                                                 marker("OR1", "Original Coordinates"), false},
        {"marker of a cache not in the file", cache("GC1") + filler + marker("PK7", "Corrected Coordinates"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text =
            "<gpx xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">\n" + c.body + "</gpx>\n";
        const Streamed streamed = stream_text(text);
        EXPECT_GT(streamed.batches, 1u);
        EXPECT_EQ(streamed.complete, c.complete);
        EXPECT_EQ(streamed.read_again, !c.complete);
        EXPECT_EQ(streamed.records, all_records(parse_gpx_text(text, std::string("Tester"))));
    }
}

TEST(StreamedReading, AFileTheOutlineCannotSplitIsLeftToTheWholeRead) {
    const Streamed streamed = stream_text("<gpx><wpt lat='1' lon='2'><name>GC1</name></wpt></gpx>\nthe end");
    EXPECT_FALSE(streamed.complete);
    EXPECT_FALSE(streamed.read_again);
    EXPECT_EQ(streamed.batches, 0u);  // the last batch waits for the end of the document
}

TEST(BatchReading, AMalformedChildGivesTheErrorOfTheWholeText) {
    EXPECT_EQ(test::read_error_of_text("<gpx>\n<wpt lat='1' lon='2'><name>GC1</name></wpt>\n<wpt><a></b></wpt>\n</gpx>"),
              "Ungültiges GPX/XML-Format: End-Tag passt nicht zum Start-Tag (Byte 60)");
}

TEST(BatchReading, AMalformedRootTagFailsAsWithOneTree) {
    EXPECT_EQ(test::read_error_of_text("<gpx creator=x>\n<wpt lat='1' lon='2'><name>GC1</name></wpt>\n</gpx>"),
              "Ungültiges GPX/XML-Format: fehlerhaftes Attribut (Byte 13)");
    EXPECT_NE(test::read_error_of_text("<gpx>\n<wpt lat='1' lon='2'><name>GC1</name></wpt>\n<!-- open </gpx>"),
              "(no error)");
}

TEST(NestedWpt, EachReadOnItsOwnInDocumentOrder) {
    const GpxReadResult result = test::parse_wpts(R"(
        <wpt lat="1" lon="1"><name>GC1</name><x><wpt lat="2" lon="2"><name>GC2</name>
            <groundspeak:cache id="2"><groundspeak:type>Multi-cache</groundspeak:type></groundspeak:cache>
            <wpt lat="3" lon="3"><name>GC3</name></wpt></wpt></x><wpt lat="4" lon="4"><name>GC4</name></wpt></wpt>
        <wpt lat="5" lon="5"><name>GC5</name></wpt>)");
    std::string codes;
    for (const GpxCache& cache : result.caches) codes += cache.gc_code + (cache.has_cache_data ? "+ " : " ");
    // The cache element inside GC2 belongs to GC2, not to the wpt around it.
    EXPECT_EQ(codes, "GC1 GC2+ GC3 GC4 GC5 ");
}

TEST(NestedWpt, DeepNestingIsReadWithoutRecursion) {
    constexpr int depth = 100000;
    std::string text = "<gpx>";
    for (int i = 0; i < depth; ++i) text += "<wpt lat='1' lon='2'>";
    for (int i = 0; i < depth; ++i) text += "</wpt>";
    text += "</gpx>";
    const GpxReadResult result = parse_gpx_text(std::move(text), std::nullopt);
    EXPECT_EQ(result.skipped, static_cast<std::uint64_t>(depth));  // no names: nothing to read
}

}  // namespace
}  // namespace sorvane::gpx
