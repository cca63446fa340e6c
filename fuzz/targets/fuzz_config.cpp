// The config.json reader: valid text is read, anything else refused with
// std::runtime_error; what was read is written and read back to the same text.
#include "core/config.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sorvane::PersistedConfig config;
    try {
        config = sorvane::parse_config(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const std::string written = sorvane::serialize_config(config);
    const std::string again = sorvane::serialize_config(sorvane::parse_config(written));
    if (again != written) std::abort();  // the written form must read back unchanged
    return 0;
}
