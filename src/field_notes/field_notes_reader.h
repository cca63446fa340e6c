#pragma once
// Field-notes files (geocache_visits.txt): one note per line, GC code, date,
// log type and an optional text, separated by commas, in whatever encoding
// the device wrote.
//
//   FieldNotesRead read = field_notes::read_field_notes(bytes);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::field_notes {

struct FieldNoteEntry {
    std::string gc_code;    // trimmed, leading U+FEFF removed, ASCII upper case
    std::string date_text;  // the second field trimmed, as written
    std::string log_type;   // trimmed, never empty
    std::string text;       // the fourth and later fields joined with "," and trimmed
    std::optional<std::string> date;  // YYYY-MM-DD from the start of date_text
    bool found = false;
};

struct FieldNotesRead {
    std::vector<FieldNoteEntry> entries;
    std::vector<std::string> warnings;
    std::uint64_t skipped = 0;         // lines rejected with a warning
    std::uint64_t non_blank_lines = 0;
};

enum class ByteOrder { LittleEndian, BigEndian };

// UTF-16 in the given order; a last odd byte is dropped, unpaired surrogates become U+FFFD.
std::string decode_utf16(std::string_view bytes, ByteOrder order);

// The text of a file: byte-order marks, UTF-16 without a mark, UTF-8, else ISO 8859-1. Never fails.
std::string decode_field_notes_bytes(std::string_view bytes);

FieldNotesRead read_field_notes(std::string_view bytes);

}  // namespace sorvane::field_notes
