#pragma once
// The one clock and sleep of the browser and its site imports. Tests replace
// it with a manual clock so that time-outs of many seconds pass at once.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace sorvane::browser {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point monotonic() = 0;
    virtual int64_t unix_seconds() = 0;  // 0 when the system clock is before 1970
    virtual int64_t unix_millis() { return unix_seconds() * 1000; }
    virtual void sleep(std::chrono::milliseconds duration) = 0;
    // A wait of up to `duration` on something outside the clock (a future):
    // how long to really wait. The manual clock moves on by `duration` and
    // waits only a moment, so that a time limit passes quickly.
    virtual std::chrono::milliseconds pass_waiting(std::chrono::milliseconds duration) { return duration; }
};

// The system's clocks and a real sleep.
std::shared_ptr<Clock> system_clock();

// A clock that only moves when slept on or advanced; sleeping returns at once.
class ManualClock : public Clock {
public:
    std::chrono::steady_clock::time_point monotonic() override {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(elapsed_ms_.load()));
    }
    int64_t unix_seconds() override { return start_seconds_ + elapsed_ms_.load() / 1000; }
    int64_t unix_millis() override { return start_seconds_ * 1000 + elapsed_ms_.load(); }
    void sleep(std::chrono::milliseconds duration) override {
        elapsed_ms_ += duration.count();
        ++sleeps_;
    }
    std::chrono::milliseconds pass_waiting(std::chrono::milliseconds duration) override {
        elapsed_ms_ += duration.count();
        return std::chrono::milliseconds(1);
    }
    void advance(std::chrono::milliseconds duration) { elapsed_ms_ += duration.count(); }
    int sleeps() const { return sleeps_.load(); }
    int64_t start_seconds_ = 1'700'000'000;

private:
    std::atomic<int64_t> elapsed_ms_{0};
    std::atomic<int> sleeps_{0};
};

// Sleeps `total` in steps of at most 100 ms, looking at `cancel` before each
// step: false as soon as it is set (also at once), true after the full time.
bool wait_cancellable(Clock& clock, const std::atomic<bool>& cancel, std::chrono::milliseconds total);

}  // namespace sorvane::browser
