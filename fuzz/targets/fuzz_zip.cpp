// ZIP extraction on archive bytes: the archive is written into a private
// temporary folder and unpacked below it; whatever it holds, extraction gives
// files inside that folder or a UserError that leaves nothing on disk.
#include "gpx/zip_extract.h"
#include "core/user_error.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path& private_folder() {
    static const fs::path folder = [] {
        std::string templ = (fs::temp_directory_path() / "sorvane-fuzz-zip-XXXXXX").string();
        if (!mkdtemp(templ.data())) std::abort();
        std::atexit([] { std::error_code ec; fs::remove_all(private_folder(), ec); });
        return fs::path(templ);
    }();
    return folder;
}

bool inside(const fs::path& file, const fs::path& folder) {
    const fs::path rel = file.lexically_normal().lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& root = private_folder();
    const fs::path archive = root / "input.zip";
    const fs::path base = root / "out";
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fs::create_directories(base);
    try {
        const sorvane::gpx::ZipExtraction x = sorvane::gpx::extract_gpx_from_zip(archive, base);
        for (const auto& entry : x.entries)
            if (!inside(entry.path, x.folder) || !fs::is_regular_file(entry.path)) std::abort();
        if (!x.entries.empty() && !inside(x.folder, base)) std::abort();
    } catch (const sorvane::UserError&) {
        // On failure nothing may be left below the base folder.
        if (!fs::is_empty(base)) std::abort();
    }
    std::error_code ec;
    fs::remove_all(base, ec);
    return 0;
}
