/*
 * Tests the reading of Project-GC CSV exports in two layers. The first group turns raw bytes into
 * rows of fields by decoding, finding the delimiter and splitting, and checks which marks count as
 * yes. The second group calls read_project_gc_csv on whole inputs and checks how columns are
 * found, by header or by position, which rows are kept, skipped or ignored, and which error or
 * warning results.
 */
#include "core/user_error.h"
#include "imports/project_gc_csv.h"
#include "util/delimited_text.h"

#include <gtest/gtest.h>

namespace sorvane::imports {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The delimiter is detected on the decoded text, not on the raw bytes, and the same text is then
// split. A quote opens a quoted field only as its first character.
Rows rows_of(std::string_view bytes) {
    const std::string text = decode_project_gc_text(bytes);
    return split_delimited_text(text, detect_csv_delimiter(text), QuoteOpening::FirstCharacter);
}

TEST(ProjectGcCsvText, BytesBecomeRowsAndFields) {
    struct Case {
        const char* name;
        std::string bytes;
        Rows rows;
    };
    // The more frequent delimiter wins and a tie goes to the comma: "a;b;c,d" has two semicolons
    // against one comma, "a;b;c,d,e" has two of each. The byte E4 followed by nothing is not valid
    // UTF-8, so that whole text is read as ISO 8859-1 and the three mark bytes become three
    // characters. The literals are split after \xBF because a following "a" would be taken as part
    // of the hex escape.
    const std::vector<Case> cases{
        {"commas, LF, final break", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"semicolons win", "a;b;c,d\n", {{"a", "b", "c,d"}}},
        {"two of each: comma", "a;b;c,d,e\n", {{"a;b;c", "d", "e"}}},
        {"first line without either does not decide", "titel\na;b\n", {{"titel"}, {"a", "b"}}},
        {"quoted delimiter and line break", "\"a,b\nc\",d", {{"a,b\nc", "d"}}},
        {"doubled quote", "\"sag \"\"hallo\"\"\",x", {{"sag \"hallo\"", "x"}}},
        {"quote after text is a character", "a\"b,c", {{"a\"b", "c"}}},
        {"blank before a quote keeps both quotes", " \"GC1\",x", {{" \"GC1\"", "x"}}},
        {"closing quote then text", "\"ab\"cd,e", {{"abcd", "e"}}},
        {"CR", "a,b\rc,d", {{"a", "b"}, {"c", "d"}}},
        {"CR LF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"blank row kept for the reader", "a\n\nb", {{"a"}, {""}, {"b"}}},
        {"UTF-8 mark dropped", "\xEF\xBB\xBF" "a,b", {{"a", "b"}}},
        {"ISO 8859-1 keeps its mark as characters", "\xEF\xBB\xBF" "a,\xE4", {{"\xC3\xAF\xC2\xBB\xC2\xBF" "a", "\xC3\xA4"}}},
        {"quote at the very end", "\"abc", {{"abc"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows_of(c.bytes), c.rows);
    }
}

// Marks are trimmed and compared without case. Among numbers just 1 counts, so 2 is a no, and so
// is an "x".
TEST(ProjectGcCsvText, TruthyMarks) {
    for (const char* yes : {"1", "j", " yes ", "Wahr", "TRUE", "ja", "Y"}) EXPECT_TRUE(is_truthy_csv_value(yes)) << yes;
    for (const char* no : {"x", "ok", "0", "N", "", "nein", "2"}) EXPECT_FALSE(is_truthy_csv_value(no)) << no;
}

std::string error_of(std::string_view bytes) {
    try {
        read_project_gc_csv(bytes);
    } catch (const UserError& e) {
        return e.what();
    }
    return "<no error>";
}

const std::string kNoColumn =
    "Keine gültige Project-GC-CSV erkannt: Spalte \u201eGC-Code\u201c wurde in der Kopfzeile nicht gefunden.";

// A row of 30 fields with the given values at their indexes.
std::string positional_row(std::initializer_list<std::pair<std::size_t, std::string>> values) {
    // Indexes must stay below 30, as nothing checks them. Values are joined without quoting, so a
    // comma inside one would shift the later fields. With GC34 at index 2 the row is two commas,
    // the code, then 27 more commas.
    std::vector<std::string> fields(30);
    for (const auto& [index, value] : values) fields[index] = value;
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) row += (i ? "," : "") + fields[i];
    return row + "\n";
}

TEST(ProjectGcCsvRead, HeadersAndLayouts) {
    const ProjectGcCsvRead quoted = read_project_gc_csv("\"GC Code\";\"Favoritenpunkte\";\"Archiviert\"\nGC1;1 234;ja\n");
    ASSERT_EQ(quoted.rows.size(), 1u);
    // The blank in "1 234" is a thousands separator and is removed.
    EXPECT_EQ(quoted.rows[0].favorite_points, 1234);
    EXPECT_TRUE(quoted.rows[0].archived);

    // Fewer than 30 fields and no favourite-point column: the counts are not read.
    const ProjectGcCsvRead narrow = read_project_gc_csv("code,name\nGC1,5\n");
    ASSERT_EQ(narrow.rows.size(), 1u);
    EXPECT_FALSE(narrow.rows[0].favorite_points);

    // 30 fields with a code column only: the other facts from their positions.
    const ProjectGcCsvRead wide = read_project_gc_csv(positional_row({{5, "gccode"}}) +
                                                      positional_row({{5, "GC7"}, {24, "12"}, {27, "1"}, {29, "0"}, {0, "yes"}}));
    ASSERT_EQ(wide.rows.size(), 1u);
    // The header places the code at index 5, and that beats the fixed position 2 used when there
    // is no header.
    EXPECT_EQ(wide.rows[0].gc_code, "GC7");
    EXPECT_EQ(wide.rows[0].favorite_points, 12);
    // The marks 1 at index 27 and yes at index 0 set archived and found; the 0 at index 29 leaves
    // disabled off.
    EXPECT_TRUE(wide.rows[0].archived && wide.rows[0].found && !wide.rows[0].disabled);

    // No header at all: a first row of the positional layout is data itself.
    const ProjectGcCsvRead headless = read_project_gc_csv(positional_row({{2, "gc12ab"}, {24, "3"}}) +
                                                          positional_row({{2, "GC34"}}));
    EXPECT_EQ(headless.rows.size(), 2u);
    EXPECT_EQ(headless.rows[0].gc_code, "GC12AB");

    // XY12 at the code position does not look like a code, so the row is taken for a header, and
    // one without a code column.
    EXPECT_EQ(error_of(positional_row({{2, "XY12"}})), kNoColumn);
    EXPECT_EQ(error_of("titel\nname,x\n"), kNoColumn) << "the first non-blank row is the header";
    // A byte order mark, line breaks and fields of blanks do not count as data.
    for (const char* empty : {"", "\xEF\xBB\xBF\r\n\n", " , \n"}) EXPECT_EQ(error_of(empty), "Die CSV-Datei enthält keine Daten.");
}

TEST(ProjectGcCsvRead, RowsAndTheirCounts) {
    const ProjectGcCsvRead read = read_project_gc_csv(
        "code,fp,disabled,found\n"
        "gc123ab,1\xC2\xA0" "234,1,WAHR\n"  // no-break space inside the count
        "GC 1,5,,\n"                         // inner blank: skipped
        "GC123456789012345678X,5,,\n"        // 21 characters: skipped
        " \"GC9\",5,,\n"                     // blank before the quote: skipped
        "GC-1_a,1.234,,\n"
        "GC2,-5\n"
        ",,,\n"                              // blank row: counted nowhere
        "GC3,99999999999999999999,x,ok\n");
    // Eight lines follow the header. The blank one is not counted, which leaves seven data rows:
    // four kept and three skipped.
    ASSERT_EQ(read.rows.size(), 4u);
    EXPECT_EQ(read.skipped, 3u);
    EXPECT_EQ(read.data_rows, 7u);
    EXPECT_EQ(read.rows[0].gc_code, "GC123AB");
    EXPECT_EQ(read.rows[0].favorite_points, 1234);
    EXPECT_TRUE(read.rows[0].disabled && read.rows[0].found);
    EXPECT_EQ(read.rows[1].gc_code, "GC-1_A");
    // The dot in "1.234" is not accepted as a thousands separator. The count stays empty, but the
    // row is kept.
    EXPECT_FALSE(read.rows[1].favorite_points);
    EXPECT_FALSE(read.rows[2].favorite_points) << "negative";
    EXPECT_FALSE(read.rows[3].favorite_points) << "beyond 64 bits";
    EXPECT_FALSE(read.rows[3].disabled || read.rows[3].found);
    EXPECT_TRUE(read.warnings.empty());

    // One data row without a valid code gives the warning, not an error.
    const ProjectGcCsvRead none = read_project_gc_csv("code\nGC 1\n");
    EXPECT_EQ(none.warnings, std::vector<std::string>{"Keine gültigen GC-Codes in der CSV-Datei gefunden."});
    EXPECT_TRUE(read_project_gc_csv("code\n").warnings.empty()) << "a header without data rows is no warning";
}

}  // namespace
}  // namespace sorvane::imports
