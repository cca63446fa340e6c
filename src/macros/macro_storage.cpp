/*
 * Keeps macros as files in one folder and turns them into entries that can be sent on as JSON.
 * Names given for saving and deleting pass through the same name rule, so both reach the same
 * file. Saving, exporting and creating the example share one replacing write, and a saved file is
 * read back to build the returned entry. Importing picks a free name and then goes through saving.
 * No state is held between calls: the folder itself is the record, and failures that reach the
 * caller as UserError carry a German text.
 */
#include "macros/macro_storage.h"

#include "core/user_error.h"
#include "util/unicode_text.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

namespace fs = std::filesystem;

namespace {

std::string system_error_text(int err) { return fmt::format("{} (os error {})", std::strerror(err), err); }

// ICU's alphabetic property leaves out decimal digits, so the number categories are added. Both
// "ä" and "²" pass, the latter as an other number.
bool alphanumeric(UChar32 c) {
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string trim_dots(std::string_view s) {
    while (!s.empty() && s.front() == '.') s.remove_prefix(1);
    while (!s.empty() && s.back() == '.') s.remove_suffix(1);
    return std::string(s);
}

// Reads a whole file; nullopt with errno-style text when it cannot be read.
std::optional<std::string> read_file(const fs::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Opening a stream need not set errno, so a zero is reported as "not found" instead of as
        // success.
        if (error) *error = system_error_text(errno ? errno : ENOENT);
        return std::nullopt;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    // Only a bad input stream counts as a failure. An empty file sets the fail bit on `buf`, not
    // on `in`, and so comes back as an empty string.
    if (in.bad()) {
        if (error) *error = system_error_text(EIO);
        return std::nullopt;
    }
    return buf.str();
}

// Writes beside the target, flushes and renames over it, so a failure never leaves a half-written macro.
void write_file_replacing(const fs::path& target, const std::string& content) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    // Its extension starts with ".tmp-", so a leftover is not listed as a macro.
    std::string pattern = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp overwrites the six X's in place, so it needs a writable, null-terminated buffer.
    // Afterwards `name` holds the real file name.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) throw std::system_error(errno, std::generic_category());
    // Takes the error number by value, since close and unlink may change errno before the throw.
    auto fail = [&](int err) {
        close(fd);
        unlink(name.data());
        throw std::system_error(err, std::generic_category());
    };
    size_t done = 0;
    // write may take only part of the data, so the loop goes on from `done`. An interrupted call
    // is repeated.
    while (done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<size_t>(n);
    }
    // mkstemp creates 0600; a replaced file keeps its mode, a new one gets the usual 0644.
    struct stat old{};
    fchmod(fd, stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    // The content is flushed before the rename, so that the target name does not come to point at
    // data that has not reached the disk.
    if (fsync(fd) != 0) fail(errno);
    if (close(fd) != 0) {
        unlink(name.data());
        throw std::system_error(errno, std::generic_category());
    }
    if (rename(name.data(), target.c_str()) != 0) {
        const int err = errno;
        unlink(name.data());
        throw std::system_error(err, std::generic_category());
    }
}

std::string error_text(const std::system_error& e) { return system_error_text(e.code().value()); }

// Accepts ".rhai" in any letter case: five bytes are the dot and four letters. A file named just
// ".rhai" has no extension for std::filesystem and is refused.
bool has_rhai_extension(const fs::path& path) {
    const std::string ext = path.extension().string();
    if (ext.size() != 5 || ext[0] != '.') return false;
    std::string lower;
    for (char c : ext.substr(1)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "rhai";
}

// Gives nullopt for whatever cannot be shown as a macro: another extension, a stem or content that
// is not UTF-8, or an unreadable file. Listing skips such files, while saving treats nullopt as an
// error.
std::optional<MacroEntry> read_entry(const fs::path& path) {
    if (!has_rhai_extension(path)) return std::nullopt;
    const std::string stem = path.stem().string();
    if (!is_valid_utf8(stem)) return std::nullopt;
    auto code = read_file(path, nullptr);
    if (!code || !is_valid_utf8(*code)) return std::nullopt;
    MacroEntry entry;
    entry.name = stem;
    entry.path = valid_utf8(path.string());
    entry.code = std::move(*code);
    struct stat st{};
    // Whole seconds since the epoch; the field stays 0 when stat fails or the time is not after
    // the epoch.
    if (stat(path.c_str(), &st) == 0 && st.st_mtim.tv_sec > 0) entry.updated_at = static_cast<uint64_t>(st.st_mtim.tv_sec);
    return entry;
}

void create_folder(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw UserError(fmt::format("Makro-Ordner konnte nicht erstellt werden: {}", system_error_text(ec.value())));
}

std::string stored_name_or_throw(const std::string& name) {
    std::string error;
    auto stored = validate_macro_name(name, &error);
    if (!stored) throw UserError(error);
    return *stored;
}

// lstat does not follow links, so a dangling symbolic link also counts as taken.
bool path_exists(const fs::path& p) {
    struct stat st{};
    return lstat(p.c_str(), &st) == 0;
}

}  // namespace

Json MacroEntry::to_json() const {
    Json j = Json::object();
    j["name"] = name;
    j["path"] = path;
    j["code"] = code;
    j["updatedAt"] = updated_at;
    return j;
}

// For example " Foo/Bar.rhai " is trimmed, loses its extension and becomes "Foo_Bar". `error` may
// be null and is left untouched on success.
std::optional<std::string> validate_macro_name(const std::string& name, std::string* error) {
    auto refuse = [&](const char* text) -> std::optional<std::string> {
        if (error) *error = text;
        return std::nullopt;
    };
    std::string_view s = trim_white_space(name);
    if (s.ends_with(".rhai") || s.ends_with(".RHAI")) s.remove_suffix(5);
    s = trim_white_space(s);
    if (s.empty()) return refuse("Bitte einen Makronamen eingeben.");
    std::string cleaned;
    for (int32_t i = 0; i < static_cast<int32_t>(s.size());) {
        UChar32 c;
        const int32_t start = i;
        // U8_NEXT moves `i` past one code point and gives a negative `c` for malformed bytes,
        // which become an underscore. Path separators are replaced the same way, so the result is
        // a single file name.
        U8_NEXT(s.data(), i, static_cast<int32_t>(s.size()), c);
        if (c >= 0 && (alphanumeric(c) || c == ' ' || c == '-' || c == '.' || c == '_'))
            cleaned.append(s.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
        else
            cleaned += '_';
    }
    std::string result = trim_dots(trim_white_space(cleaned));
    // Dots at the ends are already gone here, so this refuses a double dot inside, as in "a..b",
    // and names made of dots alone.
    if (result.empty() || result.find("..") != std::string::npos) return refuse("Ungültiger Makroname.");
    return result;
}

fs::path macro_folder(const fs::path& data_dir) { return data_dir / "macros"; }

std::vector<MacroEntry> list_macros(const fs::path& data_dir) {
    const fs::path dir = macro_folder(data_dir);
    create_folder(dir);
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) throw UserError(fmt::format("Makro-Ordner konnte nicht gelesen werden: {}", system_error_text(ec.value())));
    std::vector<MacroEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // A separate error code keeps one entry whose type cannot be read from ending the whole
        // listing.
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec) || type_ec) continue;
        if (auto entry = read_entry(it->path())) entries.push_back(std::move(*entry));
    }
    // This also holds when the folder has files but none could be listed, and again after the user
    // has deleted the last macro.
    if (entries.empty()) {
        // The example is written only where none exists: a file of that name that could not be listed
        // (not UTF-8, unreadable) is the user's and stays.
        const fs::path example = dir / kExampleMacroFile;
        if (path_exists(example)) return {};
        try {
            write_file_replacing(example, example_macro_code());
        } catch (const std::exception&) {
            return {};
        }
        if (auto entry = read_entry(example)) return {std::move(*entry)};
        return {};
    }
    std::vector<std::pair<std::string, MacroEntry>> keyed;
    // std::move is only a cast here; the entry is moved when the pair is built, after the key was
    // computed from its name.
    for (auto& e : entries) keyed.emplace_back(lower_case_full(e.name), std::move(e));
    // Names that differ only in case have equal keys and keep the order in which the folder gave
    // them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<MacroEntry> sorted;
    for (auto& [key, e] : keyed) sorted.push_back(std::move(e));
    return sorted;
}

