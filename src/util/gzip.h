#pragma once
// gzip streams (RFC 1952) through zlib: inflating with a cap on the output, so
// a small hostile stream cannot fill the memory, and writing at the fastest level.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::gzip {

// True when the bytes begin with the gzip magic 1F 8B.
bool has_magic(std::string_view bytes);

struct Inflated {
    std::string data;                  // at most `cap` bytes
    std::optional<std::string> error;  // a broken, truncated or wrong-CRC stream
};

// Pulls compressed bytes from `read` (answers the count read into the buffer,
// 0 at the end; may throw std::runtime_error) through a 32 KiB buffer and
// inflates one gzip stream. Output stops at `cap` bytes; a stream that would
// give more answers exactly `cap` bytes and no error, so a size check of the
// caller names the cap.
Inflated inflate(const std::function<size_t(char*, size_t)>& read, size_t cap, size_t reserve = 0);
Inflated inflate(std::string_view compressed, size_t cap, size_t reserve = 0);

// One gzip stream of `data` at compression level 1. Throws std::runtime_error
// with zlib's text on failure.
std::string compress_fast(std::string_view data);

}  // namespace sorvane::gzip
