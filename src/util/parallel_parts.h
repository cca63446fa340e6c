#pragma once
// Runs work(0), …, work(parts - 1) at the same time: part 0 on the calling
// thread, every other part on a thread of its own. A part whose thread cannot
// be started runs on the calling thread after part 0, so every part runs
// exactly once either way. The work must not throw.
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace sorvane {

template <class Work>
void run_parts(size_t parts, const Work& work) {
    std::vector<std::thread> helpers;
    size_t started = 1;
    try {
        helpers.reserve(parts);
        for (; started < parts; ++started) helpers.emplace_back(work, started);
    } catch (const std::system_error&) {
    }
    work(0);
    for (size_t p = started; p < parts; ++p) work(p);
    for (auto& h : helpers) h.join();
}

}  // namespace sorvane
