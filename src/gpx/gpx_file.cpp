#include "gpx/gpx_file.h"

#include "gpx/gpx_parser.h"
#include "gpx/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace sorvane::gpx {
namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& reason) {
    throw GpxReadError(fmt::format("Datei '{}' konnte nicht gelesen werden: {}", path.string(), reason));
}

std::string system_text(int error) { return std::system_category().message(error); }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

const std::string kTooLarge = fmt::format("Die Datei ist größer als {} MiB.", kMaxGpxFileBytes / (1024 * 1024));

bool starts_with_bytes(std::string_view text, std::string_view bytes) { return text.substr(0, bytes.size()) == bytes; }

void check_encoding(const std::filesystem::path& path, std::string_view text) {
    using namespace std::string_view_literals;
    if (starts_with_bytes(text, "\xFF\xFE"sv) || starts_with_bytes(text, "\xFE\xFF"sv) ||
        starts_with_bytes(text, "\x00\x00\xFE\xFF"sv))
        fail(path, "Die Datei ist UTF-16- oder UTF-32-kodiert; gelesen wird nur UTF-8.");
    const std::size_t invalid = find_invalid_utf8(text);
    if (invalid != std::string_view::npos)
        fail(path, fmt::format("Die Datei ist nicht gültig UTF-8-kodiert (Byte {}).", invalid));
}

// Makes room for at least one more byte, keeping what was read.
void grow(FileText& text, std::size_t& capacity) {
    const std::size_t larger = std::max<std::size_t>(capacity * 2, 1 << 16);
    std::unique_ptr<char[]> bytes(new char[larger]);
    std::copy(text.bytes.get(), text.bytes.get() + text.size, bytes.get());
    text.bytes = std::move(bytes);
    capacity = larger;
}

}  // namespace

FileText read_gpx_file_text(const std::filesystem::path& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) fail(path, system_text(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) fail(path, system_text(errno));
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > kMaxGpxFileBytes) fail(path, kTooLarge);

    // One byte more than the size, so the end of the file is seen without growing.
    FileText text;
    std::size_t capacity = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : 0;
    text.bytes.reset(new char[std::max<std::size_t>(capacity, 1)]);
    for (;;) {
        if (text.size == capacity) grow(text, capacity);
        const ssize_t got = ::read(file.get(), text.bytes.get() + text.size, capacity - text.size);
        if (got < 0) {
            if (errno == EINTR) continue;
            fail(path, system_text(errno));
        }
        if (got == 0) break;
        text.size += static_cast<std::size_t>(got);
        if (text.size > kMaxGpxFileBytes) fail(path, kTooLarge);
    }
    check_encoding(path, text.view());
    return text;
}

}  // namespace sorvane::gpx
