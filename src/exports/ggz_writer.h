#pragma once
// Garmin GGZ: a ZIP of GPX data files of bounded size and an index of every
// cache's file, byte position, length and key data.
#include "exports/export_frame.h"

#include <cstddef>
#include <vector>

namespace sorvane::exports {

// Caches per data file: [first, first + count) by the size estimate.
struct GgzChunk {
    size_t first = 0;
    size_t count = 0;
};
std::vector<GgzChunk> ggz_chunks(const std::vector<ExportCache>& caches);

ExportCounts write_ggz_export(const ExportJob& job);

}  // namespace sorvane::exports
