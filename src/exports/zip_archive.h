#pragma once
// A ZIP archive written into a ReplacingFile. Each entry's bytes are made by a
// producer only when the archive is written (libzip reads entry data when it
// closes the archive), one entry after the other, so at most one entry's data
// is in memory at a time. Every entry: Deflate at level 6, modified
// 1980-01-01 00:00:00, no permissions, no ZIP64, no encryption, no comment.
#include "exports/replacing_file.h"

#include <functional>
#include <memory>
#include <cstdint>
#include <string>

using zip_int64_t = int64_t;

struct zip;

namespace sorvane::exports {

// The texts of one format's failures; each gets the system's or libzip's text
// (the entry texts also the entry's name first).
struct ZipFailureTexts {
    std::function<std::string(const std::string& cause)> create;
    std::function<std::string(const std::string& entry, const std::string& cause)> add_entry;
    std::function<std::string(const std::string& cause)> finish;
};

// Failures throw UserError with the format's text.
class ZipArchive {
public:
    using Producer = std::function<std::string()>;

    ZipArchive(const std::filesystem::path& target, ZipFailureTexts texts);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    void add(const std::string& name, Producer producer);
    // An entry read from a file when the archive is written (the file must
    // live until finish); it carries no permissions of the file.
    void add_file(const std::string& name, const std::filesystem::path& file);
    // Writes every entry (calling the producers in order) and replaces the target.
    void finish();

private:
    void set_entry_options(const std::string& name, zip_int64_t index);
    ZipFailureTexts texts_;
    std::unique_ptr<ReplacingFile> file_;
    zip* archive_ = nullptr;
};

}  // namespace sorvane::exports
