/*
 * Registers the blocking import_field_notes command, which passes its list of paths to the
 * importer and runs it through answer_logged with a log key and a German failure text.
 */
#include "core/app.h"
#include "field_notes/field_notes_commands.h"
#include "field_notes/field_notes_import.h"
#include "core/import_summary.h"

namespace sorvane {

void add_field_notes_commands(CommandTable& t) {
    t.add("import_field_notes", CommandKind::Blocking, {{"paths", ArgType::ListString}}, [](CommandCall& c) -> Json {
        return answer_logged("import.field_notes", "Field-Notes-Import fehlgeschlagen: {}",
                                  [&] { return field_notes::import_field_notes(c.app, c.strings("paths")); });
    });
}

}  // namespace sorvane
