/*
 * Runs GET requests through libcurl, limited to https and to plain http on 127.0.0.1. Client::get
 * checks the address, sets up its reused handle and starts the transfer, during which the libcurl
 * callbacks share one Transfer. on_header passes over interim and redirect answers and gives the
 * final head to the sink's start, after which on_data hands on the body. A sink refuses by
 * returning a text, which stops the transfer and becomes the cause in the Outcome. get_body builds
 * on this to collect a body up to a cap.
 */
#include "util/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <cctype>
#include <mutex>
#include <stdexcept>

namespace sorvane::http {

namespace {

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes from 0x80 on can be as plain char.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Split {
    std::string scheme;
    std::string host;
    std::string port;  // empty when not given
    std::string rest;  // from the first "/", "?" or "#" on
};

// Takes an address apart and answers nullopt when its form is not accepted; which schemes may be
// used is left to split_allowed. The authority "Host:8443" gives host "host" and port "8443".
std::optional<Split> split_url(std::string_view url) {
    auto colon = url.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    Split s;
    s.scheme = lower_ascii(url.substr(0, colon));
    std::string_view after = url.substr(colon + 3);
    auto end = after.find_first_of("/?#");
    std::string_view authority = after.substr(0, end);
    s.rest = end == std::string_view::npos ? "" : std::string(after.substr(end));
    // A user name or password in the address is not accepted.
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    auto port_colon = authority.rfind(':');
    // A bracket marks an IPv6 address, whose own colons must not be taken for the port's. Such an
    // authority stays whole in host, including a port, and port stays empty.
    if (port_colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
        s.port = std::string(authority.substr(port_colon + 1));
        authority = authority.substr(0, port_colon);
        // Five digits at most keep std::stoi below within the range of int.
        if (s.port.empty() || s.port.size() > 5) return std::nullopt;
        for (char c : s.port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        if (std::stoi(s.port) < 1 || std::stoi(s.port) > 65535) return std::nullopt;
    }
    if (authority.empty()) return std::nullopt;
    for (char c : authority) {
        auto u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '.' || c == '-' || c == '[' || c == ']' || c == ':')) return std::nullopt;
    }
    s.host = lower_ascii(authority);
    return s;
}

// Relies on split_url having lower-cased both parts. Plain http needs exactly this host text, so
// "localhost" is refused.
bool split_allowed(const Split& s) {
    return s.scheme == "https" || (s.scheme == "http" && s.host == "127.0.0.1");
}

// Whole seconds are shown as such: 30000 ms reads "30 s", 1500 ms stays "1500 ms".
std::string timeout_text(std::chrono::milliseconds limit) {
    if (limit.count() % 1000 == 0) return fmt::format("Zeitlimit von {} s überschritten", limit.count() / 1000);
    return fmt::format("Zeitlimit von {} ms überschritten", limit.count());
}

std::string describe(CURLcode code, const char* detail, std::chrono::milliseconds limit) {
    // The error buffer's text is more specific than the general one but may be empty.
    std::string d = detail && *detail ? detail : curl_easy_strerror(code);
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: return "Keine Verbindung zum Server (" + d + ")";
        case CURLE_OPERATION_TIMEDOUT: return timeout_text(limit);
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return "Zertifikat nicht vertrauenswürdig (" + d + ")";
        case CURLE_SSL_CONNECT_ERROR: return "TLS-Verbindung fehlgeschlagen (" + d + ")";
        // Worded as a refused redirect because get has already checked the first address, so a
        // scheme libcurl rejects comes from a later one.
        case CURLE_UNSUPPORTED_PROTOCOL: return "Weiterleitung abgelehnt (" + d + ")";
        case CURLE_TOO_MANY_REDIRECTS: return "Zu viele Weiterleitungen";
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING: return "Verbindung vorzeitig beendet (" + d + ")";
        case CURLE_ABORTED_BY_CALLBACK: return kCauseCancelled;
        default: return d;
    }
}

