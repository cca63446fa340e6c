/*
 * Replaces files by way of a temporary neighbour. ReplacingFile resolves and checks the target,
 * picks the mode and owns the TemporaryFile; TextOutput gathers text and passes it on in large
 * pieces. write_streamed ties them together in a fixed order: produce, finish, commit. Whatever
 * throws before the rename leaves the target alone, and the TemporaryFile destructor unlinks the
 * partial file.
 */
#include "exports/replacing_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sorvane::exports {

namespace {

constexpr size_t kSpillBytes = 1 << 20;
constexpr const char* kNotAFile = "Der Pfad ist keine gewöhnliche Datei";

std::string system_text(int error) { return std::strerror(error); }

// The process's umask, read without changing it (umask() itself is not
// thread-safe to probe).
mode_t current_umask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The value is octal, and strtoul skips the white space after the six characters of
        // "Umask:".
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    // Without a readable status file the common mask is assumed, which gives new files 0644.
    return 022;
}

// The file a chain of symbolic links ends at (the path itself when it is none).
fs::path resolve_links(const fs::path& path) {
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A path that does not exist also ends the chain, so a dangling link leads to the file
        // that will be created.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::error_code ec;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) return current;
        // A relative link counts from the link's own folder: /a/x pointing to b/f gives /a/b/f.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    throw FileWriteError(system_text(ELOOP));
}

}  // namespace

std::string refusal_of_target(const fs::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        if (errno == ELOOP) return system_text(ELOOP);
        return {};  // the create below reports it
    }
    if (S_ISDIR(st.st_mode)) return system_text(EISDIR);
    if (!S_ISREG(st.st_mode)) return kNotAFile;
    return {};
}

TemporaryFile::TemporaryFile(const fs::path& folder_in) {
    // A bare file name has an empty parent path, which stands for the current folder.
    const fs::path folder = folder_in.empty() ? fs::path(".") : folder_in;
    // The file must lie in the given folder because rename works only within one file system.
    std::string pattern = (folder / ".sorvane-partial-XXXXXX").native();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) throw FileWriteError(system_text(errno));
    // mkostemp has replaced the X characters in place, so only now does the pattern hold the real
    // name.
    path_ = pattern;
}

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
}

void TemporaryFile::write(std::string_view bytes) {
    // After path() has closed the descriptor, writing reopens the file by name and appends to what
    // is there.
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0) throw FileWriteError(system_text(errno));
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileWriteError(system_text(errno));
        }
        // write may take fewer bytes than offered, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

const fs::path& TemporaryFile::path() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return path_;
}

void TemporaryFile::rename_to(const fs::path& to, unsigned mode) {
    int fd = fd_;
    if (fd < 0) fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) throw FileWriteError(system_text(errno));
    // Mode and contents must reach the disk before the rename; otherwise a crash could leave the
    // new name on incomplete data.
    const bool flushed = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && ::fsync(fd) == 0;
    // Saved now because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    fd_ = -1;
    if (!flushed) throw FileWriteError(system_text(error));
    if (::rename(path_.c_str(), to.c_str()) != 0) throw FileWriteError(system_text(errno));
    renamed_ = true;
    // The new name reaches the disk with the folder.
    fs::path folder = to.parent_path();
    if (folder.empty()) folder = ".";
    // The rename has already happened, so a folder that can't be opened or synced is not reported
    // as a failure.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

fs::path ReplacingFile::checked_target(const fs::path& target) {
    // The system would read the name only up to a NUL and write elsewhere.
    if (target.native().find('\0') != std::string::npos) throw FileWriteError(system_text(EINVAL));
    fs::path resolved = resolve_links(target);
    if (std::string refusal = refusal_of_target(resolved); !refusal.empty()) throw FileWriteError(refusal);
    return resolved;
}

namespace {

unsigned mode_for(const fs::path& target) {
    struct stat st {};
    return ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~current_umask());
}

}  // namespace

// Members are initialized in the order of their declaration: mode_ and temporary_ both read
// final_, so it must stay declared first. The mode is taken from the old file before anything
// replaces it.
ReplacingFile::ReplacingFile(const fs::path& target)
    : final_(checked_target(target)), mode_(mode_for(final_)), temporary_(final_.parent_path()) {}

void ReplacingFile::commit() { temporary_.rename_to(final_, mode_); }

TextOutput::TextOutput(TemporaryFile* file, size_t reserve) : file_(file) {
    // The extra quarter leaves room for text appended between two spill() calls, as the size is
    // checked only there.
    buffer_.reserve(file ? kSpillBytes + (kSpillBytes / 4) : reserve);
}

void TextOutput::spill() {
    if (!file_ || buffer_.size() < kSpillBytes) return;
    file_->write(buffer_);
    spilled_ += buffer_.size();
    buffer_.clear();
}

void TextOutput::finish() {
    if (!file_) return;
    file_->write(buffer_);
    spilled_ += buffer_.size();
    buffer_.clear();
}

}  // namespace sorvane::exports

#include "core/user_error.h"

namespace sorvane::exports {

// Only FileWriteError becomes a UserError; another exception from produce passes through
// unchanged. Without finish() before commit(), the text still in the buffer would be missing from
// the renamed file.
void write_streamed(const fs::path& path, const FailureText& failure, const std::function<void(TextOutput&)>& produce) {
    try {
        ReplacingFile file(path);
        TextOutput out(&file.temporary());
        produce(out);
        out.finish();
        file.commit();
    } catch (const FileWriteError& e) {
        throw UserError(failure(e.what()));
    }
}

std::unique_ptr<TemporaryFile> spool(const fs::path& folder, const FailureText& failure,
                                     const std::function<void(TextOutput&)>& produce) {
    try {
        // Nothing is renamed here, so the scratch file lasts as long as the returned pointer and
        // is unlinked with it.
        auto file = std::make_unique<TemporaryFile>(folder);
        TextOutput out(file.get());
        produce(out);
        out.finish();
        return file;
    } catch (const FileWriteError& e) {
        throw UserError(failure(e.what()));
    }
}

}  // namespace sorvane::exports
