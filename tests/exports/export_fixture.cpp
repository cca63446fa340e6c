/*
 * Fills a test collection with rows and reads back what an export wrote. Rows go in through the
 * test application's own connection, so SetUp must have created the database before an add_ helper
 * runs. On the reading side, ZIP archives are examined with libzip and again as raw bytes, while
 * GPX and KML files are handed to outside programs. Those calls go through run_tool, with each
 * path passed through shell_quoted first.
 */
#include "export_fixture.h"

#include <zip.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sorvane::exports::test {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder has to exist already. The temporary stream closes at the end of the statement, so the
// content is on file when the function returns.
void write_file(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

namespace {

// Little-endian read. The casts to uint8_t come first because char may be signed, and a byte such
// as 0x8B would otherwise spread its sign over the high bits. The caller ensures that at + 1 is
// inside the string.
uint16_t u16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
// The upper half is widened before the shift, since a uint16_t promotes to int and 0x8000 << 16
// does not fit there.
uint32_t u32(const std::string& s, size_t at) { return u16(s, at) | (static_cast<uint32_t>(u16(s, at + 2)) << 16); }

}  // namespace

// Works in two passes: libzip supplies names, data and attributes, then the raw bytes supply the
// fields taken from the local headers. An archive that does not open is recorded as a test failure
// and gives an empty list.
std::vector<ZipEntry> read_zip(const fs::path& path) {
    std::vector<ZipEntry> entries;
    int code = 0;
    // ZIP_CHECKCONS adds libzip's consistency checks, so an archive whose headers disagree is
    // refused here.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        ADD_FAILURE() << "not a ZIP archive: " << path << " (libzip error " << code << ")";
        return entries;
    }
    const std::string raw = read_file(path);
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        ZipEntry e;
        e.name = st.name;
        e.crc = st.crc;
        e.method = st.comp_method;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, static_cast<zip_uint64_t>(i), 0, &opsys, &attributes);
        e.external_attributes = attributes;
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        // Sized before reading, because zip_fread fills the buffer in place.
        e.data.resize(st.size);
        if (f) {
            zip_fread(f, e.data.data(), st.size);
            zip_fclose(f);
        }
        entries.push_back(std::move(e));
    }
    zip_close(archive);
    // DOS time and extra fields from the local headers, in file order.
    size_t at = 0, k = 0;
    // Pairs the k-th local header with the k-th entry, which needs the archive to list its entries
    // in the order they are stored.
    while (k < entries.size() && (at = raw.find(std::string("PK\x03\x04", 4), at)) != std::string::npos) {
        ZipEntry& e = entries[k];
        e.dos_time = u16(raw, at + 10);
        e.dos_date = u16(raw, at + 12);
        // A local header has 30 fixed bytes, then the name, then the extra fields.
        const uint16_t name_len = u16(raw, at + 26), extra_len = u16(raw, at + 28);
        const std::string extra = raw.substr(at + 30 + name_len, extra_len);
        // Each extra field is a two-byte id, a two-byte length and that many bytes, so a field of
        // length 8 moves x on by 12. Id 0x0001 is the ZIP64 field.
        for (size_t x = 0; x + 4 <= extra.size(); x += 4 + u16(extra, x + 2))
            if (u16(extra, x) == 0x0001) e.zip64 = true;
        // Jumps over the packed data, so that bytes in it that look like a signature are not taken
        // for a header. A name of 8 bytes, no extra field and 500 packed bytes move on by 538.
        at += 30 + name_len + extra_len + u32(raw, at + 18);
        ++k;
    }
    return entries;
}

