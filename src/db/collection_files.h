#pragma once
// The collection files and the choice of the active one: open, create,
// delete, rename and forget. Every operation needs the AppState lock held by
// the caller, answers the DbStatus (db_status.h) and throws UserError with
// the German text of a failure.
#include "util/json.h"

#include <filesystem>
#include <string_view>

namespace sorvane {
struct AppStateInner;
}

namespace sorvane::db {

// Opens the file, brings its schema up to date and makes it the active
// collection (the previous one is closed only after that succeeded). A file
// that is not a collection is refused unchanged. Writes no log entry.
Json open_database_at(AppStateInner& state, const std::filesystem::path& path);

// Creates "{name}.db" in the databases folder and makes it active.
Json create_database(AppStateInner& state, std::string_view name);

// Deletes a known collection file with its companions and forgets it.
Json delete_database(AppStateInner& state, const std::filesystem::path& path);

// Renames a known collection file within its folder.
Json rename_database(AppStateInner& state, const std::filesystem::path& path, std::string_view new_name);

// Forgets the path in the recent list, closing it when it is the active one.
Json remove_recent_database(AppStateInner& state, const std::filesystem::path& path);

}  // namespace sorvane::db
