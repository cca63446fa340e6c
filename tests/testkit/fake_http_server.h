#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the program's downloads.
// Started by the test on a free port, scripted per path, it records every
// request with its headers. One connection per request (Connection: close).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sorvane::testing {

struct FakeResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Content-Length: the body's size unless overridden or left out.
    bool send_length = true;
    std::optional<uint64_t> announced_length;
    bool chunked = false;             // Transfer-Encoding: chunked, one chunk per piece
    bool end_chunked = true;          // false: close without the final chunk
    size_t piece_size = 0;            // 0: the body in one piece
    std::chrono::milliseconds pause_before_head{0};
    std::chrono::milliseconds pause_between_pieces{0};
    // After the body: keep the connection open without a word (until the client leaves).
    bool hang_after_body = false;
    // Stay silent forever after reading the request.
    bool silent = false;
    // Endless body: `body` is sent again and again until the client leaves.
    bool endless = false;
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
    std::optional<std::string> header(const std::string& name) const;  // case-insensitive
};

class FakeHttpServer {
public:
    FakeHttpServer();   // listens on 127.0.0.1, a free port
    ~FakeHttpServer();  // stops and joins every connection
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    uint16_t port() const { return port_; }
    std::string origin() const;  // "http://127.0.0.1:<port>"

    // The answers for a path, used in turn (the last one repeats). Unknown paths get 404.
    void on(const std::string& path, std::vector<FakeResponse> responses);
    void on(const std::string& path, FakeResponse response) { on(path, std::vector<FakeResponse>{std::move(response)}); }

    std::vector<RecordedRequest> requests() const;
    std::vector<std::string> paths() const;

    // A port on 127.0.0.1 that nobody listens on.
    static uint16_t closed_port();

private:
    void accept_loop();
    void serve(int fd);
    FakeResponse next_response(const std::string& path);
    bool stopping() const { return stop_.load(); }

    int listen_fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<FakeResponse>> scripts_;
    std::map<std::string, size_t> served_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::thread> connections_;
};

}  // namespace sorvane::testing
