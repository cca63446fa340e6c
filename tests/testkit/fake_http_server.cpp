/*
 * Plays scripted HTTP answers over real loopback sockets, including slow, cut-off, silent and
 * endless ones. One thread accepts connections and gives each its own thread, which reads a
 * request head, records it, picks the next answer scripted for its path and sends it piece by
 * piece. The scripts, serve counts, recorded requests and connection threads are shared under one
 * mutex, which is not held while a connection reads or sends. Blocking waits for input are cut
 * into short polls that recheck the stop flag, so destruction does not depend on clients leaving.
 */
#include "testkit/fake_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace sorvane::testing {

namespace {

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char above
    // 127 can be.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

// The first match wins when a name was sent twice. A header sent with no value gives an empty
// string, an absent one gives nullopt.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (lower(k) == lower(name)) return v;
    return std::nullopt;
}

FakeHttpServer::FakeHttpServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname then reads back which one it was.
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 64) != 0)
        throw std::runtime_error("bind/listen failed");
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
}

// The order matters: once the acceptor has been joined, no further connection thread can be added,
// so the swapped-out list is complete.
FakeHttpServer::~FakeHttpServer() {
    stop_.store(true);
    ::shutdown(listen_fd_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    ::close(listen_fd_);
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        threads.swap(connections_);
    }
    // Joined without the mutex, since a connection thread may still need it to record its request
    // or fetch its answer; holding it here would deadlock.
    for (auto& t : threads) t.join();
}

std::string FakeHttpServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeHttpServer::on(const std::string& path, std::vector<FakeResponse> responses) {
    std::lock_guard lock(mutex_);
    scripts_[path] = std::move(responses);
    // Scripting a path again starts over from its first answer.
    served_[path] = 0;
}

std::vector<RecordedRequest> FakeHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Takes no lock itself: requests() locks, and the mutex is not recursive.
std::vector<std::string> FakeHttpServer::paths() const {
    std::vector<std::string> out;
    for (const auto& r : requests()) out.push_back(r.path);
    return out;
}

uint16_t FakeHttpServer::closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

void FakeHttpServer::accept_loop() {
    while (!stopping()) {
        pollfd p{listen_fd_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        // The thread owns fd, so every early return in serve() closes the connection.
        connections_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

FakeResponse FakeHttpServer::next_response(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto it = scripts_.find(path);
    if (it == scripts_.end() || it->second.empty()) {
        FakeResponse r;
        r.status = 404;
        r.body = "not found";
        return r;
    }
    size_t& n = served_[path];
    // The index is clamped to the last answer: with two scripted, successive requests get 0, 1, 1,
    // 1.
    FakeResponse r = it->second[std::min(n, it->second.size() - 1)];
    ++n;
    return r;
}

void FakeHttpServer::serve(int fd) {
    // Read the request head.
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos && !stopping()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        head.append(buf, static_cast<size_t>(n));
        if (head.size() > 65536) return;
    }
    if (stopping()) return;
    RecordedRequest req;
    size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    auto sp1 = first.find(' '), sp2 = first.rfind(' ');
    req.method = first.substr(0, sp1);
    // For "GET /x HTTP/1.1" the spaces are at 3 and 6, giving "/x". A query string stays part of
    // the path, so scripts must be registered with it.
    req.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t pos = line_end + 2;
    while (pos < head.size()) {
        size_t e = head.find("\r\n", pos);
        if (e == pos || e == std::string::npos) break;
        std::string line = head.substr(pos, e - pos);
        auto colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            req.headers.emplace_back(line.substr(0, colon), value);
        }
        pos = e + 2;
    }
    {
        std::lock_guard lock(mutex_);
        // Recorded before the answer is chosen, so requests that get a 404 or silence are listed
        // too.
        requests_.push_back(req);
    }
    FakeResponse r = next_response(req.path);

    // Returns true only if the full time passed; false means the client closed or the server is
    // stopping, and the caller gives up. MSG_PEEK leaves any bytes received in place.
    auto wait = [&](std::chrono::milliseconds d) {
        auto until = std::chrono::steady_clock::now() + d;
        while (!stopping() && std::chrono::steady_clock::now() < until) {
            // A client that left ends the wait early.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                char c;
                if (::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0) return false;
            }
        }
        return !stopping();
    };
    auto send_all = [&](std::string_view data) {
        while (!data.empty()) {
            ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            data.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    };
    auto hang = [&] {
        while (wait(std::chrono::milliseconds(200))) {
        }
    };

    if (r.silent) return hang();
    if (r.pause_before_head.count() > 0 && !wait(r.pause_before_head)) return;

    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
    for (const auto& [k, v] : r.headers) out += k + ": " + v + "\r\n";
    // Chunked excludes any length. Otherwise an announced length is sent even if it disagrees with
    // the body: 20 announced for 10 bytes makes the client see a truncated download. An endless
    // body gets a length only if one is announced.
    if (r.chunked) out += "Transfer-Encoding: chunked\r\n";
    else if (r.send_length && !r.endless)
        out += "Content-Length: " + std::to_string(r.announced_length.value_or(r.body.size())) + "\r\n";
    else if (r.announced_length)
        out += "Content-Length: " + std::to_string(*r.announced_length) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (!send_all(out)) return;

    // At least 1, so the step through the body is never zero. Ten bytes in pieces of 4 go out as
    // 4, 4 and 2, with the pause before the second and third.
    size_t piece = r.piece_size ? r.piece_size : std::max<size_t>(r.body.size(), 1);
    auto send_piece = [&](std::string_view data) {
        if (r.chunked) {
            char size_line[32];
            // Chunk sizes are hexadecimal: 26 bytes are announced as "1a". A zero-size chunk would
            // end the body, but the loop below never passes an empty piece.
            std::snprintf(size_line, sizeof size_line, "%zx\r\n", data.size());
            return send_all(size_line) && send_all(data) && send_all("\r\n");
        }
        return send_all(data);
    };
    // An endless body repeats until a send fails or the server stops; no pause separates one round
    // from the next.
    do {
        for (size_t at = 0; at < r.body.size(); at += piece) {
            if (at > 0 && r.pause_between_pieces.count() > 0 && !wait(r.pause_between_pieces)) return;
            if (!send_piece(std::string_view(r.body).substr(at, piece))) return;
        }
    } while (r.endless && !stopping());
    if (r.chunked && r.end_chunked && !send_all("0\r\n\r\n")) return;
    if (r.hang_after_body) hang();
}

}  // namespace sorvane::testing
