/*
 * Supplies the real clock, one shared instance for the whole process, and a sleep that can be
 * cancelled. The wait runs on whatever Clock it is given, so a manual clock takes it through the
 * same steps without real delay.
 */
#include "browser/browser_clock.h"

#include <thread>

namespace sorvane::browser {

namespace {

class SystemClock : public Clock {
public:
    std::chrono::steady_clock::time_point monotonic() override { return std::chrono::steady_clock::now(); }
    int64_t unix_seconds() override {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
        return seconds < 0 ? 0 : seconds;
    }
    int64_t unix_millis() override {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        return ms < 0 ? 0 : ms;
    }
    void sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

std::shared_ptr<Clock> system_clock() {
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

bool wait_cancellable(Clock& clock, const std::atomic<bool>& cancel, std::chrono::milliseconds total) {
    constexpr std::chrono::milliseconds step{100};
    if (cancel.load()) return false;
    while (total.count() > 0) {
        const auto now = std::min(step, total);
        clock.sleep(now);
        total -= now;
        // The flag is not read after the last step: 250 ms sleeps 100, 100 and 50 and looks at it
        // after the first two, so a cancel during the final 50 ms still returns true.
        if (total.count() > 0 && cancel.load()) return false;
    }
    return true;
}

}  // namespace sorvane::browser
