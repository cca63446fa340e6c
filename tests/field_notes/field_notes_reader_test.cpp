/*
 * Checks how the bytes of a field-notes file turn into entries and warnings. The helpers build one
 * text in several encodings and print a result as plain lines, so that a whole read compares as
 * one string. The tests go from the encoding, through UTF-16 decoding on its own, to the rules for
 * single lines.
 */
#include "field_notes/field_notes_reader.h"

#include <gtest/gtest.h>

namespace sorvane::field_notes {
namespace {

// Widening each byte to a 16-bit unit is enough, since ISO 8859-1 values equal the first 256
// Unicode code points.
std::string utf16(std::string_view utf8_ascii_or_latin, ByteOrder order, bool mark) {
    // Test texts are ASCII plus ä (U+00E4) written as \xE4 in ISO 8859-1 form here.
    std::string bytes = mark ? (order == ByteOrder::LittleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (const char c : utf8_ascii_or_latin) {
        // The length 2 in `append` is needed because one of the two bytes may be NUL, which would
        // end a C string.
        const char unit[2] = {static_cast<char>(c), '\0'};
        if (order == ByteOrder::LittleEndian) bytes.append(unit, 2); else { bytes += '\0'; bytes += c; }
    }
    return bytes;
}

std::string latin1_to_utf8_text(std::string_view latin) {
    std::string out;
    for (const char c : latin) {
        // `char` may be signed, and ä would then be negative and pass as ASCII in the comparison
        // with 0x80.
        const auto b = static_cast<unsigned char>(c);
        // Two bytes are enough up to 0xFF: 0xE4 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x24 = 0xA4.
        if (b < 0x80) out += c; else { out += static_cast<char>(0xC0 | (b >> 6)); out += static_cast<char>(0x80 | (b & 0x3F)); }
    }
    return out;
}

// Prints one line for each entry, with `-` for a missing date, and then the warnings behind `!`. A
// test thus sees unexpected entries and warnings too.
std::string describe(const FieldNotesRead& read) {
    std::string text;
    for (const FieldNoteEntry& e : read.entries)
        text += e.gc_code + "|" + e.date_text + "|" + e.log_type + "|" + e.text + "|" + e.date.value_or("-") + "|" +
                (e.found ? "found" : "other") + "\n";
    for (const std::string& w : read.warnings) text += "! " + w + "\n";
    return text;
}

TEST(FieldNotesReader, EveryEncodingGivesTheSameEntries) {
    const std::string latin = "GC12345,2024-05-01T14:30Z,Found it,\"Sch\xF6n, \"\"gro\xDF\"\"\"\r\nGC2,2024-05-02,Write note,\xE4\n";
    const std::string utf8 = latin1_to_utf8_text(latin);
    const std::string expected = describe(read_field_notes(utf8));
    // The UTF-8 result is pinned to literal text first. An error shared by all encodings would
    // otherwise go unnoticed in the comparisons below.
    ASSERT_EQ(expected,
              "GC12345|2024-05-01T14:30Z|Found it|Sch\xC3\xB6n, \"gro\xC3\x9F\"|2024-05-01|found\n"
              "GC2|2024-05-02|Write note|\xC3\xA4|2024-05-02|other\n");
    // Without a mark the encoding has to be found from the bytes. In the last row 0xF6 followed by
    // `n` is not valid UTF-8, so the text is read as ISO 8859-1.
    const std::vector<std::pair<const char*, std::string>> files{
        {"UTF-16LE with mark", utf16(latin, ByteOrder::LittleEndian, true)},
        {"UTF-16LE without mark", utf16(latin, ByteOrder::LittleEndian, false)},
        {"UTF-16BE with mark", utf16(latin, ByteOrder::BigEndian, true)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8},
        {"ISO 8859-1", latin},
    };
    for (const auto& [name, bytes] : files) EXPECT_EQ(describe(read_field_notes(bytes)), expected) << name;
}

TEST(FieldNotesReader, Utf16Decoding) {
    // The units D83D and DE00 form a surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The
    // explicit lengths keep the NUL bytes in the inputs.
    EXPECT_EQ(decode_utf16(std::string("A\0\x3D\xD8\x00\xDE", 6), ByteOrder::LittleEndian), "A\xF0\x9F\x98\x80");
    // Only the lone surrogate is replaced; the unit after it is still read as a character.
    EXPECT_EQ(decode_utf16(std::string("\x3D\xD8" "A\0", 4), ByteOrder::LittleEndian), "\xEF\xBF\xBD" "A") << "lone high";
    EXPECT_EQ(decode_utf16(std::string("\x00\xDE", 2), ByteOrder::LittleEndian), "\xEF\xBF\xBD") << "lone low";
    EXPECT_EQ(decode_utf16(std::string("\0A\0B\0", 5), ByteOrder::BigEndian), "AB") << "odd last byte dropped";
    EXPECT_EQ(decode_utf16(std::string("\xD8\x3D", 2), ByteOrder::BigEndian), "\xEF\xBF\xBD") << "high at the end";
    // The mark settles the encoding, so a bad byte is replaced here and does not switch the text
    // to ISO 8859-1.
    EXPECT_EQ(decode_field_notes_bytes("\xEF\xBB\xBF" "a\xFF"), "a\xEF\xBF\xBD") << "marked UTF-8 is repaired";
}

TEST(FieldNotesReader, LinesAreTestedInOrder) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"comment, blank, commas only and header pass silently",
         "Cache,Datum,Typ\n# Kommentar\n\n,,,\n , x, y\nGC1,2024-01-01,Found it\n", "GC1|2024-01-01|Found it||2024-01-01|found\n"},
        {"a header name on line 2 is a note", "GC1,d,Note\nCache,d,Note\n",
         "GC1|d|Note||-|other\nCACHE|d|Note||-|other\n"},
        {"too few fields", "GC1,2024-01-01\n", "! Zeile 1: Zu wenige Spalten (2).\n"},
        {"bad code as written", " gc 1 ,d,Note\nGC\xC3\xA4,d,Note\n",
         "! Zeile 1: Ungültiger Cache-Code 'gc 1'.\n! Zeile 2: Ungültiger Cache-Code 'GC\xC3\xA4'.\n"},
        {"code characters", "gc-12_ab,d,Note\n", "GC-12_AB|d|Note||-|other\n"},
        {"missing type", "GC1,d,  \n", "! Zeile 1: Log-Typ fehlt für GC1.\n"},
        {"dates", "GC1,01.05.2024,Found\nGC2,,Attended\nGC3,2024-13-99x,Gefunden\n",
         "GC1|01.05.2024|Found||-|found\nGC2||Attended||-|found\nGC3|2024-13-99x|Gefunden||2024-13-99|found\n"},
        {"unquoted commas join the text", "GC1,d,Note, eins,zwei ,drei \n", "GC1|d|Note|eins,zwei ,drei|-|other\n"},
        {"quote after blanks opens", "GC1,d,Note, \"a,b\"\n", "GC1|d|Note|a,b|-|other\n"},
        {"found types", "GC1,d,WEBCAM PHOTO TAKEN\nGC2,d,found it\nGC3,d,Didn't find it\n",
         "GC1|d|WEBCAM PHOTO TAKEN||-|found\nGC2|d|found it||-|found\nGC3|d|Didn't find it||-|other\n"},
        {"leading BOM characters of a field", "\xEF\xBB\xBF\xEF\xBB\xBFGC1,d,Note\n", "GC1|d|Note||-|other\n"},
        {"line numbers count non-blank lines", "\n\nGC1\n\nGC2,d\n",
         "! Zeile 1: Zu wenige Spalten (1).\n! Zeile 2: Zu wenige Spalten (2).\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldNotesRead read = read_field_notes(c.text);
        EXPECT_EQ(describe(read), c.expected);
        // Each skipped line has exactly one warning, and lines that pass silently are not counted
        // as skipped.
        EXPECT_EQ(read.skipped, read.warnings.size());
    }
}

}  // namespace
}  // namespace sorvane::field_notes
