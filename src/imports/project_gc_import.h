#pragma once
// Brings favourite points, archived, disabled and found from a Project-GC CSV
// file into caches the active collection already holds; creates nothing.
#include "util/json.h"

#include <filesystem>

namespace sorvane {
class App;
}

namespace sorvane::imports {

// The summary as the command answers it; UserError with the German text.
Json import_project_gc_csv(App& app, const std::filesystem::path& path);

}  // namespace sorvane::imports
