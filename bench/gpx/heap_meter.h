#pragma once
// Counts the heap bytes in use in this program (operator new and pugixml's
// allocations) and the highest count since the last reset.
#include <cstddef>

namespace sorvane::bench {

void install_heap_meter();  // routes pugixml's allocations through the meter
std::size_t heap_in_use();
std::size_t heap_peak();
void reset_heap_peak();  // peak := bytes in use now

}  // namespace sorvane::bench
