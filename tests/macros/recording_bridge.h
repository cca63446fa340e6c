#pragma once
// A browser bridge that records every call as a line and answers fixed values: the script functions are
// tested against it without a browser. `eval` answers its code read as JSON; a code "fail:TEXT" (and a
// selector of the same form for the reading operations) fails with TEXT.
#include "macros/browser_bridge.h"

#include <string>
#include <vector>

namespace sorvane::testing {

class RecordingBridge : public MacroBrowserBridge {
public:
    std::vector<std::string> calls;

    uint64_t open(const std::string& url) override;
    uint64_t new_tab(const std::string& url) override;
    void show() override;
    std::string url() override;
    std::string title() override;
    std::vector<BridgeTab> tabs() override;
    void select_tab(uint64_t id) override;
    void close_tab(uint64_t id) override;
    void reload() override;
    void back() override;
    void forward() override;
    void send_to_project_gc(const std::vector<std::string>& codes, const std::optional<std::string>& name) override;
    bool wait_load(uint64_t timeout_ms) override;
    bool wait_selector(const std::string& selector, uint64_t timeout_ms) override;
    std::string text(const std::optional<std::string>& selector) override;
    std::vector<std::string> texts(const std::string& selector) override;
    std::string html(const std::optional<std::string>& selector) override;
    std::string attr(const std::string& selector, const std::string& name) override;
    bool click(const std::string& selector) override;
    bool fill(const std::string& selector, const std::string& value) override;
    Json eval(const std::string& code) override;

private:
    void record(std::string line, const std::string& probe = {});
};

}  // namespace sorvane::testing
