#pragma once
// Project-GC CSV files: the rows of a list downloaded from the site, read
// into the four facts the import brings into stored caches.
//
//   ProjectGcCsvRead read = imports::read_project_gc_csv(bytes);  // UserError on a file without data or code column
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::imports {

struct ProjectGcCsvRow {
    std::optional<std::int64_t> favorite_points;  // a usable count (0 or more)
    std::string gc_code;                          // trimmed, ASCII upper case, 1 to 20 of A-Z 0-9 - _
    bool archived = false;
    bool disabled = false;
    bool found = false;
};

struct ProjectGcCsvRead {
    std::vector<ProjectGcCsvRow> rows;
    std::uint64_t data_rows = 0;  // non-blank rows after the header (rows + skipped)
    std::uint64_t skipped = 0;    // data rows without a usable code
    std::vector<std::string> warnings;
};

// The file's bytes: UTF-8, else ISO 8859-1; a UTF-8 byte-order mark is dropped.
std::string decode_project_gc_text(std::string_view bytes);

// ";" when the first line holding either has more semicolons than commas, else ",".
char detect_csv_delimiter(std::string_view text);

ProjectGcCsvRead read_project_gc_csv(std::string_view bytes);

// The mark columns' truth test: 1, J, Y, JA, YES, TRUE, WAHR in any ASCII case.
bool is_truthy_csv_value(std::string_view field);

}  // namespace sorvane::imports