// The state of one transfer, shared with libcurl's callbacks.
struct Transfer {
    CURL* curl = nullptr;
    const BodySink* sink = nullptr;
    const ClientOptions* options = nullptr;
    // The scheme of the first address, which redirects must keep.
    std::string scheme;
    // True from a status line to the blank line that ends its headers.
    bool in_block = false;
    bool location_seen = false;
    std::string location;
    std::optional<uint64_t> content_length;
    // Set once the final head is in; it separates BodyFailed from NoAnswer in get.
    bool head_done = false;
    ResponseHead head;
    std::optional<std::string> stopped;  // a sink's or our own refusal
    bool cancelled = false;
};

// libcurl calls this once per header line, line end included. Returning anything but the length
// received aborts the transfer, so the refusals return 0 after storing their reason in stopped.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    // Interim answers and redirects bring their own status line, so what an earlier block said
    // about location and length is forgotten here.
    if (line.rfind("HTTP/", 0) == 0) {
        t.in_block = true;
        t.location_seen = false;
        t.content_length.reset();
        return n;
    }
    if (line == "\r\n" || line == "\n") {
        if (!t.in_block) return n;
        t.in_block = false;
        long status = 0;
        curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
        // An interim answer; the final one follows with a new status line.
        if (status >= 100 && status < 200) return n;
        // With redirects switched off, or without a Location header, a 3xx answer is final and
        // goes to the sink like any other.
        if (status >= 300 && status < 400 && t.location_seen && t.options->max_redirects > 0) {
            // libcurl follows it; only to an allowed address of the same scheme.
            // A relative target stays on the same server.
            if (t.location.find("://") != std::string::npos || t.location.rfind("//", 0) == 0) {
                // A target starting with "//" names a server but no scheme, so it borrows the
                // current one before it is split.
                auto s = split_url(t.location.rfind("//", 0) == 0 ? t.scheme + ":" + t.location : t.location);
                // The scheme must stay the same, so even a redirect from http to https is refused.
                if (!s || !split_allowed(*s) || s->scheme != t.scheme) {
                    t.stopped = fmt::format("Weiterleitung abgelehnt ({})", t.location);
                    return 0;
                }
            }
            return n;
        }
        // Set before the sink is asked, so a refusal by start counts as BodyFailed and the head
        // still reaches the caller.
        t.head_done = true;
        t.head.status = status;
        t.head.content_length = t.content_length;
        if (t.sink->start) {
            if (auto refusal = t.sink->start(t.head)) {
                t.stopped = std::move(*refusal);
                return 0;
            }
        }
        return n;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return n;
    std::string name = lower_ascii(line.substr(0, colon));
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
    if (name == "location") {
        t.location_seen = true;
        t.location = std::string(value);
    }
    // With a transfer encoding Content-Length does not give the size of the body, so a length read
    // before is dropped.
    if (name == "transfer-encoding") t.content_length.reset();
    // The largest number of 19 digits is below UINT64_MAX, so the sum cannot overflow.
    if (name == "content-length" && !value.empty() && value.size() <= 19) {
        uint64_t v = 0;
        bool digits = true;
        for (char c : value) {
            if (!std::isdigit(static_cast<unsigned char>(c))) digits = false;
            else v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        // A single character that is no digit leaves the length unset by this header.
        if (digits) t.content_length = v;
    }
    return n;
}

// Follows the same rule as on_header: a return value other than the length received stops the
// transfer.
size_t on_data(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    size_t n = size * count;
    if (!t.head_done) return n;  // a body libcurl does not skip before the final head
    if (t.sink->data) {
        if (auto refusal = t.sink->data(std::string_view(data, n))) {
            t.stopped = std::move(*refusal);
            return 0;
        }
    }
    return n;
}

// libcurl calls this repeatedly during a transfer, also while no data arrives; a result other than
// 0 aborts it.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.options->cancelled && t.options->cancelled()) {
        t.cancelled = true;
        return 1;
    }
    return 0;
}

}  // namespace

