// The error log's commands: the interface's own errors, and showing, opening
// and clearing the log from the settings dialog.
#include "core/app.h"
#include "core/core_command_groups.h"
#include "core/error_log.h"
#include "core/user_error.h"

namespace sorvane {

void install_error_log_commands(CommandTable& t) {
    t.implement("log_frontend_error", [](CommandCall& c) -> Json {
        const std::optional<std::string> details = c.opt_str("details");
        write_error_log(c.str("source"), c.str("message"),
                        details ? std::optional<std::string_view>(*details) : std::nullopt);
        return nullptr;
    });
    t.implement("get_error_log_info", [](CommandCall&) -> Json {
        const ErrorLogInfo info = error_log_info();
        return Json{{"path", info.path}, {"exists", info.exists}, {"sizeBytes", info.size_bytes}};
    });
    t.implement("open_error_log", [](CommandCall& c) -> Json {
        if (!c.app.host().open_with_system(error_log_open_target().string())) {
            throw UserError("Fehlerprotokoll konnte nicht geöffnet werden: kein Programm zum Öffnen gefunden");
        }
        return nullptr;
    });
    t.implement("clear_error_log", [](CommandCall&) -> Json {
        clear_error_log();
        return nullptr;
    });
}

}  // namespace sorvane
