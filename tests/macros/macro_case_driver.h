#pragma once
// Runs macro case files through the real run (run_macro_script) on a fresh copy of a small collection.
//
// A file holds cases, each starting with a line "// case: NAME". Inside a case:
//   // expect: TEXT              an output line, in order (all lines of the output must be listed)
//   // expect bridge: TEXT       a call the fake browser bridge received, in order (all must be listed)
//   // expect error: TEXT        the run fails with exactly this error text (line breaks written as \n)
//   // expect result: KEY JSON   a member of the run's answer
//   // answer: JSON              what the scripted popup handle answers to the next request
//   // expect request: JSON      the payload of the next request (without its requestId)
//   // expect db: SQL => JSON    after the run, the rows of SQL (an array of arrays) on the collection
//   // setup: SQL               run on the fresh collection before the case
//   // options: WORDS            dry-run, no-ui, allow-browser, fake-browser (a recording bridge), home=LAT,LON, filtered=A,B, selected=A,B
// Without an error expectation the run must succeed. In an expectation "@" stands for the number of the
// line the comment is on, "@-N"/"@+N" for lines around it. Other cases' lines are blanked out, so positions
// are file positions.
#include <filesystem>
#include <string>
#include <vector>

namespace sorvane::testing {

// Runs every case of the file; answers one failure description per failed case.
std::vector<std::string> run_macro_case_file(const std::filesystem::path& file);

// SQL run on every fresh collection before a case (the fixture's rows).
extern const char* const kMacroCaseFixtureSql;
// The saved filter presets every case's run gets (two of one name).
extern const char* const kMacroCasePresetsJson;

}  // namespace sorvane::testing
