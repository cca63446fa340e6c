#pragma once
// The list of recently used collections (newest first, at most 15), kept in
// the configuration. Entries are compared as collection paths.
#include <filesystem>
#include <string>
#include <vector>

namespace sorvane {
struct AppStateInner;
}

namespace sorvane::db {

inline constexpr size_t kMaxRecentDatabases = 15;

// Puts the path at the front, removing equal entries, and keeps 15 entries.
// Does not save the configuration.
void add_recent_database(AppStateInner& state, const std::filesystem::path& path);

// Removes every entry equal to the path.
void remove_recent_entries(std::vector<std::string>& recent, const std::filesystem::path& path);

// True when an entry equals the path.
bool in_recent_list(const std::vector<std::string>& recent, const std::filesystem::path& path);

// After a rename: entries equal to the old path are replaced in place; when
// there is none the new path is put at the front (the list is not shortened).
void rename_recent_entries(std::vector<std::string>& recent, const std::filesystem::path& old_path,
                           const std::filesystem::path& new_path);

}  // namespace sorvane::db
