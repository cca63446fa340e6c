#pragma once
// A consistent, compacted copy of a collection file ("VACUUM INTO").
#include <filesystem>
#include <string>

namespace sorvane {
class AppState;
}

namespace sorvane::db {

// Takes the AppState lock for the whole copy. The copy is written under a
// temporary name beside the target and renamed over it only when complete, so
// a failed backup leaves an earlier copy in place. Answers the path text of
// the copy (the target with the source's extension added when it had none).
// Throws UserError.
std::string backup_database_blocking(AppState& app_state, const std::filesystem::path& source,
                                     const std::filesystem::path& target);

}  // namespace sorvane::db
