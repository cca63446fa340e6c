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

class ReplacingFile {
public:
    explicit ReplacingFile(const std::filesystem::path& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void write(std::string_view bytes);
    // The temporary file, for writers that write it by name (the ZIP writer);
    // closes this object's own descriptor first.
    const std::filesystem::path& temporary_path();
    // Flushes, sets the mode and renames over the target.
    void commit();

private:
    std::filesystem::path final_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    unsigned mode_ = 0;
    bool committed_ = false;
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
    explicit TextOutput(ReplacingFile* file = nullptr, size_t reserve = 0);
    std::string& text() { return buffer_; }
    void spill();
    // Bytes written since the start, spilled ones included.
    uint64_t position() const { return spilled_ + buffer_.size(); }
    // Writes what is left to the file (no-op without a file).
    void finish();

private:
    ReplacingFile* file_;
    std::string buffer_;
    uint64_t spilled_ = 0;
};

}  // namespace sorvane::exports

#include <functional>

namespace sorvane::exports {

// The answer of a failed write: the format's text around the system's text.
using FailureText = std::function<std::string(const std::string& cause)>;

// Streams what `produce` writes into a ReplacingFile at `path`; any failure
// throws UserError(failure(system text)) and leaves the target as it was.
void write_streamed(const std::filesystem::path& path, const FailureText& failure,
                    const std::function<void(TextOutput&)>& produce);

}  // namespace sorvane::exports
