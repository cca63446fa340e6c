/*
 * Opens a ZIP archive with libzip, walks its directory by index and writes the accepted GPX
 * entries to new files in one folder, then returns that folder with a sorted list. An Extraction
 * carries the state of the run: take_entry filters the name, creates the target, copies under a
 * byte allowance and adds to the running total. The folder stays owned by the Extraction until
 * finish() keeps it, so an exception on the way lets its destructor remove what was written.
 * finish() moves the list out and must therefore come last.
 */
#include "gpx/zip_extract.h"

#include "util/ascii_text.h"
#include "gpx/zip_folder.h"
#include "util/unicode_text.h"
#include "core/user_error.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <utility>
#include <system_error>
#include <unistd.h>

namespace sorvane::gpx {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBuffer = 8192;

[[noreturn]] void fail(std::string_view step, std::string_view cause) {
    throw UserError(fmt::format("{}: {}", step, cause));
}

std::string system_text(int error) { return std::system_category().message(error); }

std::string zip_code_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    // Hands back the result of ::close, which can report a late write error. fd_ is cleared even
    // then, so the destructor cannot close a number that may already belong to another file.
    int close() {
        const int rc = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

Archive open_archive(const fs::path& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) fail("ZIP-Datei konnte nicht geöffnet werden", system_text(errno));
    int code = 0;
    // libzip takes the descriptor over only on success. On failure it still belongs to file, which
    // closes it when fail throws.
    zip_t* archive = zip_fdopen(file.get(), 0, &code);
    if (!archive) fail("Ungültiges ZIP-Archiv", zip_code_text(code));
    file.release();  // the archive owns it now
    return Archive(archive);
}

// The entry's file name when it is a GPX file to take, else empty.
std::string gpx_component(std::string name) {
    // A trailing separator marks a folder entry. Backslashes count as separators too, so
    // "tour\a.gpx" gives "a.gpx".
    if (name.empty() || name.back() == '/' || name.back() == '\\') return {};
    std::replace(name.begin(), name.end(), '\\', '/');
    // macOS archives carry metadata twins under __MACOSX, with names starting in "._"; they can
    // end in ".gpx" without holding GPX data.
    if (name.rfind("__MACOSX/", 0) == 0 || name.find("/__MACOSX/") != std::string::npos) return {};
    const std::size_t slash = name.rfind('/');
    std::string component(trim_white_space(slash == std::string::npos ? name : name.substr(slash + 1)));
    if (component.empty() || component.rfind("._", 0) == 0) return {};
    const std::string lower = ascii_lower(component);
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".gpx") != 0) return {};
    return component;
}

// Creates the target without ever opening a file that is already there:
// "{name}", else "{i}_{name}", else "{i}_{n}_{name}" for the first free n.
Descriptor create_target(const fs::path& folder, const std::string& file_name, std::uint64_t index, fs::path& target) {
    // For index 7 and "tour.gpx" the names tried are "tour.gpx", "7_tour.gpx", "7_0_tour.gpx",
    // "7_1_tour.gpx" and so on.
    for (std::uint64_t attempt = 0;; ++attempt) {
        target = folder / (attempt == 0   ? file_name
                           : attempt == 1 ? fmt::format("{}_{}", index, file_name)
                                          : fmt::format("{}_{}_{}", index, attempt - 1, file_name));
        Descriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.get() >= 0) return Descriptor(out.release());
        // A taken name leads to another attempt. Going on after, say, a full disk would loop
        // without end.
        if (errno != EEXIST) fail("GPX aus ZIP konnte nicht geschrieben werden", system_text(errno));
    }
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // A short write is normal, and the loop continues after the bytes taken. An interrupted
        // call is repeated, while the errno of a real failure is left for the caller's message.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies at most `allowance` + 1 bytes; answers how many were copied.
std::uint64_t copy_entry(zip_file_t* entry, int fd, std::uint64_t allowance) {
    std::array<char, kCopyBuffer> buffer{};
    std::uint64_t copied = 0;
    while (copied <= allowance) {
        // The one byte beyond the allowance tells an entry that just fits from one that is too
        // large. With an allowance of 10000, full reads ask for 8192 and then 1809 bytes, so an
        // oversized entry stops at 10001 whatever size the archive declares.
        const std::uint64_t wanted = std::min<std::uint64_t>(buffer.size(), allowance + 1 - copied);
        const zip_int64_t got = zip_fread(entry, buffer.data(), wanted);
        if (got < 0) fail("Entpacken fehlgeschlagen", zip_file_strerror(entry));
        if (got == 0) break;
        if (!write_all(fd, buffer.data(), static_cast<std::size_t>(got)))
            fail("Entpacken fehlgeschlagen", system_text(errno));
        copied += static_cast<std::uint64_t>(got);
    }
    return copied;
}

class Extraction {
public:
    Extraction(zip_t* archive, const fs::path& base, const ZipLimits& limits)
        : archive_(archive), folder_(base), limits_(limits) {}

