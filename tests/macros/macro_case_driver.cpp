/*
 * Turns a macro case file into a list of failure texts. The file is read into lines, split_cases
 * gathers the directives of each case into a Case, and run_case plays that case through
 * run_macro_script and compares output, popup requests, bridge calls, answer members and database
 * rows. Cases share no state: each gets its own temporary directory, collection and bridge, and
 * works on copies of its scripted answers. Within a case the order is fixed: schema, fixture rows,
 * setup SQL, macro run, then the database expectations.
 */
#include "macro_case_driver.h"
#include "recording_bridge.h"

#include "db/schema.h"
#include "macros/macro_run.h"
#include "macros/macro_ui.h"
#include "testkit/testkit.h"
#include "../rhai/case_lines.h"

#include <fmt/format.h>

#include <deque>
#include <fstream>
#include <sstream>

namespace sorvane::testing {

// Many rows exist for one edge case: GC1 and gc1 differ only in letter case, GC100 has notes with
// outer blanks, GCNULL has a note that is just a line break, and GCBAD holds text in the numeric
// difficulty column, which SQLite stores as it is. The case files and the example macro tests
// count on these values, so a changed row can alter their expected output.
const char* const kMacroCaseFixtureSql = R"sql(
INSERT INTO caches (gc_code, name, lat, lon, found, archived, favorite_points) VALUES
  ('GC100', 'Erster', 50.0, 8.0, 0, 0, 60),
  ('GC200', 'Zweiter', 50.1, 8.1, 1, 0, 5),
  ('GC300', 'Dritter', 49.9, 8.2, 0, 1, 0);
UPDATE caches SET cache_type = 'Traditional Cache', container = 'Small', difficulty = 2.5, terrain = 3,
  short_description = '<p>Ein <b>Nachtcache</b> mit Reflektoren</p>', short_description_html = 1,
  long_description = 'Nur mit UV-Lampe. Start am Waldrand.', encoded_hints = 'Unter dem Stein',
  personal_note = '  Notiz  ', user_data_1 = 'eins  ', user_flag = 1, elevation = 120.5, owner = 'Anna',
  owner_id = '42', placed_by = 'Anna & Co', cache_id = '12345', country = 'Deutschland', state = 'Hessen',
  placed_date = '2020-05-01', url = 'https://example.org/GC100', gpx_desc = 'Erster by Anna', sym = 'Geocache'
  WHERE gc_code = 'GC100';
UPDATE caches SET found_date = '2024-01-02', found_log_id = 77, user_flag = 1,
  long_description = 'Tradi am See. night owl', has_corrected_coords = 1, orig_lat = 50.2, orig_lon = 8.3
  WHERE gc_code = 'GC200';
UPDATE caches SET available = 0 WHERE gc_code = 'GC300';
INSERT INTO caches (gc_code, name, lat, lon) VALUES
  ('GC1', 'Gross', 51.0, 9.0), ('gc1', 'Klein', 51.1, 9.1), ('Gc5', 'Gemischt', 51.5, 9.5),
  ('GCNULL', 'Leer', 1.0, 2.0), ('GCBAD', 'Kaputt', 3.0, 4.0);
UPDATE caches SET personal_note = char(10) WHERE gc_code = 'GCNULL';
UPDATE caches SET difficulty = 'schwer' WHERE gc_code = 'GCBAD';
INSERT INTO waypoints (code, parent_gc_code, prefix, name, waypoint_type, lat, lon, comment, url) VALUES
  ('PK100', 'GC100', 'PK', 'Parkplatz', 'Parking Area', 50.001, 8.001, NULL, NULL),
  ('WP100', 'GC100', '', 'WP100', 'Waypoint', 50.002, 8.002, 'Hinter der Bank', 'https://example.org/wp'),
  ('ST200', 'GC200', 'ST', 'Station', 'Virtual Stage', 50.1, 8.1, NULL, NULL);
INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, finder_id, text, encoded) VALUES
  ('L1', 'GC100', '2024-03-01T10:00:00Z', 'Found it', 'Bob', NULL, 'TFTC', 0),
  ('L2', 'GC100', '2024-04-01T10:00:00Z', 'Write note', 'Eve', '9', 'Notiz', 0),
  ('L3', 'GC200', '2023-01-01T08:00:00Z', 'Found it', 'Bob', NULL, 'Danke', 1);
