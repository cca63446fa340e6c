#pragma once
// Path rules of collection files: their texts, names, comparison and identity.
#include "util/unicode_text.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::db {

// The path as UTF-8 text; a byte sequence that is not valid UTF-8 becomes U+FFFD.
std::string path_text(const std::filesystem::path& path);

// The path made absolute and lexically normal (no file system access but the
// current directory).
std::filesystem::path normal_path(const std::filesystem::path& path);

// Two paths name the same collection when their absolute, lexically normal
// forms are equal byte for byte. Linux file names are case-sensitive, so
// "A.db" and "a.db" are two collections.
bool same_collection_path(const std::filesystem::path& a, const std::filesystem::path& b);

// True when the path's parent folder is `folder` (both absolute and lexically
// normal, compared exactly); false for a path without a parent.
bool lies_directly_in(const std::filesystem::path& path, const std::filesystem::path& folder);

// Component-wise comparison without file system access: "/" and "\" both
// separate, repeated separators and "." components after the first are
// ignored, each component compared byte for byte.
bool paths_equal(std::string_view a, std::string_view b);

// Device and inode of what is at the path (links followed), or nullopt.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

// True when both paths lead to one existing file.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// True when `other` names the collection file `source` or one of its
// write-ahead-log companions, by spelling or by identity (another spelling,
// a link or a hard link): writing there would destroy the source.
bool is_collection_or_companion(const std::filesystem::path& source, const std::filesystem::path& other);

// True when something is at the path (a file or a folder; links followed).
bool path_exists(const std::filesystem::path& path);

// The text after the last dot of the file name, unless the name's only dot is
// its first character (".hidden") or the name is "..". nullopt: no extension.
std::optional<std::string> file_extension(const std::filesystem::path& path);

// The name a collection file is shown under: the file name without its last extension.
std::string database_display_name(const std::filesystem::path& path);

// The collection name rule: trimmed, the endings ".db", ".sqlite", ".sqlite3"
// removed, refused when empty, holding a forbidden character, or too long for
// its file "{name}.{extension}" and that file's companions to fit the file
// system's names. Throws UserError.
std::string normalize_database_name(std::string_view name, std::string_view extension = "db");

// The write-ahead-log companions SQLite keeps beside a collection file.
std::filesystem::path wal_path(const std::filesystem::path& path);
std::filesystem::path shm_path(const std::filesystem::path& path);

// True when the file is empty or starts with the SQLite header.
bool is_sqlite_file(const std::filesystem::path& path);

}  // namespace sorvane::db
