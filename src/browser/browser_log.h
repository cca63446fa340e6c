#pragma once
// The browser's diagnostic trail, "browser_debug.log" in the data folder: one
// time-stamped line per call, rotated at 2 MiB with one ".1" kept. Addresses
// lose their query and fragment (sign-in codes travel there); a line reaches
// error.log only when its caller marks it an error.
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvane {
class BrowserState;
}

namespace sorvane::browser {

enum class LogKind { Info, Error };

inline constexpr std::uintmax_t kBrowserLogRotateBytes = 2'097'152;

// Never fails towards its caller; callable from any thread.
void write_browser_log(BrowserState& state, std::string_view message, LogKind kind = LogKind::Info);

// The message as it is written: every http/https/file address in it cut at
// its first "?" or "#".
std::string redact_log_message(std::string_view message);

// How a note text and an account id appear in the log.
std::string log_note(std::string_view note);         // "<N chars>"
std::string log_account_id(std::string_view id);     // the first four characters and "…"

}  // namespace sorvane::browser
