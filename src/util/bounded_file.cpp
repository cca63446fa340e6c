/*
 * Reads a regular file into a string: it checks the path, opens it, checks the opened file again
 * and reads until the end. The size limit is applied to the reported size and again to the bytes
 * that arrive. Descriptor closes the file also when an error is thrown.
 */
#include "util/bounded_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace sorvane {
namespace {

[[noreturn]] void fail_with_errno(int error) { throw BoundedFileError(std::system_category().message(error)); }

[[noreturn]] void fail_not_regular() { throw BoundedFileError("Der Pfad ist keine gewöhnliche Datei."); }

// Sole owner of a file descriptor. Copying is deleted because two owners would close the same
// number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string read_bounded_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    const std::string too_large = fmt::format("Die Datei ist größer als {} MiB.", max_bytes / (1024 * 1024));
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) fail_with_errno(errno);
    if (!S_ISREG(info.st_mode)) fail_not_regular();
    // Non-blocking, in case the path was replaced by a pipe since the check.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) fail_with_errno(errno);
    // Asks about the file actually opened, which need not be the one the path named at the first
    // check.
    if (::fstat(file.get(), &info) != 0) fail_with_errno(errno);
    if (!S_ISREG(info.st_mode)) fail_not_regular();
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes) throw BoundedFileError(too_large);

    std::string bytes;
    // The extra byte leaves room for the read that answers 0, so a file of unchanged size needs no
    // growth.
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size()) {
            if (size > max_bytes) throw BoundedFileError(too_large);  // grew while being read
            // One byte beyond the limit is enough to prove an excess. With a limit of 10 and a
            // reported size of 4 the buffer grows 5, 10, 11, and 11 bytes read are refused.
            bytes.resize(std::min<std::uint64_t>(bytes.size() * 2, max_bytes + 1));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + size, bytes.size() - size);
        if (got < 0) {
            // A signal interrupted the call before it read anything, so it is repeated.
            if (errno == EINTR) continue;
            fail_with_errno(errno);
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    if (size > max_bytes) throw BoundedFileError(too_large);
    bytes.resize(size);
    return bytes;
}

}  // namespace sorvane
