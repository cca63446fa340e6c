// The update check through the dispatch against a fake update server.
#include "update_fixture.h"

#include "util/sha256.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace sorvane::update::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Records the path, the arguments and the file's content before it may throw, so tests can inspect
// a refused start as well. The content is read now because a test may delete the file afterwards.
// The three lists grow together, so one index describes one launch.
void RecordingLauncher::launch(const fs::path& installer, const std::vector<std::string>& arguments) {
    std::lock_guard lock(mutex);
    launched.push_back(installer);
    args.push_back(arguments);
    std::ifstream in(installer, std::ios::binary);
    bytes_at_launch.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!refuse.empty()) throw std::runtime_error(refuse);
}

std::string sha256_hex(const std::string& data) {
    Sha256 d;
    d.update(data);
    return d.hex();
}

FakeResponse body_response(std::string body) {
    FakeResponse r;
    r.body = std::move(body);
    return r;
}

namespace {

// The location may be a path on the same server or a full address; the tests use both.
FakeResponse redirect_to(const std::string& location, int status = 302) {
    FakeResponse r;
    r.status = status;
    r.headers = {{"Location", location}};
    r.body = "moved";
    return r;
}

class UpdateCheckTest : public UpdateTest {};

TEST_F(UpdateCheckTest, NewerOlderEqual) {
    struct Case {
        std::string file;
        std::string latest;
        // The expected values hold while SORVANE_VERSION is at least 0.1.0 and below 0.5.0. When
        // the version reaches 0.5.0, the case with the byte order mark needs a higher number.
        bool available;
    } cases[] = {
        {"99.0.0\n", "99.0.0", true},
        {"0.1.0", "0.1.0", false},
        {std::string(SORVANE_VERSION) + "\r\n", SORVANE_VERSION, false},
        {"\xEF\xBB\xBF\r\n  \r\nv0.5.0\r\n0.9.9\r\n", "0.5.0", true},
        {"vv1.2\n", "v1.2", true},  // reported as read, compared as 1.2.0
    };
    // The byte order mark case skips the mark and two blank lines, takes v0.5.0 without its v and
    // ignores the 0.9.9 after it. Just one v is dropped, so "vv1.2" is reported as "v1.2".
    for (const auto& c : cases) {
        server.on("/SRVN/version.txt", body_response(c.file));
        Json r = t.ok("check_for_updates");
        Json want = Json::object();
        want["currentVersion"] = SORVANE_VERSION;
        want["latestVersion"] = c.latest;
        want["updateAvailable"] = c.available;
        want["downloadUrl"] = server.origin() + "/SRVN/SRVN_Setup.exe";
        // TestApp removes the launcher, and without one the program can't install by itself.
        want["canAutoInstall"] = false;
        EXPECT_EQ(r, want) << c.file;
        // The comparison of the texts also fixes the order in which the fields are written, so
        // want must be filled in that order.
        EXPECT_EQ(r.dump(), want.dump()) << "key order";
    }
}

TEST_F(UpdateCheckTest, FailuresAnswerOneText) {
    // 70 x 1024 = 71680 bytes, above the cap of 65536. The copy below hides its length, so the cap
    // must hold both for the announced size and while reading.
    FakeResponse big = body_response(std::string(70 * 1024, '1'));
    FakeResponse big_unannounced = big;
    big_unannounced.send_length = false;
    std::string chain_of_11 = "/SRVN/version.txt";
    // Eleven redirects lead from /c11/0 to /c11/11, and the one from version.txt makes twelve, two
    // more than the next test gets through. A valid version waits at the end, so following them
    // all would show as a success.
    for (int i = 1; i <= 11; ++i) server.on("/c11/" + std::to_string(i - 1), redirect_to("/c11/" + std::to_string(i)));
    server.on("/c11/11", body_response("1.0.0"));
    struct Case {
        const char* label;
        std::vector<FakeResponse> script;
        // Compared as a prefix, so a text may go on with details. In the "only a v" case the first
        // line counts although it is empty without its v; the valid 1.2.3 below it isn't used.
        std::string text_start;
    } cases[] = {
        {"404", {FakeResponse{404}}, "Versionsserver antwortete mit Fehler: HTTP 404"},
        {"500", {FakeResponse{500}}, "Versionsserver antwortete mit Fehler: HTTP 500"},
        {"announced over the cap", {big}, "Antwort konnte nicht gelesen werden: Antwort größer als 64 KB"},
        {"growing over the cap", {big_unannounced}, "Antwort konnte nicht gelesen werden: Antwort größer als 64 KB"},
        {"empty file", {body_response("")}, "Keine gültige Versionsnummer gefunden."},
        {"only a v", {body_response("v\n1.2.3")}, "Keine gültige Versionsnummer gefunden."},
        {"bad version", {body_response("1.x.0")}, "Ungültige Nebenversion: 1.x.0"},
        {"redirect to another scheme", {redirect_to("https://127.0.0.1:1/x")}, "Versionsprüfung fehlgeschlagen: Weiterleitung abgelehnt"},
        {"redirect to another host", {redirect_to("http://example.org/x")}, "Versionsprüfung fehlgeschlagen: Weiterleitung abgelehnt"},
        {"eleven redirects", {redirect_to("/c11/0")}, "Versionsprüfung fehlgeschlagen: Zu viele Weiterleitungen"},
    };
    for (const auto& c : cases) {
        server.on("/SRVN/version.txt", c.script);
        std::string text = t.err("check_for_updates");
        EXPECT_EQ(text.substr(0, c.text_start.size()), c.text_start) << c.label << ": " << text;
    }
}

TEST_F(UpdateCheckTest, SameServerRedirectsAreFollowedUpToTen) {
    // Nine redirects from /r/0 to /r/9, plus the one from version.txt, make exactly ten. These use
    // 301 and the first uses 302, so both kinds must be followed.
    for (int i = 0; i < 9; ++i) server.on("/r/" + std::to_string(i), redirect_to("/r/" + std::to_string(i + 1), 301));
    server.on("/r/9", body_response("99.1"));
    server.on("/SRVN/version.txt", redirect_to("/r/0"));
    EXPECT_EQ(t.ok("check_for_updates")["latestVersion"], "99.1");  // ten redirects in a row
}

TEST_F(UpdateCheckTest, UserAgentAloneAndOneRequest) {
    server.on("/SRVN/version.txt", body_response("1.0.0"));
    t.ok("check_for_updates");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/SRVN/version.txt");
    EXPECT_EQ(requests[0].header("User-Agent"), std::string("Sorvane/") + SORVANE_VERSION);
    // A list of allowed names, so a newly added header fails here until someone permits it on
    // purpose.
    for (const auto& [name, value] : requests[0].headers)
        EXPECT_TRUE(name == "Host" || name == "User-Agent" || name == "Accept") << name;
}

TEST_F(UpdateCheckTest, NoServerNoConnectionAndTheLauncher) {
    t.app().online().update_base.clear();
    EXPECT_EQ(t.err("check_for_updates"), "Versionsprüfung fehlgeschlagen: Kein Update-Server eingerichtet.");
    t.app().online().update_base = "http://127.0.0.1:" + std::to_string(FakeHttpServer::closed_port());
    // Ends at the bracket because the reason that follows comes from the system and may vary.
    const std::string refused = "Versionsprüfung fehlgeschlagen: Keine Verbindung zum Server (";
    EXPECT_EQ(t.err("check_for_updates").substr(0, refused.size()), refused);
    // Neither attempt may fall back to the fake server, which is still running but no longer
    // configured.
    EXPECT_TRUE(server.requests().empty());
    t.app().online().update_base = server.origin();
    server.on("/SRVN/version.txt", body_response("1.0.0"));
    // This launcher has no digest, yet the answer turns to true: the flag depends on a launcher
    // being present, not on whether a download would succeed.
    t.app().online().installer_launcher = std::make_shared<RecordingLauncher>();
    EXPECT_EQ(t.ok("check_for_updates")["canAutoInstall"], true);
}

TEST_F(UpdateCheckTest, SilentServerEndsWithinTheLimit) {
    FakeResponse silent;
    silent.silent = true;
    server.on("/SRVN/version.txt", silent);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(t.err("check_for_updates"), "Versionsprüfung fehlgeschlagen: Zeitlimit von 6 s überschritten");
    auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the check really waited for its limit; the upper one leaves 2 s
    // for a slow machine.
    EXPECT_GE(took, 6s);
    EXPECT_LT(took, 8s);
}

// A self-signed certificate made here, served by openssl s_server.
TEST_F(UpdateCheckTest, SelfSignedCertificateIsRefused) {
    sorvane::testing::TempDir dir;
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    // -nodes leaves the key without a passphrase, so the server can start without asking for one.
    // The subject matches the address used below, and the certificate is signed by its own key.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 -keyout " + key +
                             " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl is installed by scripts/setup-machine.sh";
    // A port that nobody listens on now is free for the server started next.
    const uint16_t port = FakeHttpServer::closed_port();
    pid_t pid = ::fork();
    // The child does nothing but silence its output and become openssl. execlp returns only if it
    // fails, and _exit then ends the child without running the test program's own cleanup a second
    // time.
    if (pid == 0) {
        const std::string accept = std::to_string(port);
        ::freopen("/dev/null", "w", stdout);
        ::freopen("/dev/null", "w", stderr);
        ::execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert.c_str(), "-key", key.c_str(),
                 "-www", "-quiet", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    // Wait until it listens.
    for (int i = 0; i < 100; ++i) {
        // Each attempt takes a new socket, since one whose connect failed can't be relied on for
        // another try.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (up) break;
        std::this_thread::sleep_for(50ms);
    }
    t.app().online().update_base = "https://127.0.0.1:" + std::to_string(port);
    // The answer is kept and compared after the server has been stopped and waited for, so no
    // child process is left behind whatever the text says.
    const std::string text = t.err("check_for_updates");
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    // The detail in brackets is left open; what counts is that the failure is put down to the
    // certificate and not to the connection.
    const std::string start = "Versionsprüfung fehlgeschlagen: Zertifikat nicht vertrauenswürdig (";
    EXPECT_EQ(text.substr(0, start.size()), start) << text;
}

}  // namespace
}  // namespace sorvane::update::test
