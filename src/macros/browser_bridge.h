#pragma once
// How a running macro drives the built-in browser: one bridge per run, shared by the browser script
// functions. Every operation blocks the macro's thread until it is done and fails by throwing an exception
// whose text is the German message the script sees. The browser implements it; tests record calls.
#include "util/json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

class App;
class RunCancel;

// What a macro learns of a tab.
struct BridgeTab {
    uint64_t id = 0;
    std::string url;
    std::string title;
    bool loading = false;
    std::string gc_code;  // empty: none
};

class MacroBrowserBridge {
public:
    virtual ~MacroBrowserBridge() = default;
    virtual uint64_t open(const std::string& url) = 0;
    virtual uint64_t new_tab(const std::string& url) = 0;
    virtual void show() = 0;
    virtual std::string url() = 0;
    virtual std::string title() = 0;
    virtual std::vector<BridgeTab> tabs() = 0;
    virtual void select_tab(uint64_t id) = 0;
    virtual void close_tab(uint64_t id) = 0;
    virtual void reload() = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void send_to_project_gc(const std::vector<std::string>& codes,
                                    const std::optional<std::string>& list_name) = 0;
    virtual bool wait_load(uint64_t timeout_ms) = 0;
    virtual bool wait_selector(const std::string& selector, uint64_t timeout_ms) = 0;
    virtual std::string text(const std::optional<std::string>& selector) = 0;
    virtual std::vector<std::string> texts(const std::string& selector) = 0;
    virtual std::string html(const std::optional<std::string>& selector) = 0;
    virtual std::string attr(const std::string& selector, const std::string& name) = 0;
    virtual bool click(const std::string& selector) = 0;
    virtual bool fill(const std::string& selector, const std::string& value) = 0;
    virtual Json eval(const std::string& code) = 0;
};

// Makes the bridge of one run: the application, the run's default Project-GC list name and its stop signal
// (every wait of the bridge ends when the run is stopped).
using MacroBridgeFactory = std::function<std::shared_ptr<MacroBrowserBridge>(
    App& app, const std::string& default_list_name, const std::shared_ptr<RunCancel>& cancel)>;

}  // namespace sorvane
