#pragma once
// Writing a file so that a failure never destroys what was there: the bytes
// go to a temporary file in the target's folder, which is flushed to disk and
// renamed over the target only when complete. On failure the temporary file
// is removed and an existing target stays byte for byte.
//
// A new file gets the mode a plain create would give it (0666 less the umask);
// a replaced file keeps its mode; when the target is a symbolic link, the file
// it leads to is replaced, not the link. A folder, device or pipe at the target
// is refused, never replaced.
//
//   ReplacingFile file(path);          // throws FileWriteError
//   file.write(text); ... file.commit();
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvane::exports {

// The system's description of why a file could not be written.
struct FileWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A new, empty file under a fresh name in a folder, removed when the object
// goes unless it was renamed away.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& folder);  // throws FileWriteError
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write(std::string_view bytes);
    // Closes this object's descriptor (for writers that open the file by name).
    const std::filesystem::path& path();
    // Flushes to disk with the given mode and renames the file to `to`.
    void rename_to(const std::filesystem::path& to, unsigned mode);

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool renamed_ = false;
};

class ReplacingFile {
public:
    explicit ReplacingFile(const std::filesystem::path& target);

    void write(std::string_view bytes) { temporary_.write(bytes); }
    TemporaryFile& temporary() { return temporary_; }
    // The temporary file, for writers that write it by name (the ZIP writer).
    const std::filesystem::path& temporary_path() { return temporary_.path(); }
    // Flushes, sets the mode and renames over the target.
    void commit();

private:
    static std::filesystem::path checked_target(const std::filesystem::path& target);
    std::filesystem::path final_;
    unsigned mode_ = 0;
    TemporaryFile temporary_;
};

// What sits at the path when it is neither missing nor a regular file (after
// following links): "Ist ein Verzeichnis"-style system text, or empty when a
// file can be written there.
std::string refusal_of_target(const std::filesystem::path& target);

// A streamed text: writers append to text(); spill() hands the bytes written so
// far to the file once a fixed amount has gathered. Without a file the whole
// text stays in memory (a ZIP entry's data).
class TextOutput {
public:
    explicit TextOutput(TemporaryFile* file = nullptr, size_t reserve = 0);
    std::string& text() { return buffer_; }
    void spill();
    // Bytes written since the start, spilled ones included.
    uint64_t position() const { return spilled_ + buffer_.size(); }
    // Writes what is left to the file (no-op without a file).
    void finish();

private:
    TemporaryFile* file_;
    std::string buffer_;
    uint64_t spilled_ = 0;
};

}  // namespace sorvane::exports

#include <functional>
#include <memory>

namespace sorvane::exports {

// The answer of a failed write: the format's text around the system's text.
using FailureText = std::function<std::string(const std::string& cause)>;

// Streams what `produce` writes into a ReplacingFile at `path`; any failure
// throws UserError(failure(system text)) and leaves the target as it was.
void write_streamed(const std::filesystem::path& path, const FailureText& failure,
                    const std::function<void(TextOutput&)>& produce);

// Streams what `produce` writes into a scratch file in `folder` (a ZIP entry's
// data before the archive is written); failures as write_streamed.
std::unique_ptr<TemporaryFile> spool(const std::filesystem::path& folder, const FailureText& failure,
                                     const std::function<void(TextOutput&)>& produce);

}  // namespace sorvane::exports
