#include "program/main_window.h"

#include "browser/browser_state.h"
#include "core/app.h"
#include "macros/macro_ui_state.h"
#include "map/detached_map.h"

namespace sorvane {

void on_main_window_event(App& app, WindowOps& window, WindowStateTracker& tracker, WindowEvent event,
                          const MainWindowHooks& hooks) {
    track_main_window_event(app, window, tracker, event);
    switch (event) {
        case WindowEvent::Moved:
            break;
        case WindowEvent::Resized:
            if (hooks.refit_browser) {
                const BrowserLayout layout = app.subsystem<BrowserState>().layout_snapshot();
                if (layout.visible) hooks.refit_browser(app, layout.top_offset);
            }
            break;
        case WindowEvent::CloseRequested:
            // Running macros stop, waiting popups are answered as dismissed.
            app.subsystem<MacroUiState>().cancel_all();
            close_detached_map_with_main(app);
            break;
        case WindowEvent::PageLoading:
            // The page that showed a macro's popup is gone: runs waiting for it would wait for ever.
            app.subsystem<MacroUiState>().cancel_all();
            break;
        case WindowEvent::Destroyed:
            close_detached_map_with_main(app);
            break;
    }
}

}  // namespace sorvane
