#pragma once
// ImportSummary: the answer of the GPX, GSAK and pocket-query imports, and how
// an import's result becomes the command's answer.
//
//   t.add("import_x", CommandKind::Blocking, {{"paths", ArgType::ListString}}, [](CommandCall& c) {
//       return answer_import("import.x", [&] { return run_my_import(c); });
//   });
#include "util/json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

struct ImportSummary {
    std::uint64_t files_processed = 0;
    std::uint64_t imported = 0;
    std::uint64_t updated = 0;
    std::uint64_t waypoints_imported = 0;
    std::uint64_t waypoints_updated = 0;
    std::uint64_t logs_imported = 0;
    std::uint64_t logs_updated = 0;
    std::uint64_t skipped = 0;
    std::uint64_t total_in_db = 0;
    std::vector<std::string> warnings;
    std::optional<Json> housekeeping;  // the pocket-query import's PqHousekeepingResult
};

// {filesProcessed, imported, updated, waypointsImported, waypointsUpdated,
//  logsImported, logsUpdated, skipped, totalInDb, warnings[, housekeeping]}
Json import_summary_to_json(const ImportSummary& summary);

// One error-log entry of `category` with the text as its message.
void log_command_error(std::string_view category, std::string_view error_text);

// Runs the import body and answers its summary as JSON. A UserError is logged
// under `category` and rethrown; any other failure becomes
// "Import-Task fehlgeschlagen: {}", logged likewise.
Json answer_import(std::string_view category, const std::function<ImportSummary()>& body);

// The same for a body that answers its own JSON, with the text for a failed
// task ("… fehlgeschlagen: {}") given.
Json answer_logged(std::string_view category, std::string_view task_failed_format, const std::function<Json()>& body);

}  // namespace sorvane
