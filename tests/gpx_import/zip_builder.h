#pragma once
// ZIP archives written in the test with libzip.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace sorvane::gpx::test {

struct ZipEntryText {
    std::string name;     // as stored in the archive; a trailing "/" makes a folder entry
    std::string content;
};

void write_zip(const std::filesystem::path& path, const std::vector<ZipEntryText>& entries);

}  // namespace sorvane::gpx::test
