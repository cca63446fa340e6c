#pragma once
// The private folder into which one archive is unpacked: named
// "zip_{milliseconds}_{counter}_XXXXXX" below the base folder, created on first
// use with mode 0700 (mkdtemp), and removed with its contents when the
// extraction fails (unless kept).
#include <filesystem>

namespace sorvane::gpx {

class ZipFolder {
public:
    explicit ZipFolder(const std::filesystem::path& base);  // names the folder; creates nothing yet
    ~ZipFolder();
    ZipFolder(const ZipFolder&) = delete;
    ZipFolder& operator=(const ZipFolder&) = delete;

    // The folder, created now when it does not exist yet (UserError
    // "Entpack-Ordner konnte nicht erstellt werden: {}").
    const std::filesystem::path& create();

    // Hands the folder to the caller: it is no longer removed here. Empty when
    // it was never created.
    std::filesystem::path keep();

private:
    std::filesystem::path base_;
    std::filesystem::path name_template_;
    std::filesystem::path folder_;  // empty until created
};

}  // namespace sorvane::gpx
