// The error log's commands: the interface's own errors, and showing, opening
// and clearing the log from the settings dialog.
#include "core/app.h"
#include "core/core_commands.h"
#include "core/error_log.h"
#include "core/user_error.h"

namespace sorvane {

// These handlers hold no state of their own. The last three let a UserError from the log functions
// pass through, for instance before initialisation, and run_command makes it the answer's text.
void add_error_log_commands(CommandTable& t) {
    t.add("log_frontend_error", CommandKind::Sync,
          {{"source", ArgType::String}, {"message", ArgType::String}, {"details", ArgType::OptString}},
          [](CommandCall& c) -> Json {
        // Keeps the text alive for the write, because the log receives only a view of it.
        const std::optional<std::string> details = c.opt_str("details");
        write_error_log(c.str("source"), c.str("message"),
                        details ? std::optional<std::string_view>(*details) : std::nullopt);
        return nullptr;
    });
    t.add("get_error_log_info", CommandKind::Sync, {}, [](CommandCall&) -> Json {
        const ErrorLogInfo info = error_log_info();
        return Json{{"path", info.path}, {"exists", info.exists}, {"sizeBytes", info.size_bytes}};
    });
    t.add("open_error_log", CommandKind::Sync, {}, [](CommandCall& c) -> Json {
        // The target is worked out before the host is asked, so an uninitialised log throws its
        // own text and nothing is opened.
        if (!c.app.host().open_with_system(error_log_open_target().string())) {
            throw UserError("Fehlerprotokoll konnte nicht geöffnet werden: kein Programm zum Öffnen gefunden");
        }
        return nullptr;
    });
    t.add("clear_error_log", CommandKind::Sync, {}, [](CommandCall&) -> Json {
        clear_error_log();
        return nullptr;
    });
}

}  // namespace sorvane