// Collects the output until the program closes it, then its exit code. The status stays -1 when
// the pipe cannot be opened or the program ends by a signal. The redirection is appended to the
// text, so in a pipeline it covers the last command only.
ToolRun run_tool(const std::string& command_line) {
    ToolRun run;
    FILE* pipe = ::popen((command_line + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> chunk{};
    size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) run.output.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Nothing is special to the shell within single quotes except the quote itself, which is closed,
// escaped and reopened: a'b becomes 'a'\''b'.
std::string shell_quoted(const fs::path& path) {
    std::string q = "'";
    for (char c : path.native()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

namespace {

// Splits one CSV line. A comma counts as a separator outside quotes only, and a doubled quote
// inside quotes stands for one: a,"b,""c""",d gives a, then b,"c", then d. Carriage returns are
// dropped. An empty line still gives one empty field.
std::vector<std::string> csv_fields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
            else quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace

// The first output line names the columns and the others are read through it, so the column order
// does not matter. Records are split at line breaks before the quotes are looked at, so a record
// must fit on one line.
std::vector<UnicsvRow> gpsbabel_rows(const fs::path& gpx) {
    const ToolRun r = run_tool("gpsbabel -i gpx -f " + shell_quoted(gpx) + " -o unicsv -F -");
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<UnicsvRow> rows;
    std::vector<std::string> header;
    size_t start = 0;
    while (start < r.output.size()) {
        size_t end = r.output.find('\n', start);
        // A last line without a line break is still read.
        if (end == std::string::npos) end = r.output.size();
        const std::vector<std::string> fields = csv_fields(r.output.substr(start, end - start));
        start = end + 1;
        if (header.empty()) {
            header = fields;
            continue;
        }
        // Finds a value by its column name; a column that is absent, or a line too short to reach
        // it, gives an empty string.
        auto field = [&](const std::string& name) {
            for (size_t i = 0; i < header.size() && i < fields.size(); ++i)
                if (header[i] == name) return fields[i];
            return std::string();
        };
        // Blank lines come back as a single field and are skipped.
        if (fields.size() > 1) rows.push_back({field("Name"), field("Latitude"), field("Longitude"), field("Type")});
    }
    return rows;
}

namespace {

// An empty answer means valid. Otherwise the text is whatever the command printed, including the
// shell's message if xmllint could not be started.
std::string schema_errors(const fs::path& schema, const fs::path& file) {
    const ToolRun r = run_tool("xmllint --noout --nonet --schema " + shell_quoted(schema) + " " + shell_quoted(file));
    return r.status == 0 ? std::string() : r.output;
}

}  // namespace

// The shared GPX master schema (GPX 1.0 and 1.1, the Groundspeak extensions),
// and a lax stand-in for GSAK's waypoint extension (no schema of it is at hand).
std::string gpx_schema_errors(const fs::path& file) {
    // Written once, on the first call, and then reused by later ones.
    static const fs::path wrapper = [] {
        const fs::path gpx = sorvane::testing::shared_testdata("schemas/gpx");
        // Made absolute because a relative schemaLocation is resolved against the wrapper's
        // temporary folder.
        const fs::path gsak = fs::absolute(sorvane::testing::source_path("tests/exports/schemas/gsak-lax.xsd"));
        // Static so that the folder outlives the lambda; otherwise the wrapper would be gone
        // before xmllint opens it.
        static const sorvane::testing::TempDir folder;
        const fs::path path = folder / "gpx-export.xsd";
        write_file(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" elementFormDefault=\"qualified\">\n"
                         "  <xsd:include schemaLocation=\"" + (gpx / "master.xsd").string() + "\"/>\n"
                         "  <xsd:import namespace=\"http://www.gsak.net/xmlv1/6\" schemaLocation=\"" +
                             gsak.string() + "\"/>\n</xsd:schema>\n");
        return path;
    }();
    return schema_errors(wrapper, file);
}

std::string kml_schema_errors(const fs::path& file) {
    return schema_errors(sorvane::testing::shared_testdata("schemas/kml/kml22gx.xsd"), file);
}

void ExportTest::SetUp() { t.ok("create_database", {{"name", "Export"}}); }

// The lock is held only while the connection is looked up, and the reference is used after its
// release. Helpers built on it belong where no command is running alongside.
db::Connection& ExportTest::conn() { return *t.app().state().lock()->connection; }

void ExportTest::exec(const std::string& sql) { conn().exec(sql); }

// Inserts the required columns first and applies the assignments in a second statement, so these
// can override the defaults, coordinates included. They go into the SQL as written: text needs its
// own quotes, and expressions such as hex(randomblob(8)) work.
void ExportTest::add_cache(const std::string& code, const std::string& name, const std::string& assignments) {
    conn().prepare("INSERT INTO caches (gc_code, name, lat, lon) VALUES (?1, ?2, 50.5, 8.25)").bind(1, code).bind(2, name).run();
    if (!assignments.empty())
        conn().prepare("UPDATE caches SET " + assignments + " WHERE gc_code = ?1").bind(1, code).run();
}

void ExportTest::add_log(const std::string& code, const std::string& log_id, const std::string& date,
                         const std::string& assignments) {
    conn()
        .prepare("INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text) "
                 "VALUES (?1, ?2, ?3, 'Found it', 'Finder', 'TFTC')")
        .bind(1, log_id)
        .bind(2, code)
        .bind(3, date)
        .run();
    if (!assignments.empty())
        conn().prepare("UPDATE cache_logs SET " + assignments + " WHERE log_id = ?1").bind(1, log_id).run();
}

void ExportTest::add_attribute(const std::string& code, int64_t attribute_id, bool inc, const std::string& name) {
    conn()
        .prepare("INSERT INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES (?1, ?2, ?3, ?4)")
        .bind(1, code)
        .bind(2, attribute_id)
        .bind(3, inc)
        .bind(4, name)
        .run();
}

// The prefix is the first two characters of the code, so PK1FULL gets PK; the one bound value
// serves both places.
void ExportTest::add_waypoint(const std::string& code, const std::string& parent, const std::string& assignments) {
    conn()
        .prepare("INSERT INTO waypoints (code, parent_gc_code, prefix, name, waypoint_type, lat, lon) "
                 "VALUES (?1, ?2, substr(?1, 1, 2), 'Parkplatz', 'Parking Area', 50.501, 8.251)")
        .bind(1, code)
        .bind(2, parent)
        .run();
    if (!assignments.empty())
        conn().prepare("UPDATE waypoints SET " + assignments + " WHERE code = ?1").bind(1, code).run();
}

// The rows vary how a value can be missing: GC2BARE has an empty container, a NULL url and a
// placed_date of blanks, GC3ARCH an empty url and corrected coordinates without the original ones.
// Texts carry markup, quotes, line breaks and outer blanks that a writer has to handle.
void ExportTest::add_sample_caches() {
    add_cache("GC1FULL", "Fuchs & Hase <Runde>",
              "cache_id = '123456', cache_type = 'Multi-cache', container = 'Regular', difficulty = 2, "
              "terrain = 3.5, favorite_points = 12, lat = 50.123456, lon = 8.5, elevation = 312, "
              "has_corrected_coords = 1, orig_lat = 50.1, orig_lon = 8.4, placed_by = 'Alice', owner = 'Bob', "
              "owner_id = '777', placed_date = '2019-05-04', country = 'Germany', state = 'Hessen', "
              "found = 1, found_date = '2024-06-01', short_description = '<p>Kurz &amp;lt; <b>fett</b></p>', "
              "short_description_html = 1, long_description = 'Lang\nzweite Zeile', encoded_hints = ' Unter dem "
              "\"Stein\" ', url = 'https://www.geocaching.com/geocache/GC1FULL', sym = 'Geocache', "
              "user_data_1 = ' eins ', user_data_3 = 'drei', personal_note = 'Notiz\r\nzweite', "
              "gpx_desc = NULL");
    add_attribute("GC1FULL", 6, true, "Recommended for kids");
    add_attribute("GC1FULL", 1, false, "Dogs");
    add_log("GC1FULL", "1001", "2024-06-01T12:00:00Z", "finder_id = '42', encoded = 1, log_lat = 50.2, log_lon = 8.6");
    // Only a latitude is set here, so this log has half a position, unlike the one above.
    add_log("GC1FULL", "1000", "2023-01-02", "log_type = 'Write note', text = 'a \"b\" & c', log_lat = 50.3");
    add_waypoint("PK1FULL", "GC1FULL", "comment = 'Frei parken', url = 'https://example.org/pk'");
    add_waypoint("ST1FULL", "GC1FULL", "name = 'Station 1', waypoint_type = 'Physical Stage', lat = 50.11, lon = 8.49");

    add_cache("GC2BARE", "Nur Pflicht", "cache_type = 'Traditional Cache', container = '', url = NULL, lat = -33.5, "
                                        "lon = -70.25, placed_date = '  '");

    add_cache("GC3ARCH", "Alt", "cache_type = 'Event Cache', container = 'Other', archived = 1, available = 0, "
                                "found = 1, difficulty = 1.5, terrain = 1, favorite_points = 0, "
                                "placed_date = '2010-03-14T08:00:00Z', has_corrected_coords = 1, url = '', "
                                "gpx_desc = 'Eigene Beschreibung', user_data_2 = 'zwei', user_data_4 = 'vier'");
    add_waypoint("RE3ARCH", "GC3ARCH", "waypoint_type = 'Reference Point'");
}

}  // namespace sorvane::exports::test
