#pragma once
// The bytes of a GPX file as UTF-8 text: size cap, read errors and encoding
// checks, each as the German text the user sees.
#include <filesystem>
#include <string>

namespace sorvane::gpx {

// The whole file; throws GpxReadError "Datei '{path}' konnte nicht gelesen
// werden: {reason}" when it cannot be read, is larger than kMaxGpxFileBytes or
// is not valid UTF-8.
std::string read_gpx_file_text(const std::filesystem::path& path);

}  // namespace sorvane::gpx
