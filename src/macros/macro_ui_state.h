#pragma once
// Popup requests of running macros that wait for the user's answer, and the runs themselves, so that closing
// or reloading the main window's interface can end them.
#include "macros/browser_bridge.h"
#include "macros/run_cancel.h"
#include "util/json.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace sorvane {

struct MacroUiResponse {
    std::string button;
    Json values = Json::object();
    bool cancelled = false;
};

class MacroUiState {
public:
    using Sender = std::function<void(MacroUiResponse)>;

    // Files a waiting request; an entry under the same id is replaced (its sender dropped).
    void add(const std::string& request_id, Sender sender) {
        std::lock_guard lock(mutex_);
        waiting_[request_id] = std::move(sender);
    }
    // Hands the answer to the waiting request; false when none waits under that id.
    bool answer(const std::string& request_id, MacroUiResponse response) {
        Sender sender;
        {
            std::lock_guard lock(mutex_);
            auto it = waiting_.find(request_id);
            if (it == waiting_.end()) return false;
            sender = std::move(it->second);
            waiting_.erase(it);
        }
        sender(std::move(response));
        return true;
    }
    void remove(const std::string& request_id) {
        std::lock_guard lock(mutex_);
        waiting_.erase(request_id);
    }
    // Answers every waiting request as dismissed.
    void dismiss_all() {
        std::map<std::string, Sender> waiting;
        {
            std::lock_guard lock(mutex_);
            waiting.swap(waiting_);
        }
        for (auto& [id, sender] : waiting) {
            try {
                sender(MacroUiResponse{"cancel", Json::object(), true});
            } catch (...) {
            }
        }
    }
    // The main window closes or its interface page (re)loads: every run is stopped and every waiting popup
    // answered as dismissed, so that no run waits for a dialog nobody can see any more.
    void cancel_all() {
        std::set<std::shared_ptr<RunCancel>> runs;
        {
            std::lock_guard lock(mutex_);
            runs = runs_;
        }
        for (const auto& run : runs) run->cancel();
        dismiss_all();
    }
    size_t waiting_count() const {
        std::lock_guard lock(mutex_);
        return waiting_.size();
    }

    // Registers a run for the length of the returned guard's life.
    class RunRegistration {
    public:
        RunRegistration(MacroUiState& state, std::shared_ptr<RunCancel> run) : state_(state), run_(std::move(run)) {
            std::lock_guard lock(state_.mutex_);
            state_.runs_.insert(run_);
        }
        ~RunRegistration() {
            std::lock_guard lock(state_.mutex_);
            state_.runs_.erase(run_);
        }
        RunRegistration(const RunRegistration&) = delete;
        RunRegistration& operator=(const RunRegistration&) = delete;

    private:
        MacroUiState& state_;
        std::shared_ptr<RunCancel> run_;
    };
    size_t running_count() const {
        std::lock_guard lock(mutex_);
        return runs_.size();
    }

    // The browser hands the runs its bridge; set once at start, before any run.
    void set_browser_bridge_factory(MacroBridgeFactory factory) { bridge_factory_ = std::move(factory); }
    const MacroBridgeFactory& browser_bridge_factory() const { return bridge_factory_; }

private:
    mutable std::mutex mutex_;
    MacroBridgeFactory bridge_factory_;
    std::map<std::string, Sender> waiting_;
    std::set<std::shared_ptr<RunCancel>> runs_;
};

}  // namespace sorvane
