/*
 * Hashes a log's five content fields into a text id; the helper class carries the running hash
 * from one field to the next.
 */
#include "gpx/log_id.h"

#include <fmt/format.h>

#include <cstdint>
#include <string_view>

namespace sorvane::gpx {
namespace {

class Fnv1a64 {
public:
    // Each field with its length first, so ("ab", "c") and ("a", "bc") differ.
    void add_field(std::string_view field) {
        const std::uint64_t length = field.size();
        // Eight bytes, lowest first, whatever the platform's byte order, so ids agree between
        // machines.
        for (int shift = 0; shift < 64; shift += 8) add_byte(static_cast<unsigned char>(length >> shift));
        for (const char c : field) add_byte(static_cast<unsigned char>(c));
    }
    std::uint64_t value() const { return hash_; }

private:
    void add_byte(unsigned char byte) {
        hash_ ^= byte;
        hash_ *= 0x100000001b3ULL;
    }
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::string content_log_id(const GpxLog& log) {
    Fnv1a64 hash;
    // Field order is part of the id: reordering or adding a field changes the id of every log
    // without its own.
    for (const std::string_view field : {std::string_view(log.gc_code), std::string_view(log.log_date),
                                         std::string_view(log.log_type), std::string_view(log.finder),
                                         std::string_view(log.text)})
        hash.add_field(field);
    return fmt::format("{}_{:016x}", log.gc_code, hash.value());
}

}  // namespace sorvane::gpx
