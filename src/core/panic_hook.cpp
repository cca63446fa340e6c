#include "core/panic_hook.h"

#include "core/error_log.h"

#include <fmt/format.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <errno.h>
#include <exception>
#include <execinfo.h>
#include <memory>
#include <pthread.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

namespace sorvane {

namespace {

constexpr const char* kUnknownPanic = "Unbekannter Panic-Fehler";
constexpr const char* kUnknownLocation = "unbekannt";
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;

std::atomic<bool> g_installed{false};
// One crash entry per process: std::terminate ends in abort(), whose SIGABRT
// must not write a second one.
std::atomic<bool> g_crash_written{false};
std::terminate_handler g_previous_terminate = nullptr;
struct sigaction g_previous_actions[NSIG];

std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// Frames hold return addresses, which may lie just past the end of a function
// that ends in a call that never returns: look up the byte before them.
void* call_site(void* return_address) { return static_cast<char*>(return_address) - 1; }

std::string symbol_name(void* return_address) {
    Dl_info info{};
    if (dladdr(call_site(return_address), &info) && info.dli_sname) return demangle(info.dli_sname);
    return {};
}

std::string module_name(const char* path) {
    if (!path) return "?";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// `lookup` is the address to name: the call site for a frame, the instruction
// itself for a fault.
std::string describe_address(void* address, void* lookup) {
    Dl_info info{};
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    if (dladdr(lookup, &info) && info.dli_sname) {
        return fmt::format("{}+0x{:x} ({}) [0x{:x}]", demangle(info.dli_sname),
                           at - reinterpret_cast<std::uintptr_t>(info.dli_saddr), module_name(info.dli_fname), at);
    }
    if (info.dli_fname) {
        return fmt::format("{}+0x{:x} [0x{:x}]", module_name(info.dli_fname),
                           at - reinterpret_cast<std::uintptr_t>(info.dli_fbase), at);
    }
    return fmt::format("[0x{:x}]", at);
}

std::string describe_frame(void* return_address) { return describe_address(return_address, call_site(return_address)); }

std::vector<void*> stack_frames(int skip) {
    void* frames[kMaxFrames];
    const int n = ::backtrace(frames, kMaxFrames);
    const int first = std::min(n, skip + 1);  // never this function itself
    return std::vector<void*>(frames + first, frames + n);
}

std::string format_frames(const std::vector<void*>& frames) {
    std::string out;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i) out += '\n';
        out += fmt::format("#{} {}", i, describe_frame(frames[i]));
    }
    return out;
}

// The frame that threw: the caller of __cxa_throw, past libstdc++'s throw helpers.
std::string throw_site(const std::vector<void*>& frames) {
    std::size_t thrower = frames.size();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string name = symbol_name(frames[i]);
        if (name == "__cxa_throw" || name == "__cxa_rethrow") thrower = i + 1;
    }
    while (thrower < frames.size() && symbol_name(frames[thrower]).starts_with("std::__throw_")) ++thrower;
    return thrower < frames.size() ? describe_frame(frames[thrower]) : kUnknownLocation;
}

std::string current_exception_type() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? demangle(type->name()) : std::string("?");
}

[[noreturn]] void on_terminate() {
    if (!g_crash_written.exchange(true)) {
        const std::vector<void*> frames = stack_frames(0);
        const std::string message = std::current_exception() ? current_exception_text() : kUnknownPanic;
        write_panic_entry(message, throw_site(frames), format_frames(frames));
    }
    if (g_previous_terminate) g_previous_terminate();
    std::abort();
}

std::string fault_location(void* context) {
#if defined(__x86_64__)
    auto* uc = static_cast<ucontext_t*>(context);
    void* pc = reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
    return describe_address(pc, pc);
#elif defined(__aarch64__)
    auto* uc = static_cast<ucontext_t*>(context);
    void* pc = reinterpret_cast<void*>(uc->uc_mcontext.pc);
    return describe_address(pc, pc);
#else
    (void)context;
    return kUnknownLocation;
#endif
}

void on_fatal_signal(int signal, siginfo_t*, void* context) {
    const int saved_errno = errno;
    // Writing the entry is not async-signal-safe: should it hang (a lock held
    // by the crashed code), the alarm still ends the process.
    alarm(5);
    if (!g_crash_written.exchange(true)) {
        const char* abbrev = sigabbrev_np(signal);
        write_panic_entry(fmt::format("Schwerer Fehler: Signal SIG{} ({})", abbrev ? abbrev : "?", strsignal(signal)),
                          fault_location(context), format_frames(stack_frames(0)));
    }
    // Hand the signal to what was there before (normally the default: end the
    // process); it is delivered again when this handler returns.
    sigaction(signal, &g_previous_actions[signal], nullptr);
    raise(signal);
    errno = saved_errno;
}

// Room to run the handler when the main thread's stack has overflowed.
void install_alternate_stack() {
    static std::vector<char> stack(64 * 1024);
    stack_t ss{};
    ss.ss_sp = stack.data();
    ss.ss_size = stack.size();
    sigaltstack(&ss, nullptr);
}

}  // namespace

std::string current_thread_name() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    // Linux gives every thread the program's name until it is named otherwise.
    const std::string inherited = std::string(program_invocation_short_name).substr(0, 15);
    const bool is_main = static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
    if (is_main) return name[0] == '\0' || inherited == name ? "main" : name;
    return name[0] == '\0' || inherited == name ? "unnamed" : name;
}

std::string capture_backtrace(int skip) { return format_frames(stack_frames(skip + 1)); }

void write_panic_entry(std::string_view message, std::string_view location, const std::string& backtrace) {
    write_error_log_from_crash(kPanicCategory, message,
                               fmt::format("Thread: {}\nLocation: {}\nBacktrace:\n{}", current_thread_name(), location,
                                           backtrace));
}

std::string current_exception_text() {
    std::string text;
    try {
        throw;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (const std::string& s) {
        text = s;
    } catch (const char* s) {
        text = s ? s : "";
    } catch (...) {
    }
    return text.find_first_not_of(" \t\r\n") == std::string::npos ? std::string(kUnknownPanic) : text;
}

void log_caught_exception(std::string_view boundary) {
    const std::string location = fmt::format("{} (Ausnahme {})", boundary, current_exception_type());
    write_panic_entry(current_exception_text(), location, capture_backtrace(1));
}

void install_panic_hook() {
    if (g_installed.exchange(true)) return;
    g_previous_terminate = std::set_terminate(on_terminate);
    install_alternate_stack();
    for (int signal : kFatalSignals) {
        struct sigaction action {};
        action.sa_sigaction = on_fatal_signal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, &g_previous_actions[signal]);
    }
}

}  // namespace sorvane
