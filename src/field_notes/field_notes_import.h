#pragma once
// Field notes into the active collection: found marks and found dates of
// stored caches, and every note with a text as a log of its cache. Creates no
// cache; all files in one transaction.
#include "util/json.h"

#include <string>
#include <vector>

namespace sorvane {
class App;
}

namespace sorvane::field_notes {

// The summary as the command answers it; UserError with the German text.
Json import_field_notes(App& app, const std::vector<std::string>& paths);

}  // namespace sorvane::field_notes
