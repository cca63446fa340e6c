/*
 * Builds a ZIP through libzip in the temporary file of a ReplacingFile. Adding an entry only
 * registers a source; finish() closes the archive, which makes libzip call lazy_entry_callback to
 * produce, read and release the data, and then commits the file over the target. An archive
 * dropped without finish() is discarded and the target stays untouched.
 */
#include "exports/zip_archive.h"

#include "core/user_error.h"

#include <zip.h>

#include <cstring>

namespace sorvane::exports {

namespace {

// DOS dates hold the years since 1980 from bit 9, the month from bit 5 and the day in the low
// bits: 0x0021 is year 0, month 1, day 1.
constexpr zip_uint16_t kDosDate1980 = 0x0021;  // 1980-01-01
constexpr zip_uint16_t kDosTimeMidnight = 0;

// The data of one entry: made by its producer when libzip first asks for the
// entry's size, dropped when libzip has read it.
struct LazyEntry {
    ZipArchive::Producer producer;
    std::string data;
    bool made = false;
    size_t offset = 0;
    zip_error_t error{};

    // Both STAT and OPEN call this, whichever comes first; the flag keeps the producer from
    // running twice. Clearing the producer frees what it captured. If it throws, made stays false.
    void make() {
        if (made) return;
        data = producer();
        producer = nullptr;
        made = true;
    }
};

zip_int64_t lazy_entry_callback(void* userdata, void* out, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* entry = static_cast<LazyEntry*>(userdata);
    switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
            // Seeking is not offered, so libzip reads the entry front to back. The -1 ends the
            // argument list.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        case ZIP_SOURCE_STAT: {
            if (length < sizeof(zip_stat_t)) return -1;
            try {
                entry->make();
            } catch (...) {
                zip_error_set(&entry->error, ZIP_ER_MEMORY, 0);
                return -1;
            }
            auto* st = static_cast<zip_stat_t*>(out);
            zip_stat_init(st);
            st->size = entry->data.size();
            // Only the size is marked valid; libzip ignores the other fields.
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_OPEN:
            try {
                entry->make();
            } catch (...) {
                zip_error_set(&entry->error, ZIP_ER_MEMORY, 0);
                return -1;
            }
            entry->offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // At the end of the data n is 0, which tells libzip that the entry is complete.
            const size_t n = std::min<size_t>(length, entry->data.size() - entry->offset);
            std::memcpy(out, entry->data.data() + entry->offset, n);
            entry->offset += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            // Data read to the end is freed by the swap, since clear() would keep the capacity.
            // After a partial read it stays, so the entry can be opened again.
            if (entry->offset >= entry->data.size()) std::string().swap(entry->data);
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&entry->error, out, length);
        // libzip sends this when it gives up the source, and it is the place where a registered
        // entry is deleted.
        case ZIP_SOURCE_FREE:
            zip_error_fini(&entry->error);
            delete entry;
            return 0;
        default:
            zip_error_set(&entry->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

std::string archive_error(zip_t* archive) { return zip_strerror(archive); }

}  // namespace

ZipArchive::ZipArchive(const std::filesystem::path& target, ZipFailureTexts texts) : texts_(std::move(texts)) {
    try {
        file_ = std::make_unique<ReplacingFile>(target);
    } catch (const FileWriteError& e) {
        throw UserError(texts_.create(e.what()));
    }
    int code = 0;
    // temporary_path() closes our descriptor first, as libzip opens the file by name. ZIP_TRUNCATE
    // makes it start a new archive instead of parsing the empty file.
    archive_ = zip_open(file_->temporary_path().c_str(), ZIP_TRUNCATE, &code);
    if (!archive_) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string cause = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw UserError(texts_.create(cause));
    }
}

ZipArchive::~ZipArchive() {
    // archive_ is null after a successful close, because zip_close has then freed the handle. The
    // discard runs before file_ is destroyed and its temporary file removed.
    if (archive_) zip_discard(archive_);
}

void ZipArchive::add(const std::string& name, Producer producer) {
    auto* entry = new LazyEntry{std::move(producer), {}, false, 0, {}};
    zip_error_init(&entry->error);
    zip_source_t* source = zip_source_function(archive_, lazy_entry_callback, entry);
    // No source exists yet, so the entry is still ours to delete.
    if (!source) {
        zip_error_fini(&entry->error);
        delete entry;
        throw UserError(texts_.add_entry(name, archive_error(archive_)));
    }
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The source owns the entry by now: freeing it triggers ZIP_SOURCE_FREE, and a delete here
        // would be a second one. Once zip_file_add succeeds, the archive owns the source.
        zip_source_free(source);
        throw UserError(texts_.add_entry(name, archive_error(archive_)));
    }
    set_entry_options(name, index);
}

void ZipArchive::add_file(const std::string& name, const std::filesystem::path& file) {
    // Start 0 and length -1 take the whole file.
    zip_source_t* source = zip_source_file(archive_, file.c_str(), 0, -1);
    if (!source) throw UserError(texts_.add_entry(name, archive_error(archive_)));
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        throw UserError(texts_.add_entry(name, archive_error(archive_)));
    }
    set_entry_options(name, index);
}

void ZipArchive::set_entry_options(const std::string& name, zip_int64_t index) {
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive_, i, ZIP_CM_DEFLATE, 6) != 0 ||
        zip_file_set_dostime(archive_, i, kDosTimeMidnight, kDosDate1980, 0) != 0 ||
        zip_file_set_external_attributes(archive_, i, 0, ZIP_OPSYS_DOS, 0) != 0)
        throw UserError(texts_.add_entry(name, archive_error(archive_)));
}

void ZipArchive::finish() {
    // Producers run inside this call. On failure the handle stays valid, so its error text can be
    // read and the destructor discards it.
    if (zip_close(archive_) != 0) throw UserError(texts_.finish(archive_error(archive_)));
    archive_ = nullptr;
    try {
        // The commit must follow the close, since only then does the temporary file hold the full
        // archive.
        file_->commit();
    } catch (const FileWriteError& e) {
        throw UserError(texts_.finish(e.what()));
    }
}

}  // namespace sorvane::exports
