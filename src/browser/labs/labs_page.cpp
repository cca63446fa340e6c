/*
 * Turns the scrape script's JSON into plain structs and derives from them a comparable text and
 * the list of finds. Input of the wrong shape becomes empty text or an empty list instead of an
 * error, so the later steps need no checks of their own.
 */
#include "browser/labs/labs_page.h"

#include "browser/labs/lab_dates.h"
#include "util/unicode_text.h"

namespace sorvane::browser::labs {

namespace {

std::string text_field(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return {};
    return std::string(trim_white_space(it->get_ref<const std::string&>()));
}

// Returns a reference into `object`, which must outlive its use. The fallback is static so that
// the reference stays valid after the return.
const Json& list_field(const Json& object, const char* key) {
    static const Json kEmpty = Json::array();
    if (!object.is_object()) return kEmpty;
    auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : kEmpty;
}

}  // namespace

LabsPage parse_labs_page(const Json& value) {
    LabsPage page;
    page.lang = text_field(value, "lang");
    for (const auto& section_value : list_field(value, "sections")) {
        LabsSection section{text_field(section_value, "adventureTitle"), {}};
        for (const auto& item : list_field(section_value, "items"))
            section.items.push_back({text_field(item, "stageTitle"), text_field(item, "dateText")});
        page.sections.push_back(std::move(section));
    }
    return page;
}

std::string section_key(const LabsSection& section) {
    std::string key = lower_case_full(section.adventure_title);
    for (const auto& item : section.items)
        key += "|" + lower_case_full(item.stage_title) + "@" + lower_case_full(item.date_text);
    return key;
}

std::string page_signature(const LabsPage& page) {
    std::string signature;
    for (std::size_t i = 0; i < page.sections.size(); ++i) {
        if (i > 0) signature += "||";
        signature += section_key(page.sections[i]);
    }
    return signature;
}

// Adds to `finds` without clearing it, so the pages of a run can be collected in one list. A stage
// whose date cannot be read is kept, without a date.
void append_finds(const LabsPage& page, std::vector<caches::LabFind>& finds) {
    for (const auto& section : page.sections) {
        for (const auto& item : section.items) {
            const std::string& a = section.adventure_title;
            const std::string& s = item.stage_title;
            if (a.empty() && s.empty()) continue;
            std::string name = a.empty() ? s : s.empty() ? a : a + ": " + s;
            finds.push_back({std::move(name), parse_lab_date(item.date_text, page.lang)});
        }
    }
}

// Counts stages without any title too, so it can exceed what append_finds adds.
std::size_t stage_count(const LabsPage& page) {
    std::size_t n = 0;
    for (const auto& section : page.sections) n += section.items.size();
    return n;
}

}  // namespace sorvane::browser::labs