INSERT INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES
  ('GC100', 52, 1, 'Night cache'), ('GC100', 24, 0, 'Wheelchair accessible'),
  ('Gc5', 6, 1, 'Recommended for kids');
)sql";

// The adjacent raw strings join into one JSON array. The two presets of the same name differ in
// their ids, and the third name starts with a non-ASCII letter.
const char* const kMacroCasePresetsJson =
    R"([{"id":"p1","name":"Nacht","filter":{}},{"id":"p2","name":"Nacht","filter":{}},)"
    R"({"id":"p3","name":"Ärger","filter":{}}])";

namespace {

namespace fs = std::filesystem;

// The rows are compared in order, so a query that yields several rows needs an ORDER BY to be
// dependable.
struct DbExpectation {
    std::string sql;
    Json rows;
};

struct Case {
    std::string name;
    // Zero-based line range that includes first and excludes last. With case lines at indexes 2
    // and 7 in a file of 10 lines, the ranges are 2 to 7 and 7 to 10.
    size_t first = 0, last = 0;
    std::vector<std::string> output;
    std::vector<std::string> bridge_calls;
    // Left unset, it demands a successful run.
    std::optional<std::string> error;
    std::vector<std::pair<std::string, Json>> members;
    // Answers and requests are queues: each popup takes the front entry of both.
    std::deque<Json> answers;
    std::deque<Json> requests;
    std::vector<DbExpectation> db;
    std::vector<std::string> options;
    std::vector<std::string> setup;
};

// The marker must occur in the line; split_cases calls this only after has() found it. Trailing
// blanks are kept and count in comparisons.
std::string after(const std::string& line, const std::string& marker) { return line.substr(line.find(marker) + marker.size()); }

using case_lines::with_lines;

// Turns a backslash followed by n into a line break and leaves other backslashes alone. There is
// no escape for the backslash itself: two of them before an n give one backslash and a line break.
std::string unescape_breaks(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Goes through the lines once. A case line closes the case before it, and a directive belongs to
// the latest case; lines before the first case are ignored.
std::vector<Case> split_cases(const std::vector<std::string>& lines) {
    std::vector<Case> cases;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // Finds the marker anywhere in the line, so a directive may follow code on the same line.
        auto has = [&](const char* m) { return l.find(m) != std::string::npos; };
        if (has("// case: ")) {
            if (!cases.empty()) cases.back().last = i;
            cases.push_back(Case{after(l, "// case: ")});
            cases.back().first = i;
            continue;
        }
        if (cases.empty()) continue;
        Case& c = cases.back();
        // The index is zero-based and "@" means a file line, hence i + 1. Answers, setup and
        // options call after() directly, so an "@" in them stays as written.
        auto text = [&](const char* m) { return with_lines(after(l, m), i + 1); };
        // The branches exclude each other, so a line carries one directive. A second error
        // expectation in a case replaces the first.
        if (has("// expect error: ")) {
            c.error = unescape_breaks(text("// expect error: "));
        } else if (has("// expect result: ")) {
            const std::string rest = text("// expect result: ");
            // Splits at the first blank only, so the JSON may contain blanks but the key may not:
            // "count [1, 2]" gives the key count and the value [1, 2].
            const auto space = rest.find(' ');
            c.members.emplace_back(rest.substr(0, space), parse_json_strict(rest.substr(space + 1)));
        } else if (has("// expect request: ")) {
            c.requests.push_back(parse_json_strict(text("// expect request: ")));
        } else if (has("// expect db: ")) {
            const std::string rest = text("// expect db: ");
            // The first arrow ends the SQL, so the query itself must not contain " => ".
            const auto arrow = rest.find(" => ");
            c.db.push_back({rest.substr(0, arrow), parse_json_strict(rest.substr(arrow + 4))});
        } else if (has("// expect bridge: ")) {
            c.bridge_calls.push_back(text("// expect bridge: "));
        } else if (has("// expect: ")) {
            c.output.push_back(unescape_breaks(text("// expect: ")));
        } else if (has("// answer: ")) {
            c.answers.push_back(parse_json_strict(after(l, "// answer: ")));
        } else if (has("// setup: ")) {
            c.setup.push_back(after(l, "// setup: "));
        } else if (has("// options: ")) {
            std::istringstream words(after(l, "// options: "));
            for (std::string w; words >> w;) c.options.push_back(w);
        }
    }
    if (!cases.empty()) cases.back().last = lines.size();
    return cases;
}

// An empty text gives an empty list, "A,,B" gives three parts with an empty one in the middle, and
// "A," gives just A.
std::vector<std::string> split_commas(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string part; std::getline(in, part, ',');) out.push_back(part);
    return out;
}

