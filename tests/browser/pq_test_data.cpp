/*
 * Builds pocket-query files for the tests out of two real GPX files, one of caches and one of
 * their waypoints. Both are cut once per process into a head, the waypoint elements and a tail,
 * and each result is a choice of elements put back between head and tail. One function deals the
 * caches out to several queries together with their waypoints, the other picks caches by code and
 * gives some of them a new owner.
 */
#include "pq_test_data.h"

#include "testkit/testkit.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace sorvane::testing {

namespace {

struct GpxSplit {
    std::string head, tail;
    std::vector<std::string> wpts;
};

std::string file_text(const std::string& relative) {
    std::ifstream in(shared_testdata(relative), std::ios::binary);
    if (!in) throw std::runtime_error("missing test data " + relative);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

GpxSplit split(const std::string& text) {
    GpxSplit out;
    std::size_t at = text.find("<wpt");
    out.head = text.substr(0, at);
    // Needs a closing tag for each element, whose 6 characters are included in the piece. Text
    // between elements is dropped, and the tail is what follows the last one.
    while (at != std::string::npos) {
        const std::size_t end = text.find("</wpt>", at) + 6;
        out.wpts.push_back(text.substr(at, end - at));
        at = text.find("<wpt", end);
        if (at == std::string::npos) out.tail = text.substr(end);
    }
    return out;
}

// Read and split at the first call, then shared by all later ones.
const GpxSplit& caches() {
    static const GpxSplit s = split(file_text("cachebox3/GS_PQ/6004539_HomeZone.gpx"));
    return s;
}
const GpxSplit& waypoints() {
    static const GpxSplit s = split(file_text("cachebox3/GS_PQ/6004539_HomeZone-wpts.gpx"));
    return s;
}

std::string name_of(const std::string& wpt) {
    const auto from = wpt.find("<name>") + 6;
    return wpt.substr(from, wpt.find("</name>") - from);
}

}  // namespace

PqFiles home_zone_part(int part, int parts) {
    PqFiles files;
    std::string body, wpt_body;
    // Takes every parts-th cache: part 1 of 3 gets 1, 4, 7 and so on, so no cache is in two parts.
    // parts must be above zero, or the loop would not advance.
    for (std::size_t i = part; i < caches().wpts.size(); i += parts) {
        body += caches().wpts[i] + "\n  ";
        files.codes.push_back(name_of(caches().wpts[i]));
    }
    // A waypoint belongs to the cache whose code ends as its own does.
    for (const auto& w : waypoints().wpts) {
        // Without its first two characters, a waypoint's name equals its cache's code without GC.
        const std::string suffix = name_of(w).substr(2);
        for (const auto& code : files.codes)
            if (code.substr(2) == suffix) wpt_body += w + "\n  ";
    }
    files.caches = caches().head + body + caches().tail;
    files.waypoints = waypoints().head + wpt_body + waypoints().tail;
    return files;
}

std::string home_zone_with_owner(const std::vector<std::string>& codes, const std::vector<std::string>& own,
                                 const std::string& owner) {
    std::string body;
    // Keeps the order of the source file, whatever the order of codes, and ignores codes it
    // doesn't contain.
    for (const auto& w : caches().wpts) {
        const std::string code = name_of(w);
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) continue;
        if (std::find(own.begin(), own.end(), code) == own.end()) {
            body += w + "\n  ";
            continue;
        }
        std::string changed = std::regex_replace(
            w, std::regex("<groundspeak:placed_by>[^<]*</groundspeak:placed_by>"),
            "<groundspeak:placed_by>" + owner + "</groundspeak:placed_by>");
        // The groups keep the tag's attributes. The owner becomes part of the replacement pattern,
        // so it must hold no dollar sign and not begin with a digit.
        changed = std::regex_replace(changed, std::regex("(<groundspeak:owner[^>]*>)[^<]*(</groundspeak:owner>)"),
                                     "$1" + owner + "$2");
        body += changed + "\n  ";
    }
    return caches().head + body + caches().tail;
}

}  // namespace sorvane::testing
