/*
 * Runs a command's body and makes sure its failures reach the error log before they reach the
 * caller. The import variant only adds the conversion of the summary to JSON and a fixed failure
 * text.
 */
#include "core/import_summary.h"

#include "core/error_log.h"
#include "core/user_error.h"

#include <fmt/format.h>

namespace sorvane {

Json import_summary_to_json(const ImportSummary& s) {
    Json json = Json::object();
    json["filesProcessed"] = s.files_processed;
    json["imported"] = s.imported;
    json["updated"] = s.updated;
    json["waypointsImported"] = s.waypoints_imported;
    json["waypointsUpdated"] = s.waypoints_updated;
    json["logsImported"] = s.logs_imported;
    json["logsUpdated"] = s.logs_updated;
    json["skipped"] = s.skipped;
    json["totalInDb"] = s.total_in_db;
    json["warnings"] = s.warnings;
    // Without a housekeeping result the key is left out, not sent as null.
    if (s.housekeeping) json["housekeeping"] = *s.housekeeping;
    return json;
}

void log_command_error(std::string_view category, std::string_view error_text) {
    write_error_log(category, error_text);
}

Json answer_logged(std::string_view category, std::string_view task_failed_format, const std::function<Json()>& body) {
    try {
        return body();
    } catch (const UserError& e) {
        log_command_error(category, e.what());
        throw;
    } catch (const std::exception& e) {
        // The format is known only at run time, hence fmt::runtime: a failure "disk full" in an
        // import gives "Import-Task fehlgeschlagen: disk full".
        const std::string text = fmt::format(fmt::runtime(task_failed_format), e.what());
        log_command_error(category, text);
        // Thrown as UserError so that run_command answers this text as it is and doesn't log a
        // crash entry as well.
        throw UserError(text);
    }
}

Json answer_import(std::string_view category, const std::function<ImportSummary()>& body) {
    return answer_logged(category, "Import-Task fehlgeschlagen: {}", [&] { return import_summary_to_json(body()); });
}

}  // namespace sorvane
