/*
 * Starts a program with its output sent to a file, then waits for it or kills it after a delay.
 * The pid from `spawn` goes to either `wait_child` or `kill_after`, once, since both reap the
 * child. Exit codes come back as they are, death by a signal as its negated number, and -1000
 * means no usable status.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace sorvane::robustness {

std::filesystem::path run_command_helper() { return SORVANE_RUN_COMMAND_PATH; }

pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& output) {
    // Borrows the strings of `argv`, whose first entry must be a path, as `posix_spawn` doesn't
    // search PATH.
    std::vector<char*> raw;
    for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the open, so that stderr shares stdout's file and offset.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("posix_spawn failed");
    return pid;
}

int wait_child(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1000;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
}

bool kill_after(pid_t pid, std::chrono::microseconds delay) {
    const auto until = std::chrono::steady_clock::now() + delay;
    // Poll rather than sleep through, so a child that ended early is not reported as killed.
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Signalling can succeed on an ended but unreaped child, so only a wait result of -SIGKILL
    // counts as killed.
    const bool running = ::kill(pid, SIGKILL) == 0;
    const int code = wait_child(pid);
    return running && code == -SIGKILL;
}

}  // namespace sorvane::robustness
