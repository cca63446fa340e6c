/*
 * Inflates and writes gzip streams with zlib. The overload for bytes in memory wraps them in a
 * reader and calls the streaming one, so cap and errors work alike in both. Inflating reports a
 * bad stream in the result, whereas compressing throws.
 */
#include "util/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace sorvane::gzip {

namespace {
constexpr size_t kBuffer = 32 * 1024;
// 15 is zlib's largest window; adding 16 makes inflating refuse plain zlib data and makes
// deflating write the gzip wrapper.
constexpr int kGzipOnly = 15 + 16;  // window bits plus "gzip header and trailer"
}  // namespace

bool has_magic(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
           static_cast<unsigned char>(bytes[1]) == 0x8B;
}

Inflated inflate(const std::function<size_t(char*, size_t)>& read, size_t cap, size_t reserve) {
    Inflated out;
    z_stream z{};
    if (inflateInit2(&z, kGzipOnly) != Z_OK) {
        out.error = "zlib konnte nicht initialisiert werden";
        return out;
    }
    // Inflated straight into the result, which grows as needed up to the cap.
    std::string& data = out.data;
    // Starts with the larger of the reserve and 32 KiB, neither beyond the cap. With a cap of 0
    // the loop does not run and nothing is read.
    data.resize(std::max<size_t>(std::min(reserve, cap), std::min(kBuffer, cap)));
    size_t used = 0;
    std::vector<char> in(kBuffer);
    bool ended = false;
    bool input_done = false;
    try {
        while (!ended && used < cap) {
            // Refills once zlib has used up the buffer, as reading earlier would overwrite input
            // still waiting.
            if (z.avail_in == 0 && !input_done) {
                size_t n = read(in.data(), in.size());
                if (n == 0) input_done = true;
                z.next_in = reinterpret_cast<Bytef*>(in.data());
                z.avail_in = static_cast<uInt>(n);
            }
            if (used == data.size()) data.resize(std::min(cap, std::max(data.size() * 2, kBuffer)));
            // zlib counts the room in an unsigned int, so at most 1 GiB is offered per round.
            size_t room = std::min<size_t>(data.size() - used, 1u << 30);
            z.next_out = reinterpret_cast<Bytef*>(data.data() + used);
            z.avail_out = static_cast<uInt>(room);
            int rc = ::inflate(&z, Z_NO_FLUSH);
            used += room - z.avail_out;
            if (rc == Z_STREAM_END) {
                // Whatever follows the end of this stream is not inflated.
                ended = true;
            } else if (rc == Z_BUF_ERROR) {
                // This code means that zlib could make no progress, which is a truncated stream
                // only when no input is left.
                if (input_done && z.avail_in == 0) {
                    out.error = "Daten enden vorzeitig";
                    break;
                }
            } else if (rc != Z_OK) {
                out.error = std::string("ungültige gzip-Daten (") + (z.msg ? z.msg : "zlib-Fehler " + std::to_string(rc)) + ")";
                // zlib stopped with output room to spare and no input to come, so the stream lacks
                // its end. A full output buffer may hide more output and gets another round.
                break;
            } else if (input_done && z.avail_in == 0 && z.avail_out != 0) {
                out.error = "Daten enden vorzeitig";
                break;
            }
        }
    } catch (const std::exception& e) {
        // Turns an exception from the reader or from growing the string into an error, so
        // inflateEnd below still runs.
        out.error = e.what();
    }
    inflateEnd(&z);
    // An error discards the partial output.
    data.resize(out.error ? 0 : used);
    return out;
}

Inflated inflate(std::string_view compressed, size_t cap, size_t reserve) {
    size_t offset = 0;
    return inflate(
        [&](char* buf, size_t n) {
            // Becomes 0 once everything is handed out, which is the reader's sign for the end.
            size_t k = std::min(n, compressed.size() - offset);
            std::memcpy(buf, compressed.data() + offset, k);
            offset += k;
            return k;
        },
        cap, reserve);
}

std::string compress_fast(std::string_view data) {
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, kGzipOnly, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib konnte nicht initialisiert werden");
    std::string out;
    // deflateBound is zlib's upper limit for compressing in one pass, so the single Z_FINISH call
    // below has room to end the stream.
    out.resize(deflateBound(&z, static_cast<uLong>(data.size())) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    size_t written = out.size() - z.avail_out;
    // Released before the result is checked, so the throw below leaks no zlib state.
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error(std::string("zlib-Fehler ") + std::to_string(rc));
    out.resize(written);
    return out;
}

}  // namespace sorvane::gzip
