/*
 * Turns the bytes of a CSV file into rows of a code, an optional count and three marks.
 * read_project_gc_csv decodes to UTF-8, chooses the delimiter, splits, passes over leading blank
 * rows and settles the columns from the first row that holds something. That row is a header with
 * a code column or, failing that, already data in the fixed layout. Every non-blank data row then
 * goes through read_row, which adds a result or counts a skip. No state outlives a call.
 */
#include "imports/project_gc_csv.h"

#include "core/user_error.h"
#include "util/ascii_text.h"
#include "util/delimited_text.h"
#include "util/gc_code.h"
#include "util/unicode_text.h"

#include <array>
#include <charconv>

namespace sorvane::imports {
namespace {

// Least row width at which the fixed positions are used. The highest of them is 29, so a row of 30
// fields holds them all.
constexpr std::size_t kPositionalFields = 30;
constexpr const char* kNoCodeColumn =
    "Keine gültige Project-GC-CSV erkannt: Spalte \u201eGC-Code\u201c wurde in der Kopfzeile nicht gefunden.";

// A column that may be missing. The index counts only while read is true, which keeps 0 usable as
// a real position, as for found in the fixed layout.
struct Column {
    bool read = false;
    std::size_t index = 0;
};

// The code column has no read flag: without one, header_columns returns nothing and no row is read
// by these columns.
struct Columns {
    std::size_t code = 0;
    Column favorite_points, archived, disabled, found;
};

// The positional layout of the site's full export.
Columns positional_columns() {
    return Columns{2, {true, 24}, {true, 27}, {true, 29}, {true, 0}};
}

std::string header_name(std::string_view cell) {
    // Trimmed before and after the quotes go, so blanks outside and inside them both vanish: a
    // cell holding " GC-Code " with its quotes becomes gc-code.
    std::string_view name = trim_white_space(cell);
    while (!name.empty() && name.front() == '"') name.remove_prefix(1);
    while (!name.empty() && name.back() == '"') name.remove_suffix(1);
    return ascii_lower(trim_white_space(name));
}

// The leftmost matching column wins; the order of the accepted names has no effect. They must be
// in lower case, since header_name has lowered the cells.
template <std::size_t N>
std::optional<std::size_t> find_header(const std::vector<std::string>& names, const std::array<const char*, N>& accepted) {
    for (std::size_t i = 0; i < names.size(); ++i)
        for (const char* name : accepted)
            if (names[i] == name) return i;
    return std::nullopt;
}

// The header's columns, or absent when it names no code column.
std::optional<Columns> header_columns(const DelimitedRow& header) {
    std::vector<std::string> names;
    for (const std::string& cell : header) names.push_back(header_name(cell));
    const auto code = find_header(names, std::array{"code", "gccode", "gc-code", "gc code"});
    if (!code) return std::nullopt;
    const bool positional = header.size() >= kPositionalFields;
    const Columns layout = positional_columns();
    // A column found by name comes first. Only a header of 30 or more cells falls back to the
    // fixed position: without a known name for favourite points it reads index 24, while a header
    // of 5 cells leaves them unread.
    const auto pick = [&](std::optional<std::size_t> found, const Column& fallback) {
        if (found) return Column{true, *found};
        return positional ? fallback : Column{};
    };
    Columns columns;
    columns.code = *code;
    columns.favorite_points =
        pick(find_header(names, std::array{"fp", "fav", "favorites", "favoritenpunkte", "favorite points"}),
             layout.favorite_points);
    columns.archived = pick(find_header(names, std::array{"archived", "archiviert", "archivierte"}), layout.archived);
    columns.disabled = pick(find_header(names, std::array{"disabled", "deaktiviert", "deaktivierte"}), layout.disabled);
    columns.found = pick(find_header(names, std::array{"found", "gefunden"}), layout.found);
    return columns;
}

bool is_ascii_alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A header row of the positional layout is itself a data row with a GC code at index 2.
bool is_positional_data_row(const DelimitedRow& row) {
    // Narrower than the test for storable codes, because this row decides whether a file without a
    // known header is read at all. A heading such as "GC-Name" at index 2 fails on its hyphen and
    // is not taken for data.
    if (row.size() < kPositionalFields) return false;
    const std::string code = normalized_gc_code(row[2]);
    if (code.size() < 3 || code.size() > 16 || code.rfind("GC", 0) != 0) return false;
    for (char c : code)
        if (!is_ascii_alnum(c)) return false;
    return true;
}

// Null for a column that isn't read and for a row too short to reach it; read_row then keeps the
// field's default.
const std::string* field_at(const DelimitedRow& row, const Column& column) {
    return column.read && column.index < row.size() ? &row[column.index] : nullptr;
}

// Every white-space character is dropped, wherever it stands ("1 234", also
// with a no-break space); the rest must be a count of 0 or more.
std::optional<std::int64_t> favorite_points(std::string_view field) {
    std::string digits;
    for (std::size_t i = 0; i < field.size();) {
        // The lead byte gives the character's length, so a no-break space (C2 A0) is tested as one
        // two-byte character and dropped whole. At the end of the field substr shortens the piece
        // instead of reading past it.
        const auto lead = static_cast<unsigned char>(field[i]);
        const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view character = field.substr(i, length);
        if (!trim_white_space(character).empty()) digits.append(character);
        i += length;
    }
    std::string_view number = digits;
    // from_chars takes no plus sign, so one is removed here; a second one makes the field
    // unusable.
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    if (number.empty() || number.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole text must be used up: "1.5" stops at the dot and gives no value, and neither does
    // a number too large for 64 bits.
    if (error != std::errc() || end != number.data() + number.size() || value < 0) return std::nullopt;
    return value;
}

void read_row(const DelimitedRow& row, const Columns& columns, ProjectGcCsvRead& read) {
    // Counted before the code is tested, which keeps data_rows equal to rows plus skipped.
    ++read.data_rows;
    const std::string_view code = columns.code < row.size() ? trim_white_space(row[columns.code]) : std::string_view{};
    if (!is_storable_gc_code(code)) {
        ++read.skipped;
        return;
    }
    ProjectGcCsvRow result;
    result.gc_code = normalized_gc_code(code);
    // An unusable count leaves the field absent but keeps the row, so its marks still reach the
    // import.
    if (const std::string* fp = field_at(row, columns.favorite_points)) result.favorite_points = favorite_points(*fp);
    if (const std::string* mark = field_at(row, columns.archived)) result.archived = is_truthy_csv_value(*mark);
    if (const std::string* mark = field_at(row, columns.disabled)) result.disabled = is_truthy_csv_value(*mark);
    if (const std::string* mark = field_at(row, columns.found)) result.found = is_truthy_csv_value(*mark);
    read.rows.push_back(std::move(result));
}

}  // namespace

std::string decode_project_gc_text(std::string_view bytes) {
    if (!is_valid_utf8(bytes)) return latin1_to_utf8(bytes);
    // Left in place, the mark would stick to the first header cell, and a leading "Code" would no
    // longer match.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return std::string(bytes);
}

char detect_csv_delimiter(std::string_view text) {
    // Delimiters and line breaks inside quotes don't count. The line a;"b,c,d";e has two
    // semicolons and no comma, so the answer is ';'. A tie gives ','.
    bool quoted = false;
    std::size_t commas = 0, semicolons = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote inside a quoted field is a literal quote; skipping its second half
            // keeps the field open.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                ++i;
            } else if (c == '"') {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            ++commas;
        } else if (c == ';') {
            ++semicolons;
        } else if (c == '\r' || c == '\n') {
            // A line with neither character, such as a title above the header, is passed over and
            // the count goes on into the next line.
            if (commas + semicolons > 0) break;
        }
    }
    return semicolons > commas ? ';' : ',';
}

