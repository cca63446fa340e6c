// Field-notes bytes to entries: nothing may be thrown, every warning is one of
// the three line texts, every entry obeys the line rules, and the counts add
// up (entries + skipped ≤ non-blank lines, one warning per skipped line).
#include "field_notes/field_notes_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool is_code(const std::string& code) {
    if (code.empty()) return false;
    for (const char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return true;
}

bool is_line_warning(const std::string& text) {
    if (text.rfind("Zeile ", 0) != 0) return false;
    return text.find(": Zu wenige Spalten (") != std::string::npos ||
           text.find(": Ungültiger Cache-Code '") != std::string::npos ||
           text.find(": Log-Typ fehlt für ") != std::string::npos;
}

bool is_date(const std::string& date) {
    if (date.size() != 10) return false;
    for (std::size_t i = 0; i < 10; ++i)
        if ((i == 4 || i == 7) ? date[i] != '-' : (date[i] < '0' || date[i] > '9')) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sorvane::field_notes;
    const FieldNotesRead read = read_field_notes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (read.entries.size() + read.skipped > read.non_blank_lines) std::abort();
    if (read.warnings.size() != read.skipped) std::abort();
    for (const std::string& warning : read.warnings)
        if (!is_line_warning(warning)) std::abort();
    for (const FieldNoteEntry& entry : read.entries) {
        if (!is_code(entry.gc_code) || entry.log_type.empty()) std::abort();
        if (entry.date && (!is_date(*entry.date) || entry.date_text.compare(0, 10, *entry.date) != 0)) std::abort();
    }
    return 0;
}