    void take_entry(zip_uint64_t index) {
        // Opening comes before the name filter, so an entry libzip cannot open ends the extraction
        // even when it is no GPX file.
        Entry entry(zip_fopen_index(archive_, index, 0));
        if (!entry) fail("ZIP-Eintrag konnte nicht gelesen werden", zip_strerror(archive_));
        const char* raw_name = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
        if (!raw_name) fail("ZIP-Eintrag konnte nicht gelesen werden", zip_strerror(archive_));
        const std::string component = gpx_component(valid_utf8(raw_name));
        if (component.empty()) return;

        fs::path target;
        Descriptor out = create_target(folder_.create(), sanitize_download_name(component, "gpx"), index, target);
        // unpacked_ never passes total_bytes, because an entry is added after it has fitted, so
        // the subtraction cannot wrap. With 900 MiB of the default 1 GiB used, the allowance is
        // 124 MiB instead of 256 MiB.
        const std::uint64_t allowance = std::min(limits_.entry_bytes, limits_.total_bytes - unpacked_);
        const std::uint64_t copied = copy_entry(entry.get(), out.get(), allowance);
        if (out.close() != 0) fail("Entpacken fehlgeschlagen", system_text(errno));
        // Tested first so that the message names the right limit: when the remaining total is the
        // smaller one, the copy stops at or below entry_bytes and falls through to the second
        // text.
        if (copied > limits_.entry_bytes) throw UserError("GPX-Datei im ZIP-Archiv überschreitet die maximale Größe.");
        if (copied > allowance)
            throw UserError("Die GPX-Dateien im ZIP-Archiv überschreiten zusammen die maximale Größe.");
        unpacked_ += copied;
        entries_.push_back({target, component});
    }

    ZipExtraction finish() {
        // Stable, so names that differ in letter case alone stay in archive order.
        std::stable_sort(entries_.begin(), entries_.end(), gpx_entry_less);
        return {folder_.keep(), std::move(entries_)};
    }

private:
    zip_t* archive_;
    ZipFolder folder_;
    ZipLimits limits_;
    std::vector<ExtractedGpx> entries_;
    std::uint64_t unpacked_ = 0;
};

bool is_replaced_in_file_names(char32_t c) {
    constexpr std::u32string_view reserved = U"\"*/:<>?\\|";
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || reserved.find(c) != std::u32string_view::npos;
}

// Length of the UTF-8 sequence at `at` and its code point (the text is valid UTF-8).
std::size_t decode(std::string_view text, std::size_t at, char32_t& c) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    // The mask drops the length bits of the lead byte. For the bytes C3 BC the length is 2, C3 &
    // 1F gives 03, and (03 << 6) | 3C gives FC.
    c = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return length;
}

}  // namespace

ZipExtraction extract_gpx_from_zip(const fs::path& archive_path, const fs::path& base_folder, const ZipLimits& limits) {
    const Archive archive = open_archive(archive_path);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) fail("Ungültiges ZIP-Archiv", zip_strerror(archive.get()));
    if (static_cast<std::uint64_t>(count) > limits.entries)
        throw UserError(fmt::format("Das ZIP-Archiv hat mehr als {} Einträge.", limits.entries));
    Extraction extraction(archive.get(), base_folder, limits);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) extraction.take_entry(i);
    return extraction.finish();
}

bool is_waypoints_gpx_name(std::string_view name) {
    const std::string lower = ascii_lower(name);
    if (lower.size() < 9) return false;
    const std::string_view tail = std::string_view(lower).substr(lower.size() - 9);
    return tail == "-wpts.gpx" || tail == "_wpts.gpx";
}

std::string sanitize_download_name(std::string_view name, std::string_view extension) {
    const std::string text = valid_utf8(name);
    std::string replaced;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = decode(text, at, c);
        if (is_replaced_in_file_names(c))
            replaced += '_';
        else
            replaced.append(text, at, length);
        at += length;
    }
    std::string_view rest = trim_white_space(replaced);
    while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == '.') rest.remove_suffix(1);
    // A name made of dots alone ends here, and the extension is used in this case only.
    // "../a:b.gpx" keeps enough to become "_a_b.gpx".
    if (rest.empty()) return fmt::format("download.{}", extension);
    return std::string(rest);
}

bool gpx_entry_less(const ExtractedGpx& a, const ExtractedGpx& b) {
    const bool a_waypoints = is_waypoints_gpx_name(a.name);
    const bool b_waypoints = is_waypoints_gpx_name(b.name);
    // When just one of the two is a waypoint file, a comes first exactly if b is that one: "z.gpx"
    // sorts before "a-wpts.gpx".
    if (a_waypoints != b_waypoints) return b_waypoints;
    return ascii_lower(a.name) < ascii_lower(b.name);
}

}  // namespace sorvane::gpx
