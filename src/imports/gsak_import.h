#pragma once
// Merges one GSAK database into the active collection through the shared
// cache upsert: read without the lock, then caches (one transaction),
// waypoints, the description index and the count under it.
#include "core/import_summary.h"

#include <filesystem>

namespace sorvane {
class App;
}

namespace sorvane::imports {

// UserError with the German text of the failing step.
ImportSummary import_gsak(App& app, const std::filesystem::path& path);

}  // namespace sorvane::imports
