#pragma once
// The whole of a small regular file, read with a size cap: a folder, device or
// pipe is refused before it is opened, so /dev/zero or a FIFO neither hangs
// nor fills memory.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace sorvane {

// what() is the reason in German: the system's error text, "Der Pfad ist keine
// gewöhnliche Datei." or "Die Datei ist größer als {} MiB.".
struct BoundedFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr std::uint64_t kMaxTextImportBytes = std::uint64_t{256} * 1024 * 1024;

std::string read_bounded_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes = kMaxTextImportBytes);

}  // namespace sorvane
