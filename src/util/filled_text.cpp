#include "util/filled_text.h"

#include "util/parallel_parts.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace sorvane {

namespace {

constexpr std::size_t kPrefaultFrom = 8 * 1024 * 1024;
constexpr std::size_t kPrefaultThreads = 3;

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// Asks the kernel to fault the whole pages of [begin, begin + size) in, as a
// write would, without touching their contents; a kernel without the request
// leaves them to the fill.
void prefault(char* begin, std::size_t size) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const auto last = (reinterpret_cast<std::uintptr_t>(begin) + size) / page * page;
    if (last <= first) return;
    const std::size_t pages = (last - first) / page;
    run_parts(kPrefaultThreads, [&](std::size_t p) {
        const std::uintptr_t from = first + pages * p / kPrefaultThreads * page;
        const std::uintptr_t to = first + pages * (p + 1) / kPrefaultThreads * page;
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
}

}  // namespace

std::string filled_text(std::size_t size, char c) {
    std::string out;
    if (size >= kPrefaultFrom) {
        out.reserve(size);
        prefault(out.data(), out.capacity());
    }
    out.assign(size, c);
    return out;
}

}  // namespace sorvane
