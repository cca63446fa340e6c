// The GPX reader on raw bytes: any input either gives records or a GpxReadError.
#include "gpx/gpx_parser.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte decides whether a cacher name takes part (own found logs).
    const bool with_name = size > 0 && (data[0] & 1);
    std::optional<std::string> name;
    if (with_name) name = "Sorvane Tester";
    try {
        sorvane::gpx::parse_gpx_text(std::string(reinterpret_cast<const char*>(data), size), name);
    } catch (const sorvane::gpx::GpxReadError&) {
    }
    return 0;
}
