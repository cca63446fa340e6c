#include "gpx/gpx_file.h"

#include "gpx/gpx_parser.h"
#include "gpx/text.h"

#include <fmt/format.h>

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

bool starts_with_bytes(const std::string& text, std::string_view bytes) { return text.compare(0, bytes.size(), bytes) == 0; }

void check_encoding(const std::filesystem::path& path, const std::string& text) {
    using namespace std::string_view_literals;
    if (starts_with_bytes(text, "\xFF\xFE"sv) || starts_with_bytes(text, "\xFE\xFF"sv) ||
        starts_with_bytes(text, "\x00\x00\xFE\xFF"sv))
        fail(path, "Die Datei ist UTF-16- oder UTF-32-kodiert; gelesen wird nur UTF-8.");
    const std::size_t invalid = find_invalid_utf8(text);
    if (invalid != std::string_view::npos)
        fail(path, fmt::format("Die Datei ist nicht gültig UTF-8-kodiert (Byte {}).", invalid));
}

}  // namespace

std::string read_gpx_file_text(const std::filesystem::path& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) fail(path, system_text(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) fail(path, system_text(errno));
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > kMaxGpxFileBytes) fail(path, kTooLarge);

    std::string text;
    if (S_ISREG(info.st_mode)) text.reserve(static_cast<std::size_t>(info.st_size));
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.get(), block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) continue;
            fail(path, system_text(errno));
        }
        if (got == 0) break;
        if (text.size() + static_cast<std::size_t>(got) > kMaxGpxFileBytes) fail(path, kTooLarge);
        text.append(block, static_cast<std::size_t>(got));
    }
    check_encoding(path, text);
    return text;
}

}  // namespace sorvane::gpx