void global_init() {
    static std::once_flag once;
    // call_once lets clients be created on several threads while the library is set up a single
    // time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool url_allowed(std::string_view url) {
    auto s = split_url(url);
    return s && split_allowed(*s);
}

// Gives equal origins one spelling: scheme and host in lower case and no final slash. A path,
// query or fragment gives nullopt. A port is kept as written, even the scheme's default one.
std::optional<std::string> normal_origin(std::string_view url) {
    auto s = split_url(url);
    if (!s || !split_allowed(*s)) return std::nullopt;
    if (!s->rest.empty() && s->rest != "/") return std::nullopt;
    return s->scheme + "://" + s->host + (s->port.empty() ? "" : ":" + s->port);
}

Client::Client(ClientOptions options) : options_(std::move(options)) {
    global_init();
    handle_ = curl_easy_init();
    if (!handle_) throw std::runtime_error("libcurl konnte keine Verbindung vorbereiten");
}

Client::~Client() { curl_easy_cleanup(static_cast<CURL*>(handle_)); }

// Blocks until the transfer has ended. The handle belongs to the client and is reconfigured here,
// so one client must not run two transfers at once. A refused address is answered before libcurl
// is involved.
Outcome Client::get(const std::string& url, const BodySink& sink) {
    Outcome out;
    auto split = split_url(url);
    if (!split || !split_allowed(*split)) {
        out.cause = "Nur HTTPS-Adressen sind erlaubt";
        return out;
    }
    CURL* curl = static_cast<CURL*>(handle_);
    // Clears the options of the previous request but keeps open connections for reuse.
    curl_easy_reset(curl);
    Transfer t;
    t.curl = curl;
    t.sink = &sink;
    t.options = &options_;
    t.scheme = split->scheme;
    char error_buffer[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for timeouts, which would not work well with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, t.scheme.c_str());
    // Holds redirects to the first scheme inside libcurl too, in addition to the check in
    // on_header.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, t.scheme.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, options_.max_redirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options_.max_redirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to name the host being contacted.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The limit covers the whole transfer including the body, not just the connection.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.total_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, options_.user_agent.c_str());
    // Local requests go directly even when the environment sets a proxy.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Despite its name this switches on_progress on; without it cancelling would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);

    CURLcode code = curl_easy_perform(curl);
    out.head = t.head;
    out.cancelled = t.cancelled;
    // Complete means the answer arrived whole, whatever its status, so a 404 ends here too.
    if (code == CURLE_OK && t.head_done) {
        out.kind = Outcome::Kind::Complete;
        return out;
    }
    out.kind = t.head_done ? Outcome::Kind::BodyFailed : Outcome::Kind::NoAnswer;
    // Cancelling and refusals come first because libcurl reports them merely as an abort or write
    // error, which would hide the real reason.
    if (t.cancelled) out.cause = kCauseCancelled;
    else if (t.stopped) out.cause = *t.stopped;
    else if (code == CURLE_OK) out.cause = "Keine Antwort des Servers";
    else out.cause = describe(code, error_buffer, options_.total_timeout);
    return out;
}

// After a failure the body may hold the pieces received until then, so callers must look at the
// outcome first.
Outcome Client::get_body(const std::string& url, uint64_t cap, const std::string& too_large_text, std::string& body) {
    body.clear();
    BodySink sink;
    bool success = false;
    sink.start = [&](const ResponseHead& head) -> std::optional<std::string> {
        success = head.status >= 200 && head.status < 300;
        // A declared length beyond the cap is refused before any of the body is taken. An answer
        // without a length passes here and is measured piece by piece below.
        if (success && head.content_length && *head.content_length > cap) return too_large_text;
        return std::nullopt;
    };
    sink.data = [&](std::string_view piece) -> std::optional<std::string> {
        if (body.size() + piece.size() > cap) {
            if (!success) return std::nullopt;  // an error page is not kept beyond the cap
            return too_large_text;
        }
        body.append(piece);
        return std::nullopt;
    };
    return get(url, sink);
}

}  // namespace sorvane::http