// Picks the JSON type by the value stored in each row, not by the declared column, so text in a
// numeric column appears as a string.
Json rows_of(db::Connection& conn, const std::string& sql) {
    Json rows = Json::array();
    auto st = conn.prepare(sql);
    while (st.step()) {
        Json row = Json::array();
        for (int i = 0; i < st.column_count(); ++i) {
            switch (st.column_type(i)) {
                case SQLITE_NULL: row.push_back(nullptr); break;
                case SQLITE_INTEGER: row.push_back(st.get_int(i)); break;
                case SQLITE_FLOAT: row.push_back(st.get_double(i)); break;
                default: row.push_back(st.get_text(i));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Answers an empty text when the case passes. Mismatches are collected instead of ending the
// check, so one run reports them together; exceptions are left to the caller.
std::string run_case(const Case& c, const std::vector<std::string>& lines) {
    TempDir dir;
    const fs::path db_path = dir / "fixture.db";
    {
        // The connection lives only in this block and is closed before the macro run is handed the
        // path.
        auto conn = db::open_collection_connection(db_path);
        db::init_schema(conn);
        conn.exec(kMacroCaseFixtureSql);
        for (const auto& sql : c.setup) conn.exec(sql);
    }
    std::string code;
    for (size_t i = 0; i < lines.size(); ++i) code += (i >= c.first && i < c.last ? lines[i] : "") + "\n";

    MacroRunInputs in;
    in.database_path = db_path;
    in.code = code;
    in.module_dir = source_path("tests/macros/modules");
    in.saved_presets = parse_json_strict(kMacroCasePresetsJson);
    bool with_ui = true;
    // Created even without fake-browser, so that the comparison of calls below also works for
    // cases that use no bridge.
    auto bridge = std::make_shared<RecordingBridge>();
    for (const auto& o : c.options) {
        if (o == "dry-run") in.dry_run = true;
        else if (o == "no-ui") with_ui = false;
        else if (o == "allow-browser") in.allow_browser_control = true;
        else if (o == "fake-browser") in.browser_bridge = [bridge](const std::shared_ptr<RunCancel>&) { return bridge; };
        else if (o.starts_with("home=")) {
            // "home=50.0,8.0" gives latitude 50.0 and longitude 8.0. A missing second number makes
            // at() throw, which the caller reports as a failure of this case.
            auto parts = split_commas(o.substr(5));
            in.home = std::make_pair(std::stod(parts.at(0)), std::stod(parts.at(1)));
        } else if (o.starts_with("filtered=")) in.filtered_codes = split_commas(o.substr(9));
        else if (o.starts_with("selected=")) in.selected_codes = split_commas(o.substr(9));
        else return "unknown option " + o;
    }
    // Copies, because the case is const and the popup handler uses the queues up. They are
    // declared outside the if since the handler holds them by reference during the run.
    std::deque<Json> answers = c.answers;
    std::deque<Json> expected_requests = c.requests;
    std::vector<std::string> problems;
    if (with_ui) {
        in.ui = [&](const MacroUiRequest& request) -> MacroUiAnswer {
            Json payload = parse_json_strict(macro_ui_request_json(request));
            // Only the prefix of the id is checked; the id is then removed so that expectations
            // need not state it.
            if (!payload["requestId"].get<std::string>().starts_with("macro_ui_")) problems.push_back("bad request id");
            payload.erase("requestId");
            // Once the expected requests are used up, further popups are not compared. A mismatch
            // also takes its entry off the queue, so later requests still meet their own
            // expectation.
            if (!expected_requests.empty()) {
                if (payload != expected_requests.front())
                    problems.push_back("request " + to_json_text(payload) + "\n    expected " + to_json_text(expected_requests.front()));
                expected_requests.pop_front();
            }
            // Without a scripted answer left, the popup counts as cancelled.
            if (answers.empty()) return MacroUiResponse{"cancel", Json::object(), true};
            Json a = answers.front();
            answers.pop_front();
            // The short form is [cancelled, button, values] with optional values: [false, "ok"]
            // means the button ok, no values and not cancelled. An object names the same parts.
            if (a.is_array()) return MacroUiResponse{a[1].get<std::string>(), a.size() > 2 ? a[2] : Json::object(), a[0].get<bool>()};
            return MacroUiResponse{a.at("button").get<std::string>(), a.value("values", Json::object()), a.at("cancelled").get<bool>()};
        };
    }
    MacroRunResult r = run_macro_script(in, std::make_shared<RunCancel>());
    const Json answer = r.to_json();

    if (c.error) {
        if (r.success) problems.push_back("expected error " + *c.error + ", run succeeded");
        else if (r.error != c.error) problems.push_back("error\n    got      " + r.error.value_or("<none>") + "\n    expected " + *c.error);
    } else if (!r.success) {
        problems.push_back("run failed: " + r.error.value_or("<no text>"));
    }
    // Checked for failed runs too, so a case that expects an error must also list the lines
    // printed before it.
    if (r.output != c.output) {
        std::string got, want;
        for (const auto& l : r.output) got += "\n      " + l;
        for (const auto& l : c.output) want += "\n      " + l;
        problems.push_back("output\n    got:" + got + "\n    expected:" + want);
    }
    if (bridge->calls != c.bridge_calls) {
        std::string got, want;
        for (const auto& l : bridge->calls) got += "\n      " + l;
        for (const auto& l : c.bridge_calls) want += "\n      " + l;
        problems.push_back("bridge calls\n    got:" + got + "\n    expected:" + want);
    }
    // An expected null is met by a member that is null or absent; other values need the member to
    // be present.
    for (const auto& [key, value] : c.members) {
        auto it = answer.find(key);
        if (it == answer.end() ? !value.is_null() : *it != value)
            problems.push_back(fmt::format("member {}: got {}, expected {}", key,
                                           it == answer.end() ? "<absent>" : to_json_text(*it), to_json_text(value)));
    }
    // What remains here belongs to popups the macro never opened.
    if (!expected_requests.empty()) problems.push_back(fmt::format("{} expected requests not made", expected_requests.size()));
    if (!c.db.empty()) {
        auto conn = db::Connection::open(db_path);
        for (const auto& e : c.db) {
            Json rows = rows_of(conn, e.sql);
            if (rows != e.rows) problems.push_back("db " + e.sql + "\n    got      " + to_json_text(rows) + "\n    expected " + to_json_text(e.rows));
        }
    }
    std::string text;
    for (const auto& p : problems) text += "\n  " + p;
    return text;
}

}  // namespace

std::vector<std::string> run_macro_case_file(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::vector<std::string> failures;
    // Runs outside the try below, so an exception from reading the directives leaves this function
    // instead of failing a single case.
    const auto cases = split_cases(lines);
    // A file that cannot be opened also yields no lines, and this keeps it from passing unnoticed.
    if (cases.empty()) failures.push_back("no cases in " + file.string());
    for (const auto& c : cases) {
        std::string problems;
        // An exception fails only its own case, and the cases after it still run.
        try {
            problems = run_case(c, lines);
        } catch (const std::exception& e) {
            problems = std::string("\n  exception: ") + e.what();
        }
        if (!problems.empty()) failures.push_back(fmt::format("case '{}' (line {}):{}", c.name, c.first + 1, problems));
    }
    return failures;
}

}  // namespace sorvane::testing
