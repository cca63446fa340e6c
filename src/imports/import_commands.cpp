#include "core/app.h"
#include "core/command_installers.h"
#include "gpx/import_summary.h"
#include "imports/gsak_import.h"
#include "imports/project_gc_import.h"

namespace sorvane {

void install_import_commands(CommandTable& t) {
    t.implement("import_gsak_database", [](CommandCall& c) -> Json {
        return gpx::answer_import("import.gsak", [&] { return imports::import_gsak(c.app, c.str("path")); });
    });
    t.implement("import_project_gc_csv", [](CommandCall& c) -> Json {
        return gpx::answer_logged("import.project_gc_csv", "Project-GC CSV-Import fehlgeschlagen: {}",
                                  [&] { return imports::import_project_gc_csv(c.app, c.str("path")); });
    });
}

}  // namespace sorvane
