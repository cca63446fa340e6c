/*
 * Compares and names collection files, derives their companion paths and checks their headers.
 * Comparison works on two levels: spelling, through normalised paths or split components, and
 * identity, through device and inode, which also sees links. Name checking trims and strips a
 * proposed name before testing its characters and byte length, so the limits apply to what will
 * really be used. The file system queries answer false or nullopt on failure, whereas an unusable
 * name throws UserError.
 */
#include "db/collection_paths.h"

#include "util/unicode_text.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace sorvane::db {

namespace {

// Length of the well-formed UTF-8 sequence at `i`, or 0.
size_t utf8_sequence_length(std::string_view s, size_t i) {
    // The caller must pass i below s.size(). As an example, E2 82 AC has a three-byte lead: the
    // value grows from 0x2 to 0x82 to 0x20AC, which passes the checks below, so the result is 3.
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
    for (size_t k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, surrogates and values beyond Unicode. C0 AF, for instance, decodes
    // to 0x2F, below the two-byte minimum 0x80.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Removes repeated endings, so "a.db.db" becomes "a". The match is case-sensitive, and the ending
// must not be empty or the loop would never finish.
void strip_endings(std::string& name, std::string_view ending) {
    while (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
        name.resize(name.size() - ending.size());
    }
}

bool has_forbidden_character(std::string_view name) {
    for (size_t i = 0; i < name.size();) {
        auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) {
            return true;
        }
        // C1 controls U+0080..U+009F are encoded as C2 80..C2 9F.
        if (c == 0xC2 && i + 1 < name.size()) {
            auto next = static_cast<unsigned char>(name[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
        size_t len = utf8_sequence_length(name, i);
        // A malformed byte is stepped over singly, so the scan always advances; malformed UTF-8
        // alone does not make a name forbidden.
        i += len == 0 ? 1 : len;
    }
    return false;
}

// "/a//./b" gives "/", "a", "b", while "./a" keeps its leading "." and gives ".", "a". A ".." is
// kept as an ordinary component. The parts are views into p, so p's text must outlive them.
std::vector<std::string_view> path_components(std::string_view p) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    bool first = true;
    if (!p.empty() && (p[0] == '/' || p[0] == '\\')) {
        parts.emplace_back("/");  // the root is a component of its own
        first = false;
    }
    while (i < p.size()) {
        size_t j = p.find_first_of("/\\", i);
        if (j == std::string_view::npos) j = p.size();
        std::string_view part = p.substr(i, j - i);
        if (!part.empty() && !(part == "." && !first)) parts.push_back(part);
        if (!part.empty()) first = false;
        i = j + 1;
    }
    return parts;
}

}  // namespace

std::string path_text(const fs::path& path) { return valid_utf8(path.native()); }

fs::path normal_path(const fs::path& path) {
    std::error_code ec;
    auto abs = fs::absolute(path, ec);
    // If the current directory cannot be determined, the path is normalised as given. Normalising
    // resolves ".." by text alone without following links, and keeps a trailing separator, so
    // "/a/" and "/a" differ.
    return (ec ? path : abs).lexically_normal();
}

bool same_collection_path(const fs::path& a, const fs::path& b) { return normal_path(a) == normal_path(b); }

bool lies_directly_in(const fs::path& path, const fs::path& folder) {
    fs::path normal = normal_path(path);
    if (!normal.has_relative_path()) return false;
    return normal.parent_path() == normal_path(folder);
}

bool paths_equal(std::string_view a, std::string_view b) { return path_components(a) == path_components(b); }

std::optional<FileIdentity> file_identity(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

bool same_file(const fs::path& a, const fs::path& b) {
    auto ia = file_identity(a);
    // The first test matters: two missing files both give nullopt, which would otherwise compare
    // equal.
    return ia && ia == file_identity(b);
}

bool is_collection_or_companion(const fs::path& source, const fs::path& other) {
    for (const auto& p : {source, wal_path(source), shm_path(source)}) {
        // The spelling test also catches a companion that does not exist yet, for which there is
        // no identity to compare.
        if (same_collection_path(p, other) || same_file(p, other)) return true;
    }
    return false;
}

bool path_exists(const fs::path& path) {
    struct stat st {};
    // Any stat failure counts as absent, including a link whose target is missing.
    return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> file_extension(const fs::path& path) {
    std::string name = path.filename().native();
    if (name.empty() || name == "..") return std::nullopt;
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    // "a.tar.gz" gives "gz". A name ending in a dot gives an empty extension, which differs from
    // nullopt.
    return name.substr(dot + 1);
}

std::string database_display_name(const fs::path& path) {
    std::string name = path.filename().native();
    if (name.empty() || name == "..") return path_text(path);
    // The extra 1 is the dot, so "finds.v2.db" becomes "finds.v2" and "a." becomes "a".
    if (auto ext = file_extension(path)) name.resize(name.size() - ext->size() - 1);
    return path_text(fs::path(name));
}

std::string normalize_database_name(std::string_view raw, std::string_view extension) {
    std::string name(trim_white_space(raw));
    strip_endings(name, ".db");
    strip_endings(name, ".sqlite");
    strip_endings(name, ".sqlite3");
    // Trimmed again because removing an ending can expose a blank: "a .db" leaves "a ". The name
    // ".db" ends up empty and is refused.
    name = std::string(trim_white_space(name));
    if (name.empty()) throw UserError("Bitte einen gültigen Datenbanknamen eingeben.");
    if (name == "." || name == ".." || has_forbidden_character(name)) {
        throw UserError("Der Datenbankname enthält ungültige Zeichen (\\ / : * ? \" < > |).");
    }
    // A file name holds at most 255 bytes, and SQLite needs "{file}-journal"
    // beside the file as well; past that it fails with a puzzling open error.
    constexpr size_t kMaxFileName = 255;
    // With "db" this is 8 + 1 + 2 = 11, leaving 244 bytes for the name. The "-wal" and "-shm"
    // suffixes are shorter than "-journal" and therefore fit as well.
    const size_t companion_and_ending = std::string_view("-journal").size() + 1 + extension.size();
    // The sizes are unsigned, so a very long extension must yield 0 here instead of wrapping round
    // to a huge limit.
    const size_t limit = kMaxFileName > companion_and_ending ? kMaxFileName - companion_and_ending : 0;
    if (name.size() > limit) throw UserError(fmt::format("Der Name ist zu lang (höchstens {} Bytes in UTF-8).", limit));
    return name;
}

// The suffix follows the whole file name, extension included: "a.db" has "a.db-wal".
fs::path wal_path(const fs::path& path) { return fs::path(path.native() + "-wal"); }
fs::path shm_path(const fs::path& path) { return fs::path(path.native() + "-shm"); }

bool is_sqlite_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    char header[16] = {};
    in.read(header, sizeof header);
    if (in.gcount() == 0) return true;  // an empty file is an empty database
    // A file of 1 to 15 bytes fails the count. The explicit length 16 keeps the header's final NUL
    // in the comparison, which a plain string literal would drop.
    return in.gcount() == 16 && std::string_view(header, 16) == std::string_view("SQLite format 3\0", 16);
}

}  // namespace sorvane::db
