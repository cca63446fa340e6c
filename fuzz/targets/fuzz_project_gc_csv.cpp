// Project-GC CSV bytes to rows: only the reader's two German errors may come
// out, every code kept obeys the code rule, and every data row is either a
// row or skipped.
#include "core/user_error.h"
#include "imports/project_gc_csv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool code_obeys_the_rule(const std::string& code) {
    if (code.empty() || code.size() > 20) return false;
    for (const char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace sorvane::imports;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const ProjectGcCsvRead read = read_project_gc_csv(bytes);
        if (read.rows.size() + read.skipped != read.data_rows) std::abort();
        for (const ProjectGcCsvRow& row : read.rows) {
            if (!code_obeys_the_rule(row.gc_code)) std::abort();
            if (row.favorite_points && *row.favorite_points < 0) std::abort();
        }
        if (read.warnings.size() > 1) std::abort();
        if (!read.warnings.empty() &&
            (read.warnings[0] != "Keine gültigen GC-Codes in der CSV-Datei gefunden." || !read.rows.empty()))
            std::abort();
    } catch (const sorvane::UserError& e) {
        const std::string text = e.what();
        if (text != "Die CSV-Datei enthält keine Daten." &&
            text != "Keine gültige Project-GC-CSV erkannt: Spalte \u201eGC-Code\u201c wurde in der Kopfzeile nicht gefunden.")
            std::abort();
    }
    return 0;
}
