// html_to_plain_text never fails, and its result has the documented frame:
// empty, or words framed by single blanks.
#include "db/fts/plain_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = sorvane::fts::html_to_plain_text(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (!text.empty() && (text.front() != ' ' || text.back() != ' ' || text.size() < 3)) std::abort();
    if (text.find("  ") != std::string::npos) std::abort();
    return 0;
}
