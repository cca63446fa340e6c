#pragma once
// How this program sets up the C library's allocator, once at start-up.

namespace sorvane {

// Turns glibc's fast bins off (mallopt M_MXFAST 0); call it first thing in main, before any thread starts.
//
// Macro runs build and then free millions of small script values at once: caches() of a 100,000-cache
// collection holds 4.4 million map entries. With fast bins each freed small block is parked unmerged and
// later sorted out again (malloc_consolidate) whenever a large block is freed, which doubled the time to free
// such a result (docs/PERFORMANCE.md). Without them a freed block merges with its free neighbours at once.
// The per-thread cache of recently freed small blocks stays on, so quick reuse of small blocks is kept, and
// memory use does not grow: fast bins only delay merging. Elsewhere than glibc this does nothing.
void configure_process_allocator();

}  // namespace sorvane
