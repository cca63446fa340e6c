#pragma once
// The bytes of a GPX file as UTF-8 text: size caps, read errors and encoding
// checks, each as the German text the user sees. A file is read in pieces
// (GpxFilePieces); only a document the piecewise reading cannot split is read
// whole (read_gpx_file_text), up to a smaller cap.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::gpx {

// Larger files are refused before they are read (a sanity cap: pieces of any
// file fit in memory, but nobody's collection comes in one file this large).
inline constexpr std::uint64_t kMaxGpxFileBytes = std::uint64_t{16} * 1024 * 1024 * 1024;

// Larger files are not read whole: the whole text and its tree would be held
// in memory at once.
inline constexpr std::uint64_t kMaxWholeGpxFileBytes = std::uint64_t{512} * 1024 * 1024;

// The bytes of a file, read straight into one buffer of their own.
struct FileText {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::string_view view() const { return {bytes.get(), size}; }
};

// The whole file; throws GpxReadError "Datei '{path}' konnte nicht gelesen
// werden: {reason}" when it cannot be read, is larger than kMaxWholeGpxFileBytes
// (the reason then says that it cannot be read in pieces either) or is not
// valid UTF-8.
FileText read_gpx_file_text(const std::filesystem::path& path);

// Throws the GpxReadError of read_gpx_file_text for a regular file larger than
// kMaxWholeGpxFileBytes, before anything of it is read.
void refuse_if_too_large_to_read_whole(const std::filesystem::path& path);

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A file read front to back in pieces, each checked as UTF-8 before it is
// handed on. Throws GpxReadError with the texts of read_gpx_file_text (the
// offset of an invalid byte counts from the start of the file), except that the
// size cap is kMaxGpxFileBytes; an error may come after earlier pieces were
// handed on.
class GpxFilePieces {
public:
    explicit GpxFilePieces(std::filesystem::path path);

    // Appends at least `at_least` more bytes to `to` (fewer only at the end of
    // the file), never a part of a character. False once the file is used up.
    bool append(std::string& to, std::size_t at_least);

    // The size of a regular file, for estimates.
    std::optional<std::uint64_t> size() const { return size_; }

private:
    void check_start(std::string_view first_bytes) const;

    std::filesystem::path path_;
    FileDescriptor file_;
    std::optional<std::uint64_t> size_;
    std::uint64_t offset_ = 0;  // of the first byte of carry_ in the file
    std::string carry_;         // the start of a character whose rest is not read yet
    bool at_end_ = false;
};

}  // namespace sorvane::gpx