MacroEntry save_macro_file(const fs::path& data_dir, const std::string& name, const std::string& code) {
    const fs::path dir = macro_folder(data_dir);
    create_folder(dir);
    const std::string stored = stored_name_or_throw(name);
    const fs::path file = dir / (stored + ".rhai");
    try {
        write_file_replacing(file, code);
    } catch (const std::system_error& e) {
        throw UserError(fmt::format("Makro konnte nicht gespeichert werden: {}", error_text(e)));
    }
    auto entry = read_entry(file);
    if (!entry) throw UserError("Gespeichertes Makro konnte nicht gelesen werden.");
    return *entry;
}

void delete_macro(const fs::path& data_dir, const std::string& name) {
    const std::string stored = stored_name_or_throw(name);
    const fs::path file = macro_folder(data_dir) / (stored + ".rhai");
    // Deleting a macro that does not exist counts as done.
    if (!path_exists(file)) return;
    if (unlink(file.c_str()) != 0)
        throw UserError(fmt::format("Makro konnte nicht gelöscht werden: {}", system_error_text(errno)));
}

std::string export_macro_file(const std::string& path, const std::string& code) {
    fs::path target(path);
    const std::string last = target.filename().string();
    // The search starts at the second character, so a leading dot is not an extension: "foo" and
    // ".foo" get ".rhai", while "foo.txt" stays as chosen.
    if (last.size() <= 1 || last.find('.', 1) == std::string::npos) target += ".rhai";
    try {
        write_file_replacing(target, code);
    } catch (const std::system_error& e) {
        throw UserError(fmt::format("Makro konnte nicht exportiert werden: {}", error_text(e)));
    }
    return target.string();
}

