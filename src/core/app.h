#pragma once
// The application: its managed states, the shell it runs in and the pools its
// asynchronous commands run on. One instance per process (tests make their own).
#include "core/app_state.h"
#include "core/executor.h"
#include "core/host.h"
#include "core/online_services.h"
#include "core/subsystem_states.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace sorvane {

class App {
public:
    App(Host& host, std::unique_ptr<AppState> state);

    Host& host() { return host_; }
    AppState& state() { return *state_; }
    Executor& executor() { return executor_; }
    OnlineServices& online() { return online_; }
    const std::filesystem::path& data_dir() const { return state_->data_dir(); }

    // A subsystem's own state, added at setup: `app.subsystem<MacroUiState>()`.
    template <class State>
    State& subsystem() const { return subsystems_.get<State>(); }
    template <class State>
    State& add_subsystem(std::unique_ptr<State> state) { return subsystems_.add(std::move(state)); }

    // A subsystem that keeps a copy of some settings adds a listener at setup;
    // save_app_settings calls each with the saved configuration while it holds
    // the AppState lock.
    using SettingsListener = std::function<void(const PersistedConfig&)>;
    void add_settings_listener(SettingsListener listener) { settings_listeners_.push_back(std::move(listener)); }
    void settings_saved(const PersistedConfig& config) const {
        for (const auto& listener : settings_listeners_) listener(config);
    }

private:
    Host& host_;
    std::unique_ptr<AppState> state_;
    // Before the executor: the states outlive the tasks that use them.
    SubsystemStates subsystems_;
    std::vector<SettingsListener> settings_listeners_;
    OnlineServices online_;
    Executor executor_;
};

}  // namespace sorvane
