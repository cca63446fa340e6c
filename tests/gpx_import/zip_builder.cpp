/*
 * Builds a ZIP file from texts in memory, replacing a file already at the path: entries are first
 * added to the open archive, zip_close then writes them out, and a failure at any of these steps
 * throws.
 */
#include "zip_builder.h"

#include <zip.h>

#include <stdexcept>

namespace sorvane::gpx::test {

void write_zip(const std::filesystem::path& path, const std::vector<ZipEntryText>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip_open failed");
    for (const ZipEntryText& entry : entries) {
        const bool folder = !entry.name.empty() && entry.name.back() == '/';
        const zip_int64_t added =
            folder ? zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8)
                   : [&] {
                         // The final 0 leaves the buffer with the caller. libzip reads it as late
                         // as zip_close, so the entries must stay unchanged until then.
                         zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
                         const zip_int64_t index =
                             zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
                         // zip_file_add takes over the source only when it succeeds.
                         if (index < 0) zip_source_free(source);
                         return index;
                     }();
        if (added < 0) {
            zip_discard(archive);
            throw std::runtime_error("cannot add " + entry.name);
        }
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close does not free the archive, so it has to be discarded here.
        zip_discard(archive);
        throw std::runtime_error("zip_close failed");
    }
}

}  // namespace sorvane::gpx::test
