#pragma once
// The states of the subsystems above the core (the browser's tabs, the macro
// popups, the elevation run, ...), one object per type. The core knows none of
// them: the program's setup adds each (src/program/setup.cpp) and its
// subsystem reads it back by type, `app.subsystem<BrowserState>()`.
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace sorvane {

class SubsystemStates {
public:
    SubsystemStates() = default;
    SubsystemStates(const SubsystemStates&) = delete;
    SubsystemStates& operator=(const SubsystemStates&) = delete;
    // The last added goes first: a state may rely on one added before it.
    ~SubsystemStates() {
        while (!states_.empty()) states_.pop_back();
    }

    // At setup only, before any task runs: reading is not locked.
    template <class State>
    State& add(std::unique_ptr<State> state) {
        if (find(typeid(State))) throw std::logic_error(std::string("state added twice: ") + typeid(State).name());
        State& added = *state;
        states_.emplace_back(std::type_index(typeid(State)), std::shared_ptr<void>(std::move(state)));
        return added;
    }

    template <class State>
    State& get() const {
        void* state = find(typeid(State));
        if (!state) throw std::logic_error(std::string("state not set up: ") + typeid(State).name());
        return *static_cast<State*>(state);
    }

private:
    void* find(std::type_index type) const {
        for (const auto& [t, state] : states_)
            if (t == type) return state.get();
        return nullptr;
    }
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> states_;
};

}  // namespace sorvane
