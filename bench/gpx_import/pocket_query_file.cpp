/*
 * Builds a large pocket query by repeating the waypoints of a small one. The source is read whole
 * and cut into head, waypoints and tail; the head and tail are written once, and the waypoints go
 * out in numbered copies between them. Each copy passes through a renaming step that rewrites
 * cache codes and log ids. The returned totals are the source's counts multiplied by the number of
 * copies.
 */
#include "pocket_query_file.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvane::bench {
namespace {

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::uint64_t occurrences(std::string_view text, std::string_view what) {
    std::uint64_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Copy n: "<name>GC2YTQJ</name>" becomes "<name>GC2YTQJN{n}</name>", and a log's
// id="123" becomes id="{n}0123", so no copy shares a cache or a log with another.
std::string renamed_copy(std::string_view body, int copy) {
    // Copy 0 keeps the source's own codes and ids, so a file starting at copy 0 contains the
    // original caches.
    if (copy == 0) return std::string(body);
    std::string out;
    out.reserve(body.size() + body.size() / 50);
    const std::string_view code_open = "<name>GC", log_open = "<groundspeak:log id=\"";
    for (std::size_t pos = 0;;) {
        const std::size_t code = body.find(code_open, pos), log = body.find(log_open, pos);
        if (code == std::string_view::npos && log == std::string_view::npos) {
            out.append(body.substr(pos));
            return out;
        }
        // A failed find gives npos, the largest value, so this comparison also picks the right
        // branch when just one of the two is left.
        if (code < log) {
            const std::size_t end = body.find("</name>", code);
            out.append(body.substr(pos, end - pos));
            out += fmt::format("N{}", copy);
            pos = end;
        } else {
            const std::size_t value = log + log_open.size();
            out.append(body.substr(pos, value - pos));
            out += fmt::format("{}0", copy);
            pos = value;
        }
    }
}

}  // namespace

std::filesystem::path shared_home_zone_query() {
    namespace fs = std::filesystem;
    const char* root = std::getenv("SORVANE_SOURCE_DIR");
    const fs::path source = fs::absolute(root ? root : SORVANE_SOURCE_DIR);
    const fs::path query = "shared/testdata/cachebox3/GS_PQ/6004539_HomeZone.gpx";
    // The walk ends at the filesystem root without looking there. If nothing is found, the path
    // returned below is unchecked, and reading it is what reports the failure.
    for (fs::path up = source; up != up.parent_path(); up = up.parent_path())
        if (fs::exists(up / query)) return up / query;
    return source / ".." / query;
}

GeneratedPocketQuery write_repeated_pocket_query(const std::filesystem::path& source, const std::filesystem::path& target,
                                                 int copies, int first_copy) {
    const std::string text = read_text(source);
    const std::size_t first = text.find("<wpt");
    // Everything between the first opening and the last closing tag is repeated. A source without
    // a waypoint makes the next substr throw before the target is touched.
    const std::size_t after_last = text.rfind("</wpt>") + std::string_view("</wpt>").size();
    const std::string_view body = std::string_view(text).substr(first, after_last - first);

    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << text.substr(0, first);
    for (int copy = first_copy; copy < first_copy + copies; ++copy) out << renamed_copy(body, copy) << '\n';
    out << text.substr(after_last);
    // Closing flushes the stream, so a late write error shows in the check below and file_size
    // sees the full length.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + target.string());

    GeneratedPocketQuery result;
    result.path = target;
    result.caches = occurrences(body, "<groundspeak:cache ") * static_cast<std::uint64_t>(copies);
    // The trailing space keeps the enclosing groundspeak:logs element out of the count.
    result.logs = occurrences(body, "<groundspeak:log ") * static_cast<std::uint64_t>(copies);
    result.bytes = std::filesystem::file_size(target);
    return result;
}

}  // namespace sorvane::bench
