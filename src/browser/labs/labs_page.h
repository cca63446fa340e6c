#pragma once
// One page of the Adventure Lab log list as the scrape script reads it, its
// identity for the paging stops, and the found stages it holds.
#include "db/caches/lab_finds.h"
#include "util/json.h"

#include <string>
#include <vector>

namespace sorvane::browser::labs {

struct LabsStage {
    std::string stage_title;
    std::string date_text;
};
struct LabsSection {
    std::string adventure_title;
    std::vector<LabsStage> items;
};
struct LabsPage {
    std::string lang;
    std::vector<LabsSection> sections;
};

// Never fails: a missing or non-string text reads as "", a missing or
// non-list list as empty, a list element that is no object as an empty one;
// every text trimmed.
LabsPage parse_labs_page(const Json& value);

// The section's title and its stages with their dates, lower-cased.
std::string section_key(const LabsSection& section);
// The keys of all sections joined with "||".
std::string page_signature(const LabsPage& page);

// "Adventure: Stage" (or the one that is not empty) with the parsed date, per
// stage in page order; a stage without both titles is left out.
void append_finds(const LabsPage& page, std::vector<caches::LabFind>& finds);
std::size_t stage_count(const LabsPage& page);

}  // namespace sorvane::browser::labs
