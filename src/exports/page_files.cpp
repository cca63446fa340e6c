/*
 * Saves text that the caller has already composed. Both commands pass their path and content
 * arguments through one helper, which applies a default extension and streams the content
 * unchanged, so a failed write leaves an existing file as it was. They differ only in extension
 * and failure prefix.
 */
#include "exports/page_files.h"

#include "db/collection_paths.h"
#include "exports/export_frame.h"
#include "exports/replacing_file.h"

namespace fs = std::filesystem;

namespace sorvane::exports {

namespace {

// The parent folder is not created: a missing one is the user's mistake to see.
Json write_page_file(CommandCall& call, std::string_view extension, std::string_view failure_prefix) {
    return answer_export([&]() -> Json {
        const fs::path path = with_default_extension(fs::path(call.str("path")), extension);
        const std::string& content = call.str("content");
        // The prefix and the system's cause are joined only if the write fails.
        write_streamed(path, [&](const std::string& cause) { return std::string(failure_prefix) + cause; },
                       [&](TextOutput& out) { out.text() = content; });
        return db::path_text(path);
    });
}

}  // namespace

Json export_csv_file(CommandCall& call) {
    return write_page_file(call, "csv", "CSV-Datei konnte nicht gespeichert werden: ");
}

Json export_stats_html_file(CommandCall& call) {
    return write_page_file(call, "html", "HTML-Statistik konnte nicht gespeichert werden: ");
}

}  // namespace sorvane::exports
