#pragma once
// A long string of one repeated character, its memory faulted in by a few
// threads first: filling a fresh 100 MB string on one thread spends most of
// its time in page faults, which the kernel then serves one page at a time.
#include <cstddef>
#include <string>

namespace sorvane {

// std::string(size, c), the same text whatever the system allows.
std::string filled_text(std::size_t size, char c);

}  // namespace sorvane
