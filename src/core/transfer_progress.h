#pragma once
// Progress of a long import, export or copy between collections, sent to every
// window as the event "transfer-progress":
//   {"kind", "stage", "current", "total", "label", "fileIndex", "fileTotal"}
//
// Make one emitter when the operation starts and call step() as often as you
// like. Within a stage, steps come through at most once per 45 ms; the first
// step of the operation, every change of stage and every boundary step
// (current 0, or current >= total with total >= 1) always come through. A
// dropped step is never sent later: end a stage with current == total.
//
//   TransferProgressEmitter progress(app, TransferKind::Import);
//   for (uint64_t i = 0; i <= n; ++i) progress.step("saving", i, n, "GPX");
//
// Owned by one operation and used by one thread at a time (no lock of its own).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

class App;

enum class TransferKind { Import, Export };

class TransferProgressEmitter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `clock` replaces the monotonic clock (tests); empty means the real one.
    TransferProgressEmitter(App& app, TransferKind kind, Clock clock = {});

    // Sends or drops one step; never fails towards the caller.
    void step(std::string_view stage, std::uint64_t current, std::uint64_t total, std::string_view label,
              std::optional<std::uint64_t> file_index = std::nullopt,
              std::optional<std::uint64_t> file_total = std::nullopt);

private:
    std::chrono::steady_clock::time_point now() const;

    App& app_;
    TransferKind kind_;
    Clock clock_;
    std::string last_stage_;
    std::chrono::steady_clock::time_point last_sent_;
};

}  // namespace sorvane
