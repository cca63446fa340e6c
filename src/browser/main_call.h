#pragma once
// Runs a piece of work on the main thread and waits for its result; for the
// tab code, which runs on the worker pool and reaches the views only there.
#include "core/host.h"

#include <future>
#include <memory>
#include <type_traits>

namespace sorvane::browser {

template <typename F>
auto on_main_thread(Host& host, F work) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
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

}  // namespace sorvane::browser
