/*
 * Writes the browser's trail: a message is first stripped of the queries and fragments in its
 * addresses, then stamped with the time, sent to stderr and appended to the log file, which is
 * moved aside when full. Errors pass the same stripped text on to the error log. One process-wide
 * mutex covers rotation and append, and the helpers for notes and account ids shorten such values
 * before callers put them into a message.
 */
#include "browser/browser_log.h"

#include "browser/browser_state.h"
#include "core/error_log.h"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace sorvane::browser {

namespace {

// Only the rotation and the append share it, so that no line is written into
// a file that is being moved aside.
std::mutex g_file_mutex;

bool starts_address(std::string_view text, std::size_t at) {
    for (std::string_view scheme : {"http://", "https://", "file://"}) {
        if (text.size() - at < scheme.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < scheme.size() && same; ++i) {
            char c = text[at + i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = c == scheme[i];
        }
        if (same) return true;
    }
    return false;
}

bool ends_address(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\''; }

// Call it with g_file_mutex held. A file that does not exist yet sets ec and is left alone; a
// failed move is ignored and the old file simply grows on.
void rotate_if_full(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size < kBrowserLogRotateBytes) return;
    fs::path rotated = path;
    rotated += ".1";
    fs::remove(rotated, ec);
    fs::rename(path, rotated, ec);
}

}  // namespace

std::string redact_log_message(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    std::size_t i = 0;
    while (i < message.size()) {
        if (!starts_address(message, i)) {
            out += message[i++];
            continue;
        }
        std::size_t end = i;
        while (end < message.size() && !ends_address(message[end])) ++end;
        const std::string_view address = message.substr(i, end - i);
        // Without a "?" or "#" the search gives npos and the whole address stays. With "/x?k=1 ok"
        // the "/x" is kept, and copying resumes at the blank.
        out += address.substr(0, address.find_first_of("?#"));
        i = end;
    }
    return out;
}

std::string log_note(std::string_view note) { return fmt::format("<{} chars>", note.size()); }

std::string log_account_id(std::string_view id) {
    // Four characters, not four bytes: an id may hold more than ASCII.
    std::size_t end = 0;
    for (int chars = 0; end < id.size() && chars < 4; ++chars) {
        // Steps over the lead byte, then over the UTF-8 continuation bytes (10xxxxxx), so the cut
        // never splits a well-formed character. "ABCDE" gives "ABCD…", while "ABCD" stays as it
        // is.
        ++end;
        while (end < id.size() && (static_cast<unsigned char>(id[end]) & 0xC0) == 0x80) ++end;
    }
    return std::string(id.substr(0, end)) + (end < id.size() ? "…" : "");
}

void write_browser_log(BrowserState& state, std::string_view message, LogKind kind) {
    try {
        const std::string text = redact_log_message(message);
        const std::string line = fmt::format("[{}][gc-browser] {}\n", state.clock().unix_seconds(), text);
        std::fputs(line.c_str(), stderr);
        const fs::path& path = state.debug_log();
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        {
            std::lock_guard lock(g_file_mutex);
            rotate_if_full(path);
            // Declared after the lock, so the stream is flushed and closed before the mutex is
            // released, and the next caller measures the full file size.
            std::ofstream out(path, std::ios::app | std::ios::binary);
            out << line;
        }
        if (kind == LogKind::Error) write_error_log("browser", text);
    } catch (...) {
        // The trail is best effort: a line that cannot be written is lost.
    }
}

}  // namespace sorvane::browser
