/*
 * Replaces the global new and delete and hands pugixml the same two functions, so both feed one
 * shared byte count and its peak, measured by malloc_usable_size on allocation and release alike.
 */
#include "heap_meter.h"

#include <pugixml.hpp>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace sorvane::bench {
namespace {

std::atomic<std::size_t> in_use{0};
std::atomic<std::size_t> peak{0};

void* counted_malloc(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) return nullptr;
    const std::size_t now = in_use += malloc_usable_size(block);
    std::size_t seen = peak.load();
    // A failed exchange reloads seen, so the loop ends once another thread has stored a peak at
    // least as high.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return block;
}

void counted_free(void* block) {
    if (!block) return;
    in_use -= malloc_usable_size(block);
    std::free(block);
}

}  // namespace

// Call it before pugixml allocates anything: a block obtained earlier would be subtracted on
// release without ever having been added.
void install_heap_meter() { pugi::set_memory_management_functions(counted_malloc, counted_free); }
std::size_t heap_in_use() { return in_use.load(); }
std::size_t heap_peak() { return peak.load(); }
void reset_heap_peak() { peak = in_use.load(); }

}  // namespace sorvane::bench

void* operator new(std::size_t size) {
    if (void* block = sorvane::bench::counted_malloc(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { sorvane::bench::counted_free(block); }
void operator delete[](void* block) noexcept { sorvane::bench::counted_free(block); }
void operator delete(void* block, std::size_t) noexcept { sorvane::bench::counted_free(block); }
void operator delete[](void* block, std::size_t) noexcept { sorvane::bench::counted_free(block); }
