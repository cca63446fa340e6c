/*
 * Turns the bytes of a field-notes file into entries and German warnings. The bytes are decoded to
 * UTF-8 as a whole, then split at commas into rows, and each row that is not blank goes through
 * read_line, which ignores it, rejects it with a warning or appends one entry. A rejected row does
 * not stop the rows after it. The number in a warning counts non-blank rows, so it falls behind
 * the line number of an editor once the file has blank lines.
 */
#include "field_notes/field_notes_reader.h"

#include "util/ascii_text.h"
#include "util/delimited_text.h"
#include "util/gc_code.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

namespace sorvane::field_notes {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Checks the places of digits and dashes, not the calendar, and ignores what follows:
// "2024-05-01T10:20Z" gives "2024-05-01".
std::optional<std::string> leading_date(std::string_view text) {
    if (text.size() < 10) return std::nullopt;
    for (std::size_t i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != '-' : !is_digit(text[i])) return std::nullopt;
    }
    return std::string(text.substr(0, 10));
}

// The whole type must match, ASCII case ignored; a longer text that merely contains "found" does
// not count.
bool is_found_type(std::string_view type) {
    const std::string lower = ascii_lower(type);
    for (const char* found : {"found it", "attended", "gefunden", "found", "webcam photo taken"})
        if (lower == found) return true;
    return false;
}

bool is_header(std::string_view first) {
    const std::string lower = ascii_lower(first);
    for (const char* name : {"code", "cache", "gccode", "gc_code", "gc code", "waypoint"})
        if (lower == name) return true;
    return false;
}

std::string_view without_leading_bom(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    while (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    return text;
}

void read_line(const DelimitedRow& fields, std::uint64_t n, FieldNotesRead& read) {
    // Trimmed twice because white space can stand before and behind the mark. The row needs at
    // least one field, as this runs before the column count is checked.
    const std::string_view first = trim_white_space(without_leading_bom(trim_white_space(fields[0])));
    if (first.empty() || first.front() == '#' || (n == 1 && is_header(first))) return;
    // One warning per rejected row, so skipped equals the number of warnings. Rows ignored above
    // (empty code, '#', header) count in neither.
    const auto reject = [&](std::string warning) {
        read.warnings.push_back(std::move(warning));
        ++read.skipped;
    };
    if (fields.size() < 3) return reject(fmt::format("Zeile {}: Zu wenige Spalten ({}).", n, fields.size()));
    for (char c : first)
        if (!is_gc_code_character(c)) return reject(fmt::format("Zeile {}: Ungültiger Cache-Code '{}'.", n, first));
    FieldNoteEntry entry;
    entry.gc_code = normalized_gc_code(first);
    entry.date_text = std::string(trim_white_space(fields[1]));
    entry.date = leading_date(entry.date_text);
    entry.log_type = std::string(trim_white_space(fields[2]));
    if (entry.log_type.empty()) return reject(fmt::format("Zeile {}: Log-Typ fehlt für {}.", n, entry.gc_code));
    std::string text;
    // Puts back the commas an unquoted text lost in the split: the fields "Nice" and "quick"
    // become "Nice,quick" again.
    for (std::size_t i = 3; i < fields.size(); ++i) {
        if (i > 3) text += ',';
        text += fields[i];
    }
    entry.text = std::string(trim_white_space(text));
    entry.found = is_found_type(entry.log_type);
    read.entries.push_back(std::move(entry));
}

}  // namespace

std::string decode_utf16(std::string_view bytes, ByteOrder order) {
    std::string text;
    text.reserve(bytes.size());
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return order == ByteOrder::LittleEndian ? static_cast<char32_t>(a | (b << 8)) : static_cast<char32_t>((a << 8) | b);
    };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t u = 0; u < units; ++u) {
        const char32_t high = unit(u * 2);
        // A pair of surrogates is one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // U+1F600. The test of u + 1 keeps unit() from reading past the end.
        if (high >= 0xD800 && high <= 0xDBFF && u + 1 < units) {
            const char32_t low = unit((u + 1) * 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(text, static_cast<UChar32>(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00)));
                // The low half is used up; without this step it would come round again as an
                // unpaired surrogate.
                ++u;
                continue;
            }
        }
        append_utf8(text, high >= 0xD800 && high <= 0xDFFF ? 0xFFFD : static_cast<UChar32>(high));
    }
    return text;
}

std::string decode_field_notes_bytes(std::string_view bytes) {
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return decode_utf16(bytes.substr(2), ByteOrder::LittleEndian);
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return decode_utf16(bytes.substr(2), ByteOrder::BigEndian);
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        std::string text(bytes.substr(3));
        repair_utf8(text);
        return text;
    }
    // Unmarked little-endian UTF-16 shows as zero bytes in second and fourth place, "GC" being 47
    // 00 43 00. This has to precede the UTF-8 test, because zero bytes are valid UTF-8.
    if (bytes.size() >= 4 && bytes[0] != 0 && bytes[1] == 0 && bytes[2] != 0 && bytes[3] == 0)
        return decode_utf16(bytes, ByteOrder::LittleEndian);
    if (is_valid_utf8(bytes)) return std::string(bytes);
    return latin1_to_utf8(bytes);
}

FieldNotesRead read_field_notes(std::string_view bytes) {
    const std::string text = decode_field_notes_bytes(bytes);
    FieldNotesRead read;
    for (const DelimitedRow& line : split_delimited_text(text, ',', QuoteOpening::AfterWhiteSpace)) {
        if (is_blank_row(line)) continue;
        read_line(line, ++read.non_blank_lines, read);
    }
    return read;
}

}  // namespace sorvane::field_notes
