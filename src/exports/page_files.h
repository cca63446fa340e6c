#pragma once
// The files the interface composes itself (the table CSV, the statistics
// page): written byte for byte, answered with the written path.
#include "core/command.h"

namespace sorvane::exports {

Json export_csv_file(CommandCall& call);
Json export_stats_html_file(CommandCall& call);

}  // namespace sorvane::exports
