// A Lab log list page's answer as the import reads it: any JSON text that
// parses becomes a page without failing, and every date the page's texts give
// is a valid day of 2000 to 2100 in the stored form.
#include "browser/labs/lab_dates.h"
#include "browser/labs/labs_page.h"
#include "util/json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check_date(const std::optional<std::string>& date) {
    if (!date) return;
    const std::string& d = *date;
    if (d.size() != 20 || d.compare(10, 10, "T23:50:00Z") != 0 || d[4] != '-' || d[7] != '-') std::abort();
    const int year = std::stoi(d.substr(0, 4)), month = std::stoi(d.substr(5, 2)), day = std::stoi(d.substr(8, 2));
    if (year < 2000 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_date(sorvane::browser::labs::parse_lab_date(text, "de-DE"));
    check_date(sorvane::browser::labs::parse_lab_date(text, ""));
    sorvane::Json value;
    try {
        value = sorvane::parse_json_strict(text);
    } catch (const std::exception&) {
        return 0;
    }
    const auto page = sorvane::browser::labs::parse_labs_page(value);
    std::vector<sorvane::caches::LabFind> finds;
    sorvane::browser::labs::append_finds(page, finds);
    for (const auto& f : finds) check_date(f.found_date);
    (void)sorvane::browser::labs::page_signature(page);
    return 0;
}
