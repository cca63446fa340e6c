// The Rhai evaluator with the standard packages, under small limits: any
// script gives a value or an error, never a crash, a leak or a hang.
#include "rhai_fuzz_engine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;  // longer scripts only slow the search down
    const rhai::EvalResult r = rhai_fuzz_engine().eval(std::string_view(reinterpret_cast<const char*>(data), size));
    if (r.ok()) (void)rhai::to_display(r.value());
    else (void)r.error().text();
    return 0;
}