// Files are saved one by one, so when a later one fails, those before it stay in the folder
// although no list is returned.
std::vector<MacroEntry> import_macro_files(const fs::path& data_dir, const std::vector<std::string>& paths) {
    const fs::path dir = macro_folder(data_dir);
    create_folder(dir);
    if (paths.empty()) throw UserError("Keine Makro-Dateien zum Importieren ausgewählt.");
    std::vector<MacroEntry> imported;
    for (const auto& given : paths) {
        std::string error;
        auto text = read_file(given, &error);
        if (text && !is_valid_utf8(*text)) {
            text.reset();
            error = "stream did not contain valid UTF-8";
        }
        if (!text) throw UserError(fmt::format("Makro-Datei '{}' konnte nicht gelesen werden: {}", given, error));
        // Drops a UTF-8 byte order mark, which is three bytes long, so it does not become part of
        // the code.
        if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
        const std::string file_name = fs::path(given).filename().string();
        // The stem: the name without its last extension; ".x" is its own stem.
        std::string stem = file_name;
        if (auto dot = file_name.rfind('.'); dot != std::string::npos && dot > 0) stem = file_name.substr(0, dot);
        // Fallback for a stem that is empty, not UTF-8 or refused by the name rule, so a bad file
        // name does not stop the import.
        std::string base = "Importiertes_Makro";
        if (!stem.empty() && is_valid_utf8(stem))
            if (auto stored = validate_macro_name(stem)) base = *stored;
        std::string chosen = base;
        // With "Foo" and "Foo_2" taken, the result is "Foo_3". Each file is saved before the next
        // name is chosen, so equal names within one import also get different numbers.
        for (int n = 2; path_exists(dir / (chosen + ".rhai")); ++n) chosen = base + "_" + std::to_string(n);
        imported.push_back(save_macro_file(data_dir, chosen, *text));
    }
    return imported;
}

}  // namespace sorvane
