#pragma once
// The printable tour list: one self-contained HTML page (German or English)
// with an overview table and a card per cache.
#include "exports/export_frame.h"

#include <string>
#include <string_view>

namespace sorvane::exports {

// The plain text of a short description: tags removed, a few entities
// decoded, white space folded.
std::string description_plain_text(std::string_view html);

ExportCounts write_html_tour_export(const ExportJob& job);

}  // namespace sorvane::exports
