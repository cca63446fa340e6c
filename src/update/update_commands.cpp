#include "core/app.h"
#include "core/command_installers.h"
#include "update/update_check.h"

namespace sorvane {

void install_update_commands(CommandTable& t) {
    t.implement("check_for_updates", [](CommandCall& c) -> Json { return update::check_for_updates(c.app); });
    t.implement("download_and_install_update",
                [](CommandCall& c) -> Json { return update::download_and_install_update(c.app); });
}

}  // namespace sorvane
