#pragma once
// Z85 text of bytes (groups of four bytes, big-endian, five characters each).
#include <cstdint>
#include <span>
#include <string>

namespace sorvane {

std::string z85_encode(std::span<const uint8_t> bytes);  // size must be a multiple of 4
// 20 characters from 16 bytes of the system's cryptographic random source.
std::string make_invoke_key();

}  // namespace sorvane
