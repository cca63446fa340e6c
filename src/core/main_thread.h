#pragma once
// Runs work on the main thread and waits for its result: window and web-view
// operations requested by tasks of the worker pools.
#include "core/host.h"

#include <future>
#include <memory>

namespace sorvane {

template <typename F>
auto on_main_thread(Host& host, F work) -> decltype(work()) {
    using R = decltype(work());
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    host.run_on_main([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                promise->set_value();
            } else {
                promise->set_value(work());
            }
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return future.get();
}

}  // namespace sorvane
