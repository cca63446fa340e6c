#pragma once
// A small blocking HTTP client on libcurl for the program's few downloads.
// Certificates and host names are always checked; only HTTPS is spoken, plain
// HTTP only to 127.0.0.1 (the local fakes of the tests). Bodies are streamed to
// the caller, who may stop them; no signals are used, so any thread may call.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::http {

// Initialises libcurl once for the process; every client calls it, the
// program also calls it at start.
void global_init();

// True for "https://host[:port]..." and for "http://127.0.0.1[:port]...".
bool url_allowed(std::string_view url);
// The "scheme://host[:port]" of an address accepted by url_allowed, with no
// path, query or user part; nullopt otherwise.
std::optional<std::string> normal_origin(std::string_view url);

struct ClientOptions {
    std::string user_agent;
    std::chrono::milliseconds total_timeout{45000};
    long max_redirects = 0;  // 0: a redirect is an answer like any other
    // Polled while a transfer runs (at least once a second); true stops it.
    std::function<bool()> cancelled;
};

struct ResponseHead {
    long status = 0;
    std::optional<uint64_t> content_length;  // none when the server does not say
};

// What became of one request.
struct Outcome {
    enum class Kind {
        Complete,    // the whole body arrived (any status)
        NoAnswer,    // no response head: connection, TLS, time limit, refused redirect
        BodyFailed,  // the head arrived, the body did not (or the caller stopped it)
    };
    Kind kind = Kind::NoAnswer;
    ResponseHead head;
    std::string cause;       // German description of the failure
    bool cancelled = false;  // stopped by the options' cancel flag
};

// The caller's side of a streamed body. Either function answers an error text
// to stop the transfer (the outcome is then BodyFailed with that text).
struct BodySink {
    std::function<std::optional<std::string>(const ResponseHead&)> start;  // once, when the final head arrived
    std::function<std::optional<std::string>(std::string_view)> data;      // each piece of the body
};

class Client {
public:
    // Throws std::runtime_error with libcurl's text when no handle can be made.
    explicit Client(ClientOptions options);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    Outcome get(const std::string& url, const BodySink& sink);

    // The whole body in memory, at most `cap` bytes (a larger announced or
    // received body fails with `too_large_text`).
    Outcome get_body(const std::string& url, uint64_t cap, const std::string& too_large_text, std::string& body);

private:
    ClientOptions options_;
    void* handle_;
};

// German causes shared by the callers.
inline constexpr const char* kCauseCancelled = "Abgebrochen";

}  // namespace sorvane::http
