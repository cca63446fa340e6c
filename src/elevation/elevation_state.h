#pragma once
#include <atomic>

namespace sorvane {

// One cancel flag for the running elevation fetch.
struct ElevationFetchState {
    std::atomic<bool> cancel{false};
};

}  // namespace sorvane
