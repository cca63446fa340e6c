#pragma once
// Test hooks of the error log: replaceable clocks and the uninitialised state.
#include <chrono>
#include <functional>

namespace sorvane {

struct ErrorLogClocks {
    std::function<std::chrono::steady_clock::time_point()> monotonic;  // repeat rule
    std::function<std::chrono::system_clock::time_point()> wall;       // timestamps
};

// Empty functions stand for the real clocks.
void set_error_log_clocks(ErrorLogClocks clocks);

// Back to the state before the first init_error_log.
void reset_error_log_for_tests();

}  // namespace sorvane
