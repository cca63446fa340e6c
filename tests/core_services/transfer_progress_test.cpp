// The throttle of the transfer-progress event, on a clock the test moves.
#include "core/transfer_progress.h"
#include "testkit/testkit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace sorvane::testing {
namespace {

class TransferProgressTest : public ::testing::Test {
protected:
    // The emitter reads now_ through the captured fixture, so tests move time by changing that
    // member. The throttle state belongs to the emitter: a new one starts with a first step again.
    TransferProgressEmitter emitter(TransferKind kind = TransferKind::Import) {
        return TransferProgressEmitter(t_.app(), kind, [this] { return now_; });
    }
    // Gives the payloads in the order they were sent and checks on the way that no event was aimed
    // at a single window.
    std::vector<Json> sent() {
        std::vector<Json> out;
        for (const auto& e : t_.host().events_named("transfer-progress")) {
            EXPECT_EQ(e.target, "");  // to every window
            out.push_back(e.payload);
        }
        return out;
    }
    std::vector<uint64_t> sent_currents() {
        std::vector<uint64_t> out;
        for (const auto& p : sent()) out.push_back(p["current"]);
        return out;
    }

    TestApp t_;
    std::chrono::steady_clock::time_point now_{100h};
};

TEST_F(TransferProgressTest, LongStageSendsFirstAtMostOnePer45msAndLast) {
    auto progress = emitter();
    // One step per millisecond makes the step number equal to the elapsed time, so gaps between
    // sent numbers can be read as milliseconds.
    for (uint64_t i = 0; i <= 10000; ++i) {
        progress.step("saving", i, 10000, "GPX");
        now_ += 1ms;  // one step per millisecond
    }
    const auto currents = sent_currents();
    ASSERT_GE(currents.size(), 3u);
    EXPECT_EQ(currents.front(), 0u);
    EXPECT_EQ(currents.back(), 10000u);
    // The last gap is left out, because the final step goes out however recent the previous one
    // is: 10000 follows 9990 after 10 ms.
    for (size_t i = 1; i + 1 < currents.size(); ++i) EXPECT_GE(currents[i] - currents[i - 1], 45u) << i;
    // Steps 0, 45, 90 and so on up to 9990 make 10000 / 45 + 1 = 223 events, and the final step
    // 10000 adds one more.
    EXPECT_EQ(currents.size(), 10000 / 45 + 2);
}

TEST_F(TransferProgressTest, BoundaryStepsAndStageChangesAlwaysGoOut) {
    auto progress = emitter();
    progress.step("reading", 0, 5, "CSV");   // first
    // The clock stands still after this, so whatever is sent from here on is sent by rule and not
    // because time has passed.
    now_ += 1ms;
    progress.step("reading", 2, 5, "CSV");   // dropped: 1 ms later, same stage
    progress.step("reading", 7, 5, "CSV");   // beyond the total: boundary
    progress.step("saving", 1, 5, "CSV");    // new stage
    progress.step("saving", 2, 5, "CSV");    // dropped
    progress.step("reading", 3, 5, "CSV");   // stage changed back
    progress.step("saving", 3, 5, "CSV");    // alternating stages: each one sent
    EXPECT_THAT(sent_currents(), ElementsAre(0u, 7u, 1u, 3u, 3u));
}

TEST_F(TransferProgressTest, TotalZeroOnlyItsFirstStepIsABoundary) {
    auto progress = emitter();
    progress.step("loading", 0, 0, "x");
    now_ += 10ms;
    // With a total of 0 a plain "current has reached the total" test would hold for every step and
    // switch the throttle off.
    progress.step("loading", 1, 0, "x");  // middle step: throttled
    now_ += 40ms;
    progress.step("loading", 2, 0, "x");  // 50 ms after the last sent one
    EXPECT_THAT(sent_currents(), ElementsAre(0u, 2u));
}

TEST_F(TransferProgressTest, ClockGoingBackwardsCountsAsNoTime) {
    auto progress = emitter();
    progress.step("saving", 0, 9, "x");
    // Now lies 5 s before the last sent step. That counts as zero elapsed time, so step 1 is
    // dropped.
    now_ -= 5s;
    progress.step("saving", 1, 9, "x");
    // Lands exactly 45 ms after step 0, which is enough: the limit is inclusive.
    now_ += 5s + 45ms;
    progress.step("saving", 2, 9, "x");
    EXPECT_THAT(sent_currents(), ElementsAre(0u, 2u));
}

TEST_F(TransferProgressTest, PayloadKeysInOrderWithNullFileNumbers) {
    // Step 3 of 10 is no boundary, but it goes out as the first step of its emitter.
    emitter(TransferKind::Export).step("writing", 3, 10, "KML");
    emitter().step("parsing", 0, 4, "a.gpx", 2, 5);
    const auto payloads = sent();
    ASSERT_EQ(payloads.size(), 2u);
    // Compared as text, so the key order counts and the missing file numbers must appear as
    // explicit nulls.
    EXPECT_EQ(payloads[0].dump(),
              R"({"kind":"export","stage":"writing","current":3,"total":10,"label":"KML","fileIndex":null,"fileTotal":null})");
    EXPECT_EQ(payloads[1].dump(),
              R"({"kind":"import","stage":"parsing","current":0,"total":4,"label":"a.gpx","fileIndex":2,"fileTotal":5})");
}

}  // namespace
}  // namespace sorvane::testing
