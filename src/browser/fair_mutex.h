#pragma once
// A lock with one permit that hands itself over in the order it was asked for.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sorvane::browser {

class FairMutex {
public:
    void lock() {
        std::unique_lock guard(mutex_);
        const uint64_t ticket = next_ticket_++;
        turn_.wait(guard, [&] { return serving_ == ticket; });
    }
    void unlock() {
        std::lock_guard guard(mutex_);
        ++serving_;
        turn_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    uint64_t next_ticket_ = 0;
    uint64_t serving_ = 0;
};

}  // namespace sorvane::browser
