/*
 * Checks that run_parts calls the function once for each part number and runs part 0 on the
 * calling thread, for one to eight parts.
 */
#include "util/parallel_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace sorvane {
namespace {

TEST(RunParts, EveryPartRunsOnceAndTheFirstOnTheCallingThread) {
    for (const size_t parts : {size_t{1}, size_t{2}, size_t{3}, size_t{8}}) {
        SCOPED_TRACE(parts);
        std::vector<std::atomic<int>> runs(parts);
        std::vector<std::thread::id> ran_on(parts);
        // The parts write to locals by reference and these are read straight afterwards, so
        // run_parts must not return before every part is done. Each part writes only its own slot
        // of ran_on, which therefore needs no atomic.
        run_parts(parts, [&](size_t p) {
            runs[p].fetch_add(1);
            ran_on[p] = std::this_thread::get_id();
        });
        for (size_t p = 0; p < parts; ++p) EXPECT_EQ(runs[p].load(), 1) << "part " << p;
        EXPECT_EQ(ran_on[0], std::this_thread::get_id());
    }
}

}  // namespace
}  // namespace sorvane
