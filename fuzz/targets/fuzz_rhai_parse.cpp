// The Rhai lexer and parser: any text compiles or gives a syntax error.
#include "rhai_fuzz_engine.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto error = rhai_fuzz_engine().check_syntax(std::string_view(reinterpret_cast<const char*>(data), size));
    if (error) (void)error->text();
    return 0;
}
