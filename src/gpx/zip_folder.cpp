/*
 * Makes one archive's folder on demand and removes it again unless it was handed over. folder_
 * carries the state: empty means there is nothing to remove, which holds before create(), after a
 * failed create() and after keep(). create() checks the base folder before it makes the unique
 * child.
 */
#include "gpx/zip_folder.h"

#include "core/user_error.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace sorvane::gpx {
namespace {

namespace fs = std::filesystem;

// Atomic, so folders named in the same millisecond by several threads still get different numbers.
std::atomic<std::uint64_t> folder_counter{0};

std::int64_t now_milliseconds() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    return ms > 0 ? ms : 0;
}

[[noreturn]] void fail(const std::string& cause) {
    throw UserError(fmt::format("Entpack-Ordner konnte nicht erstellt werden: {}", cause));
}

// The base folder exists as a real folder of this user that nobody else may
// enter (it may lie in the shared temporary directory).
void prepare_base(const fs::path& base) {
    std::error_code error;
    if (base.has_parent_path()) fs::create_directories(base.parent_path(), error);
    if (error) fail(error.message());
    if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) fail(std::system_category().message(errno));
    struct stat info {};
    // EEXIST says merely that something has this name. lstat does not follow links, so a symbolic
    // link in place of the base fails the folder test.
    if (::lstat(base.c_str(), &info) != 0) fail(std::system_category().message(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        fail(fmt::format("'{}' ist kein eigener Ordner.", base.string()));
    if ((info.st_mode & 077) != 0 && ::chmod(base.c_str(), 0700) != 0) fail(std::system_category().message(errno));
}

}  // namespace

ZipFolder::ZipFolder(const fs::path& base)
    : base_(base),
      name_template_(base / fmt::format("zip_{}_{}_XXXXXX", now_milliseconds(), ++folder_counter)) {}

ZipFolder::~ZipFolder() {
    if (folder_.empty()) return;
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

const fs::path& ZipFolder::create() {
    if (!folder_.empty()) return folder_;
    prepare_base(base_);
    std::string name = name_template_.string();
    // mkdtemp overwrites the X characters in place and so needs a writable copy. folder_ is set
    // after success, which keeps the destructor away from a folder that was never made.
    if (!::mkdtemp(name.data())) fail(std::system_category().message(errno));
    folder_ = name;
    return folder_;
}

fs::path ZipFolder::keep() { return std::exchange(folder_, {}); }

}  // namespace sorvane::gpx
