/*
 * Thins out the steps of a long operation before they reach the host as "transfer-progress"
 * events. Each step is compared with the stage and time of the last one let through, and only a
 * step that passes updates these two.
 */
#include "core/transfer_progress.h"

#include "core/app.h"

namespace sorvane {

namespace {

constexpr std::chrono::milliseconds kThrottle{45};

// An absent count is sent as null, so the event has the same keys every time.
Json optional_count(std::optional<std::uint64_t> n) { return n ? Json(*n) : Json(nullptr); }

}  // namespace

TransferProgressEmitter::TransferProgressEmitter(App& app, TransferKind kind, Clock clock)
    : app_(app), kind_(kind), clock_(std::move(clock)) {
    // One second in the past, so the first step is never throttled.
    last_sent_ = now() - std::chrono::seconds(1);
}

std::chrono::steady_clock::time_point TransferProgressEmitter::now() const {
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

void TransferProgressEmitter::step(std::string_view stage, std::uint64_t current, std::uint64_t total,
                                   std::string_view label, std::optional<std::uint64_t> file_index,
                                   std::optional<std::uint64_t> file_total) {
    try {
        // With total 0 only current 0 is a boundary; without the total >= 1 test every such step
        // would count as finished and escape the throttle.
        const bool boundary = current == 0 || (total >= 1 && current >= total);
        const auto t = now();
        // A clock that went backwards counts as no time passed.
        const auto elapsed = t > last_sent_ ? t - last_sent_ : std::chrono::steady_clock::duration::zero();
        // Dropped steps do not restart the interval: after one sent at 0 ms, a step at 30 ms is
        // dropped and one at 50 ms is sent.
        if (!boundary && stage == last_stage_ && elapsed < kThrottle) return;
        last_sent_ = t;
        if (stage != last_stage_) last_stage_ = std::string(stage);
        app_.host().emit("transfer-progress", Json{{"kind", kind_ == TransferKind::Import ? "import" : "export"},
                                                   {"stage", stage},
                                                   {"current", current},
                                                   {"total", total},
                                                   {"label", label},
                                                   {"fileIndex", optional_count(file_index)},
                                                   {"fileTotal", optional_count(file_total)}});
    } catch (...) {
        // Progress is advisory: a failed delivery never stops the operation.
    }
}

}  // namespace sorvane
