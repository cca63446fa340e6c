#pragma once
// Popup requests of running macros that wait for the user's answer.
#include "util/json.h"

#include <functional>
#include <map>
#include <mutex>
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
    // Answers every waiting request as cancelled (the main window closes).
    void cancel_all() {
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
    size_t waiting_count() const {
        std::lock_guard lock(mutex_);
        return waiting_.size();
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Sender> waiting_;
};

}  // namespace sorvane
