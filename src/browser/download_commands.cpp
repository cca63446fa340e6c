// The interface's command for the downloads: removing a handed-over download
// after its import.
#include "browser/download_rules.h"
#include "core/app.h"
#include "core/command_installers.h"

namespace sorvane {

void install_browser_download_commands(CommandTable& t) {
    t.implement("cleanup_browser_download", [](CommandCall& c) -> Json {
        browser::remove_download_inside(c.app.browser().downloads_dir(), c.str("path"));
        return nullptr;
    });
}

}  // namespace sorvane
