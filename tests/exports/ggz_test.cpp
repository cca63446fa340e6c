// GGZ archives checked as a device reads them: the index's byte positions,
// lengths and CRCs against the data files, the chunking, the entry options.
#include "export_fixture.h"

#include <pugixml.hpp>
#include <zlib.h>

namespace sorvane::exports::test {
namespace {

// Builds numbered caches with SQL, exports them as a GGZ archive and reads that archive back entry
// by entry. check_archive walks the index alongside the ZIP entries: the k-th file element belongs
// to entry k, and the index itself is the last entry. It cuts the slice named by each gch out of
// the unpacked data and returns the gch count per file, which the tests compare with the expected
// chunking. The SQL in add_numbered_caches and fmt_code must produce the same codes, since codes()
// picks the rows to export.
class GgzTest : public ExportTest {
protected:
    // `n` caches GC0001... with a waypoint each; every third is found.
    void add_numbered_caches(int n) {
        // The CASE has no ELSE, so odd numbers get a NULL difficulty: GC0001 is unrated, GC0002
        // has 2.5, and GC0003 is the first one found.
        exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " + std::to_string(n) +
             ") INSERT INTO caches (gc_code, name, lat, lon, found, difficulty) "
             "SELECT printf('GC%04d', i), 'Cache ' || i, 50 + i / 10000.0, 8, i % 3 = 0, "
             "CASE WHEN i % 2 = 0 THEN 2.5 END FROM k");
        exec("INSERT INTO waypoints (code, parent_gc_code, name, lat, lon) SELECT 'WP' || substr(gc_code, 3), "
             "gc_code, 'P', lat, lon FROM caches");
    }
    std::vector<std::string> codes(int n) {
        std::vector<std::string> list;
        for (int i = 1; i <= n; ++i) list.push_back(fmt_code(i));
        return list;
    }
    // %04d is a minimum width, as in the SQL printf: 12 gives GC0012 and 1200 gives GC1200.
    static std::string fmt_code(int i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "GC%04d", i);
        return buf;
    }

    // Checks every gch of the index against its data file; answers the caches per file.
    std::vector<size_t> check_archive(const std::string& file) {
        const std::vector<ZipEntry> entries = read_zip(out(file));
        EXPECT_FALSE(entries.empty());
        // EXPECT_FALSE lets the function run on, and back() on an empty vector is undefined.
        if (entries.empty()) return {};
        EXPECT_EQ(entries.back().name, "index/com/garmin/geocaches/v0/index.xml");
        for (const ZipEntry& e : entries) {
            EXPECT_EQ(e.method, 8) << e.name;
            // 0x21 is 1 January 1980 in DOS form (month 1 << 5 | day 1), so the entry does not
            // carry the time of the export.
            EXPECT_EQ(e.dos_date, 0x21) << e.name;
            EXPECT_EQ(e.dos_time, 0) << e.name;
            EXPECT_EQ(e.external_attributes, 0u) << e.name;
            EXPECT_FALSE(e.zip64) << e.name;
        }
        pugi::xml_document index;
        EXPECT_TRUE(index.load_buffer(entries.back().data.data(), entries.back().data.size()));
        const pugi::xml_node root = index.child("ggz");
        EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.opencaching.com/xmlschemas/ggz/1/0");
        std::vector<size_t> per_file;
        size_t k = 0;
        for (pugi::xml_node f : root.children("file")) {
            const std::string name = f.child_value("name");
            char expected_name[32];
            std::snprintf(expected_name, sizeof expected_name, "caches_%03zu.gpx", k + 1);
            EXPECT_EQ(name, expected_name);
            EXPECT_EQ(entries[k].name, "data/" + name);
            const std::string& data = entries[k].data;
            // The CRC covers the unpacked bytes and must agree with both the index text and the
            // ZIP entry's own value.
            const uint32_t crc = static_cast<uint32_t>(
                crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
            char crc_text[16];
            std::snprintf(crc_text, sizeof crc_text, "%08X", crc);
            EXPECT_EQ(std::string(f.child_value("crc")), crc_text) << name;
            EXPECT_EQ(entries[k].crc, crc) << name;
            size_t caches = 0;
            for (pugi::xml_node g : f.children("gch")) {
                const size_t pos = std::stoull(g.child_value("file_pos"));
                const size_t len = std::stoull(g.child_value("file_len"));
                EXPECT_LE(pos + len, data.size());
                const std::string element = data.substr(pos, len);
                // The slice has to begin at the line's two-space indent, not at the tag; rfind
                // with position 0 tests just the prefix.
                EXPECT_EQ(element.rfind("  <wpt lat=", 0), 0u) << g.child_value("code");
                // Eight characters: six for the closing tag, then CR and LF.
                EXPECT_EQ(element.substr(element.size() - 8), "</wpt>\r\n") << g.child_value("code");
                EXPECT_NE(element.find(std::string("<name>") + g.child_value("code") + "</name>"), std::string::npos);
                ++caches;
            }
            per_file.push_back(caches);
            ++k;
        }
        // The extra one is the index; a data entry that the index leaves out would break this sum.
        EXPECT_EQ(k + 1, entries.size());
        return per_file;
    }
};

TEST_F(GgzTest, TwelveHundredCachesMakeThreeFilesWhosePositionsHold) {
    add_numbered_caches(1200);
    const Json r = t.ok("export_ggz_file", {{"path", out("big")}, {"gcCodes", codes(1200)}});
    EXPECT_EQ(r["path"], out("big.ggz"));
    EXPECT_EQ(r["cachesExported"], 1200);
    EXPECT_EQ(r["waypointsExported"], 1200);
    EXPECT_EQ(check_archive("big.ggz"), (std::vector<size_t>{500, 500, 200}));
    // The index says 1.0 for a missing rating and writes found only when true.
    const std::string index = read_zip(out("big.ggz")).back().data;
    EXPECT_NE(index.find("<code>GC0001</code>"), std::string::npos);
    const std::string first = index.substr(index.find("<code>GC0001</code>"), 500);
    EXPECT_NE(first.find("<difficulty>1.0</difficulty>"), std::string::npos);
    // Cut at the closing gch, because the 500-character window can reach into the following
    // caches.
    EXPECT_EQ(first.substr(0, first.find("</gch>")).find("<found>"), std::string::npos);
    EXPECT_EQ(index.find("<found>false</found>"), std::string::npos);
    const std::string third = index.substr(index.find("<code>GC0003</code>"), 500);
    EXPECT_NE(third.substr(0, third.find("</gch>")).find("<found>true</found>"), std::string::npos);
    const std::string data = read_zip(out("big.ggz"))[0].data;
    const std::string wpt = data.substr(data.find("<name>GC0001</name>"), 2000);
    // Unlike the index, the GPX data leaves the missing rating out.
    EXPECT_EQ(wpt.substr(0, wpt.find("</wpt>")).find("groundspeak:difficulty"), std::string::npos);
}

TEST_F(GgzTest, ABigDescriptionClosesItsChunk) {
    add_numbered_caches(4);
    // hex() doubles the blob to 3,600,000 characters, so four caches split after GC0002, far below
    // the 500 seen above.
    exec("UPDATE caches SET long_description = hex(randomblob(1800000)) WHERE gc_code = 'GC0002'");
    t.ok("export_ggz_file", {{"path", out("d.ggz")}, {"gcCodes", codes(4)}});
    EXPECT_EQ(check_archive("d.ggz"), (std::vector<size_t>{2, 2}));
}

}  // namespace
}  // namespace sorvane::exports::test
