#pragma once
// Starting the command helper as a child process and ending it with SIGKILL.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace sorvane::robustness {

// The helper that runs one command through the dispatch (run_command_main.cpp).
std::filesystem::path run_command_helper();

// Starts `argv` (argv[0] is the program) with its output going to `output`.
pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& output);

// Waits for the child; its exit code, or -signal when a signal ended it.
int wait_child(pid_t pid);

// Kills the child after `delay` (at once if it ended earlier). True when the
// kill came while it still ran.
bool kill_after(pid_t pid, std::chrono::microseconds delay);

}  // namespace sorvane::robustness
