#pragma once
// The end of an import that extracted archives into temporary folders: each
// folder goes with everything inside it, whatever fails on the way.
#include <filesystem>
#include <vector>

namespace sorvane::fts {

// Removes every path of the list as a folder with its contents, ignoring every
// failure, and empties the list.
void remove_files_quietly(std::vector<std::filesystem::path>& paths);

}  // namespace sorvane::fts
