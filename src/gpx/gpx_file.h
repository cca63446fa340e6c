#pragma once
// The bytes of a GPX file as UTF-8 text: size cap, read errors and encoding
// checks, each as the German text the user sees.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace sorvane::gpx {

// The bytes of a file, read straight into one buffer of their own.
struct FileText {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::string_view view() const { return {bytes.get(), size}; }
};

// The whole file; throws GpxReadError "Datei '{path}' konnte nicht gelesen
// werden: {reason}" when it cannot be read, is larger than kMaxGpxFileBytes or
// is not valid UTF-8.
FileText read_gpx_file_text(const std::filesystem::path& path);

}  // namespace sorvane::gpx
