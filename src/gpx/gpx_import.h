#pragma once
// The GPX import: GPX files and ZIP archives of them merged into the active
// collection, file by file, with "transfer-progress" events of kind "import"
// (stages extracting, parsing, saving, indexing) and a summary.
//
// Runs on the caller's thread (the blocking pool); parses and unpacks without
// the application lock and takes it for each file's writes, then once more for
// the description index and the final count. Failures that end the import
// throw UserError; problems with single files become warnings.
#include "core/import_summary.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {
class App;
}

namespace sorvane::gpx {

struct GpxImportRequest {
    std::vector<std::string> paths;  // GPX files and ZIP archives, in order
    bool from_browser = false;
    std::optional<std::int64_t> page_favorite_points;  // read from the listing page of a browser download
    std::optional<std::string> page_favorite_gc_code;
    // Below which each archive is unpacked into a private folder of its own.
    std::filesystem::path extraction_base = default_extraction_base();

    static std::filesystem::path default_extraction_base();  // <temp>/sorvane-zip-import
};

ImportSummary import_gpx_files(App& app, const GpxImportRequest& request);

}  // namespace sorvane::gpx
