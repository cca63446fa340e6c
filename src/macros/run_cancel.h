#pragma once
// The stop signal of one macro run. The interpreter polls the flag between operations; waits of the run
// (a popup's answer, `sleep`) block on the condition variable and wake when the run is stopped.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sorvane {

class RunCancel {
public:
    const std::atomic<bool>* flag() const { return &flag_; }
    bool cancelled() const { return flag_.load(std::memory_order_relaxed); }

    void cancel() {
        {
            std::lock_guard lock(mutex_);
            flag_.store(true);
        }
        cv_.notify_all();
    }
    // Wakes a wait so that it checks its condition again.
    void notify() {
        { std::lock_guard lock(mutex_); }
        cv_.notify_all();
    }
    // Waits until `done()` holds or the run is stopped; `done` is checked under the lock.
    template <class Done>
    void wait(Done done) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return flag_.load() || done(); });
    }
    // Waits for `duration` or until the run is stopped.
    void sleep_for(std::chrono::nanoseconds duration) {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, duration, [&] { return flag_.load(); });
    }
    std::mutex& mutex() { return mutex_; }

private:
    std::atomic<bool> flag_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
};

}  // namespace sorvane
