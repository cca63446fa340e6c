/*
 * Adds the two import commands to the command table. Each handler takes the path from the call and
 * passes its import as a lambda to a wrapper, answer_import or answer_logged, whose Json becomes
 * the command's answer.
 */
#include "core/app.h"
#include "imports/import_commands.h"
#include "core/import_summary.h"
#include "imports/gsak_import.h"
#include "imports/project_gc_import.h"

namespace sorvane {

void add_import_commands(CommandTable& t) {
    t.add("import_gsak_database", CommandKind::Blocking, {{"path", ArgType::String}}, [](CommandCall& c) -> Json {
        return answer_import("import.gsak", [&] { return imports::import_gsak(c.app, c.str("path")); });
    });
    t.add("import_project_gc_csv", CommandKind::Blocking, {{"path", ArgType::String}}, [](CommandCall& c) -> Json {
        return answer_logged("import.project_gc_csv", "Project-GC CSV-Import fehlgeschlagen: {}",
                                  [&] { return imports::import_project_gc_csv(c.app, c.str("path")); });
    });
}

}  // namespace sorvane
