/*
 * Deletes each listed path recursively, ignoring errors through an error_code so one failure
 * doesn't stop the rest.
 */
#include "db/fts/remove_files_quietly.h"

namespace sorvane::fts {

void remove_files_quietly(std::vector<std::filesystem::path>& paths) {
    for (const auto& path : paths) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    paths.clear();
}

}  // namespace sorvane::fts
