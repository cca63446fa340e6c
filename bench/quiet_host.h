#pragma once
// A host for the timed benchmarks: events go nowhere, work for the main
// thread runs at once, and there are no windows. Benchmarks that watch events
// override `emit`.

#include "core/host.h"

#include <chrono>

namespace sorvane::bench {

class QuietHost : public Host {
public:
    void emit(std::string_view, const Json&) override {}
    void emit_to(std::string_view, std::string_view, const Json&) override {}
    void run_on_main(std::function<void()> work) override { work(); }
    WindowOps* window(std::string_view) override { return nullptr; }
    WindowOps* open_window(const std::string&, const std::string&, const std::string&) override { return nullptr; }
    bool open_with_system(const std::string&) override { return false; }
    void exit(int) override {}
};

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace sorvane::bench
