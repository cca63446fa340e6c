/*
 * Edits the recent-collections list in place, matching entries with same_collection_path rather
 * than by plain text, so different spellings it treats as equal count as one entry. Saving is left
 * to the caller.
 */
#include "db/recent_list.h"

#include "db/collection_paths.h"
#include "core/app_state.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace sorvane::db {

void remove_recent_entries(std::vector<std::string>& recent, const fs::path& path) {
    std::erase_if(recent, [&](const std::string& entry) { return same_collection_path(entry, path); });
}

bool in_recent_list(const std::vector<std::string>& recent, const fs::path& path) {
    return std::any_of(recent.begin(), recent.end(),
                       [&](const std::string& entry) { return same_collection_path(entry, path); });
}

void add_recent_database(AppStateInner& state, const fs::path& path) {
    auto& recent = state.config.recent_dbs;
    // Must come before the insert, or the new entry would be removed too.
    remove_recent_entries(recent, path);
    recent.insert(recent.begin(), path_text(path));
    // The newest is in front, so a sixteenth entry pushes out the oldest at the end.
    if (recent.size() > kMaxRecentDatabases) recent.resize(kMaxRecentDatabases);
}

void rename_recent_entries(std::vector<std::string>& recent, const fs::path& old_path, const fs::path& new_path) {
    bool replaced = false;
    for (auto& entry : recent) {
        if (same_collection_path(entry, old_path)) {
            entry = path_text(new_path);
            replaced = true;
        }
    }
    // A full list of 15 grows to 16 here until add_recent_database next cuts it.
    if (!replaced) recent.insert(recent.begin(), path_text(new_path));
}

}  // namespace sorvane::db