bool is_truthy_csv_value(std::string_view field) {
    const std::string value = ascii_upper(trim_white_space(field));
    for (const char* yes : {"1", "J", "Y", "JA", "YES", "TRUE", "WAHR"})
        if (value == yes) return true;
    return false;
}

ProjectGcCsvRead read_project_gc_csv(std::string_view bytes) {
    const std::string text = decode_project_gc_text(bytes);
    std::vector<DelimitedRow> rows = split_delimited_text(text, detect_csv_delimiter(text), QuoteOpening::FirstCharacter);
    std::size_t header = 0;
    while (header < rows.size() && is_blank_row(rows[header])) ++header;
    if (header == rows.size()) throw UserError("Die CSV-Datei enthält keine Daten.");

    std::optional<Columns> columns = header_columns(rows[header]);
    std::size_t first_data = header + 1;
    if (!columns) {
        if (!is_positional_data_row(rows[header])) throw UserError(kNoCodeColumn);
        columns = positional_columns();
        // The row just tested is data itself, so reading starts on it and not after it.
        first_data = header;
    }
    ProjectGcCsvRead read;
    for (std::size_t i = first_data; i < rows.size(); ++i)
        if (!is_blank_row(rows[i])) read_row(rows[i], *columns, read);
    // Data rows without one usable code are no error, only a warning; a file with nothing but a
    // header gives neither.
    if (read.rows.empty() && read.skipped > 0) read.warnings.push_back("Keine gültigen GC-Codes in der CSV-Datei gefunden.");
    return read;
}

}  // namespace sorvane::imports
