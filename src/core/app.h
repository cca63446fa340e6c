#pragma once
// The application: its managed states, the shell it runs in and the pools its
// asynchronous commands run on. One instance per process (tests make their own).
#include "browser/browser_state.h"
#include "elevation/elevation_state.h"
#include "core/app_state.h"
#include "core/executor.h"
#include "core/host.h"
#include "core/online_services.h"
#include "macros/macro_ui_state.h"

#include <filesystem>
#include <memory>

namespace sorvane {

class App {
public:
    App(Host& host, std::unique_ptr<AppState> state, std::unique_ptr<BrowserState> browser);

    Host& host() { return host_; }
    AppState& state() { return *state_; }
    BrowserState& browser() { return *browser_; }
    MacroUiState& macro_ui() { return macro_ui_; }
    ElevationFetchState& elevation() { return elevation_; }
    Executor& executor() { return executor_; }
    OnlineServices& online() { return online_; }
    const std::filesystem::path& data_dir() const { return state_->data_dir(); }

private:
    Host& host_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<BrowserState> browser_;
    MacroUiState macro_ui_;
    ElevationFetchState elevation_;
    OnlineServices online_;
    Executor executor_;
};

}  // namespace sorvane
