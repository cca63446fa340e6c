#pragma once
// Crash entries in error.log: the message, the thread, the location where it is
// known and a backtrace. install_panic_hook (error_log.h) sets them up for
// uncaught exceptions, std::terminate and fatal signals; the command and task
// boundaries call log_caught_exception for what they catch.
#include <string>
#include <string_view>

namespace sorvane {

// The current thread's name: "main" for an unnamed main thread, "unnamed" for
// another thread that never got a name.
std::string current_thread_name();

// The current stack, one frame per line ("#0 function+0x1a (module) [0x...]"),
// leaving out the innermost `skip` frames.
std::string capture_backtrace(int skip = 0);

// Writes the crash entry: "Thread: …", "Location: …", "Backtrace:" and the frames.
void write_panic_entry(std::string_view message, std::string_view location, const std::string& backtrace);

// For a catch block at a command or task boundary: writes the crash entry for
// the exception being handled; `boundary` says where it was caught.
void log_caught_exception(std::string_view boundary);

// The text of the exception being handled ("Unbekannter Panic-Fehler" when it carries none).
std::string current_exception_text();

}  // namespace sorvane
