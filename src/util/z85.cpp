/*
 * Turns bytes into base-85 text and makes random keys in that form: the key maker fills 16 bytes
 * from the kernel and hands them to the encoder, which gives 16 / 4 * 5 = 20 characters.
 */
#include "util/z85.h"

#include <stdexcept>
#include <sys/random.h>

namespace sorvane {

namespace {
// The position of a character is its digit value, so the order is part of the format.
constexpr char kAlphabet[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
}

std::string z85_encode(std::span<const uint8_t> bytes) {
    if (bytes.size() % 4 != 0) throw std::invalid_argument("Z85 needs a multiple of four bytes");
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t word = (uint32_t(bytes[i]) << 24) | (uint32_t(bytes[i + 1]) << 16) | (uint32_t(bytes[i + 2]) << 8) |
                        uint32_t(bytes[i + 3]);
        char group[5];
        // Filled from the back, because the remainder is the lowest digit: the bytes 0 0 1 0 make
        // 256 = 3 * 85 + 1, so the group ends in the digits 3 and 1. Five digits hold any 32-bit
        // word, as 85^5 is above 2^32.
        for (int d = 4; d >= 0; --d) {
            group[d] = kAlphabet[word % 85];
            word /= 85;
        }
        out.append(group, 5);
    }
    return out;
}

std::string make_invoke_key() {
    uint8_t bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        // A call may deliver fewer bytes than asked for, so the next one continues behind those
        // already written.
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) throw std::runtime_error("no random source");
        got += static_cast<size_t>(n);
    }
    return z85_encode(bytes);
}

}  // namespace sorvane
