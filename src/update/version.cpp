/*
 * Turns a version text into numbers and identifiers and ranks two such results. parse_version lets
 * read_version_line pick and clean one line, drops build metadata, splits the core from the
 * pre-release part and fills a ParsedVersion, which compare_precedence then takes. Bad input comes
 * back as a value, not as an exception, and the format and number errors quote the cleaned line.
 */
#include "update/version.h"

#include "util/unicode_text.h"

#include <fmt/format.h>

namespace sorvane::update {

namespace {

// Accepts digits alone: a sign, a space or an empty piece gives nullopt, while leading zeros pass,
// so "007" is 7.
std::optional<uint64_t> read_u64(std::string_view s) {
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t d = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap silently. After
        // 1844674407370955161 a final 5 still fits (it gives UINT64_MAX), a final 6 is refused.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::optional<std::string> read_version_line(std::string_view text) {
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    while (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    while (!text.empty()) {
        auto lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim_white_space(line);
        if (line.empty()) continue;
        if (line.front() == 'v' || line.front() == 'V') line = trim_white_space(line.substr(1));
        // A first non-empty line holding just "v" ends the search; later lines are not tried.
        if (line.empty()) return std::nullopt;
        return std::string(line);
    }
    return std::nullopt;
}

std::variant<ParsedVersion, std::string> parse_version(std::string_view text) {
    auto normal = read_version_line(text);
    if (!normal) return std::string("Leere Versionsangabe.");
    const std::string& line = *normal;
    std::string_view rest(line);
    // Build metadata goes first, so a dash inside it is not taken for a pre-release: "1.2.3+a-b"
    // is the release 1.2.3. Without a "+" the whole text stays.
    rest = rest.substr(0, rest.find('+'));
    std::string_view core = rest, pre;
    bool has_pre = false;
    // The first dash splits, later ones belong to the identifiers: "1.0.0-rc-1" has the single
    // identifier "rc-1".
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        core = rest.substr(0, dash);
        pre = trim_white_space(rest.substr(dash + 1));
        has_pre = true;
    }
    core = trim_white_space(core);
    std::vector<std::string_view> pieces;
    // Empty pieces are kept here, so "1..2" has three pieces and then fails in read_u64 as a bad
    // minor version.
    for (size_t start = 0;;) {
        auto dot = core.find('.', start);
        pieces.push_back(core.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // With two pieces patch keeps its 0, so "1.2" ranks equal to "1.2.0".
    if (pieces.size() != 2 && pieces.size() != 3) return fmt::format("Ungültiges Versionsformat: {}", line);
    ParsedVersion v;
    const char* texts[] = {"Ungültige Hauptversion: {}", "Ungültige Nebenversion: {}", "Ungültige Patch-Version: {}"};
    uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
    for (size_t i = 0; i < pieces.size(); ++i) {
        auto n = read_u64(pieces[i]);
        if (!n) return fmt::format(fmt::runtime(texts[i]), line);
        *fields[i] = *n;
    }
    // A dash with nothing after it counts as a release, and empty identifiers are skipped: "rc..1"
    // reads as "rc", 1.
    if (has_pre && !pre.empty()) {
        for (size_t start = 0;;) {
            auto dot = pre.find('.', start);
            std::string_view id = pre.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
            if (!id.empty()) {
                // Digits too large for 64 bits fall through to the text form and then rank as
                // text.
                if (auto n = read_u64(id)) v.prerelease.emplace_back(*n);
                else v.prerelease.emplace_back(lower_ascii(id));
            }
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
    }
    return v;
}

int compare_precedence(const ParsedVersion& a, const ParsedVersion& b) {
    auto cmp = [](uint64_t x, uint64_t y) { return x < y ? -1 : x > y ? 1 : 0; };
    if (int c = cmp(a.major, b.major)) return c;
    if (int c = cmp(a.minor, b.minor)) return c;
    if (int c = cmp(a.patch, b.patch)) return c;
    // With equal numbers a release ranks above its pre-releases: 1.0.0 is above 1.0.0-rc.
    if (a.prerelease.empty() || b.prerelease.empty())
        return a.prerelease.empty() == b.prerelease.empty() ? 0 : (a.prerelease.empty() ? 1 : -1);
    for (size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i) {
        const auto& x = a.prerelease[i];
        const auto& y = b.prerelease[i];
        if (x.index() != y.index()) return x.index() == 0 ? -1 : 1;  // numeric ranks below text
        int c = x.index() == 0 ? cmp(std::get<0>(x), std::get<0>(y)) : std::get<1>(x).compare(std::get<1>(y));
        if (c != 0) return c < 0 ? -1 : 1;
    }
    // When the shared identifiers are equal, the longer list ranks higher: "rc" is below "rc.1".
    return cmp(a.prerelease.size(), b.prerelease.size());
}

}  // namespace sorvane::update
