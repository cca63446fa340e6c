/*
 * Registers two asynchronous commands whose handlers take nothing but the app from the call and
 * return the Json of the update function they forward to.
 */
#include "core/app.h"
#include "update/update_commands.h"
#include "update/update_check.h"

namespace sorvane {

void add_update_commands(CommandTable& t) {
    t.add("check_for_updates", CommandKind::Async, {},
          [](CommandCall& c) -> Json { return update::check_for_updates(c.app); });
    t.add("download_and_install_update", CommandKind::Async, {},
          [](CommandCall& c) -> Json { return update::download_and_install_update(c.app); });
}

}  // namespace sorvane
