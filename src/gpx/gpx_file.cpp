/*
 * Reads GPX files from disk as UTF-8 text, either whole into one buffer or piece by piece. Both
 * ways enforce a size limit, refuse UTF-16 and UTF-32 marks and check the encoding, and failures
 * end in a GpxReadError that names the file. GpxFilePieces keeps its state between calls: append
 * is called until it returns false, and the bytes of a character cut off at the end of one piece
 * wait for the next.
 */
#include "gpx/gpx_file.h"

#include "gpx/gpx_parser.h"
#include "util/unicode_text.h"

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

const std::string kTooLarge = fmt::format("Die Datei ist größer als {} GiB.", kMaxGpxFileBytes >> 30);
const std::string kTooLargeWhole =
    fmt::format("Die Datei ist größer als {0} MiB und lässt sich nicht stückweise lesen; als Ganzes wird eine "
                "Datei nur bis {0} MiB gelesen.",
                kMaxWholeGpxFileBytes >> 20);

bool starts_with_bytes(std::string_view text, std::string_view bytes) { return text.substr(0, bytes.size()) == bytes; }

void check_byte_order_marks(const std::filesystem::path& path, std::string_view text) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero bytes; as a plain C string the last mark would be empty and
    // match any text. Little-endian UTF-32 starts with FF FE as well, so the first test covers it.
    if (starts_with_bytes(text, "\xFF\xFE"sv) || starts_with_bytes(text, "\xFE\xFF"sv) ||
        starts_with_bytes(text, "\x00\x00\xFE\xFF"sv))
        fail(path, "Die Datei ist UTF-16- oder UTF-32-kodiert; gelesen wird nur UTF-8.");
}

// `offset`: where `text` starts in the file.
void check_utf8(const std::filesystem::path& path, std::string_view text, std::uint64_t offset) {
    const std::size_t invalid = find_invalid_utf8(text);
    if (invalid != std::string_view::npos)
        fail(path, fmt::format("Die Datei ist nicht gültig UTF-8-kodiert (Byte {}).", offset + invalid));
}

// Where the last character of `text` starts when its bytes run past the end
// of `text`; text.size() when the text ends with a whole character (or with
// bytes that are no character at all, which the check then finds).
std::size_t start_of_cut_character(std::string_view text) {
    // A cut character leaves at most three bytes. For a text ending in E2 82, the second step back
    // finds E2, which needs three bytes but has two, so the result is size - 2.
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: the start lies further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

struct stat file_status(const std::filesystem::path& path, int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) fail(path, system_text(errno));
    return info;
}

// Reads into [to, to + room); 0 at the end of the file.
std::size_t read_some(const std::filesystem::path& path, int fd, char* to, std::size_t room) {
    for (;;) {
        // May return fewer bytes than asked for, so callers loop. A room of 0 would also give 0
        // and look like the end of the file.
        const ssize_t got = ::read(fd, to, room);
        if (got >= 0) return static_cast<std::size_t>(got);
        // A read interrupted by a signal is repeated rather than reported.
        if (errno != EINTR) fail(path, system_text(errno));
    }
}

int open_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(path, system_text(errno));
    return fd;
}

// Makes room for at least one more byte, keeping what was read.
void grow(FileText& text, std::size_t& capacity) {
    // Doubling keeps the number of copies low for input of unknown length; the minimum of 64 KiB
    // also gets a capacity of 0 off the ground.
    const std::size_t larger = std::max<std::size_t>(capacity * 2, 1 << 16);
    std::unique_ptr<char[]> bytes(new char[larger]);
    std::copy(text.bytes.get(), text.bytes.get() + text.size, bytes.get());
    text.bytes = std::move(bytes);
    capacity = larger;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

void refuse_if_too_large_to_read_whole(const std::filesystem::path& path) {
    struct stat info {};
    // A failed stat is passed over here and raises no error; files that are not regular pass too,
    // as their size says nothing about their content.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) > kMaxWholeGpxFileBytes)
        fail(path, kTooLargeWhole);
}

FileText read_gpx_file_text(const std::filesystem::path& path) {
    const FileDescriptor file(open_file(path));
    const struct stat info = file_status(path, file.get());
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > kMaxWholeGpxFileBytes)
        fail(path, kTooLargeWhole);

    // One byte more than the size, so the end of the file is seen without growing.
    FileText text;
    // Pipes and the like have no usable size; they start at 0 and grow in the loop.
    std::size_t capacity = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : 0;
    text.bytes.reset(new char[std::max<std::size_t>(capacity, 1)]);
    for (;;) {
        // Must precede the read: with no room left, read_some would return 0 and the text would be
        // cut short as if complete.
        if (text.size == capacity) grow(text, capacity);
        const std::size_t got = read_some(path, file.get(), text.bytes.get() + text.size, capacity - text.size);
        if (got == 0) break;
        text.size += got;
        // Checked again while reading, because a file can grow after the size was taken and a pipe
        // had none to check.
        if (text.size > kMaxWholeGpxFileBytes) fail(path, kTooLargeWhole);
    }
    check_byte_order_marks(path, text.view());
    check_utf8(path, text.view(), 0);
    return text;
}

// The file is opened through path_, since the parameter has been moved from; path_ therefore has
// to be declared before file_. size_ stays unset for anything but a regular file.
GpxFilePieces::GpxFilePieces(std::filesystem::path path) : path_(std::move(path)), file_(open_file(path_)) {
    const struct stat info = file_status(path_, file_.get());
    if (!S_ISREG(info.st_mode)) return;
    size_ = static_cast<std::uint64_t>(info.st_size);
    if (*size_ > kMaxGpxFileBytes) fail(path_, kTooLarge);
}

bool GpxFilePieces::append(std::string& to, std::size_t at_least) {
    if (at_end_) return false;
    std::string piece = std::move(carry_);
    // Asks for at least four new bytes, enough to complete a carried character and to show a
    // four-byte mark in the first piece.
    const std::size_t wanted = piece.size() + std::max<std::size_t>(at_least, 4);
    while (piece.size() < wanted) {
        const std::size_t had = piece.size();
        piece.resize(wanted);
        const std::size_t got = read_some(path_, file_.get(), piece.data() + had, wanted - had);
        piece.resize(had + got);
        if (got == 0) {
            at_end_ = true;
            break;
        }
    }
    // Counts what was handed out plus this piece, which covers input without a known size and
    // files that grow.
    if (offset_ + piece.size() > kMaxGpxFileBytes) fail(path_, kTooLarge);
    if (offset_ == 0) check_byte_order_marks(path_, piece);
    // At the end nothing more can complete a cut character, so its bytes stay in the piece and
    // check_utf8 refuses them.
    const std::size_t whole = at_end_ ? piece.size() : start_of_cut_character(piece);
    check_utf8(path_, std::string_view(piece).substr(0, whole), offset_);
    carry_.assign(piece, whole, std::string::npos);
    // Counts only the bytes handed out; the carried ones start the next piece, so the byte
    // positions in error messages stay right.
    offset_ += whole;
    to.append(piece, 0, whole);
    // False only when the end was reached with nothing left to hand out. A last piece with text
    // still returns true, and the call after it false.
    return whole > 0 || !at_end_;
}

}  // namespace sorvane::gpx
