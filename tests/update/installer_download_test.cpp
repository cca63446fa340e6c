// The installer download through the dispatch with a recording launcher.
#include "update_fixture.h"

#include "update/update_check.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace sorvane::update::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 2 + 300000 + 3 = 300005 bytes. The leading "MZ" gets it past the setup check, which the ZIP and
// one-byte bodies below fail.
const std::string kSetup = "MZ" + std::string(300000, 'x') + "end";

// Gives each test a private temporary directory and a launcher that records instead of starting
// anything. The launcher expects the digest of kSetup, so a test that serves another body must
// change the digest or expect a refusal.
class InstallerDownloadTest : public UpdateTest {
protected:
    void SetUp() override {
        // The base class points update_base at the fake server; without this call the base would
        // stay empty.
        UpdateTest::SetUp();
        // Each test's update folders go to its own temporary directory.
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
        launcher = std::make_shared<RecordingLauncher>();
        launcher->digest = sha256_hex(kSetup);
        t.app().online().installer_launcher = launcher;
        // Long enough to measure: the success test checks that the exit doesn't come sooner, and
        // the failed launch test waits 450 ms to see that none comes.
        t.app().online().exit_delay_after_launch = 350ms;
    }
    // Waits up to 100 x 20 ms = 2 s for exit code 0 if something was launched. A test whose launch
    // fails must clear the launched list, or it sits through the whole wait.
    void TearDown() override {
        // The exit thread of a started installer must have run before the app goes.
        if (!launcher->launched.empty())
            for (int i = 0; i < 100 && t.host().exit_code.load() != 0; ++i) std::this_thread::sleep_for(20ms);
        ::unsetenv("TMPDIR");
    }
    // The application's own data folder was made before TMPDIR changed, so it isn't in this list
    // and an empty result means the download cleaned up.
    std::vector<fs::path> tmp_entries() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(tmp.path())) out.push_back(e.path());
        return out;
    }
    std::vector<Json> events() {
        std::vector<Json> out;
        for (const auto& e : t.host().events_named("update-download-progress")) {
            // "main" is the window label that call_async puts into each call, so progress must go
            // back to the calling window and not to all of them.
            EXPECT_EQ(e.target, "main");
            out.push_back(e.payload);
        }
        return out;
    }

    sorvane::testing::TempDir tmp;
    std::shared_ptr<RecordingLauncher> launcher;
};

Json progress(const char* stage, uint64_t downloaded, std::optional<uint64_t> total) {
    Json p = Json::object();
    p["stage"] = stage;
    p["downloaded"] = downloaded;
    p["total"] = total ? Json(*total) : Json(nullptr);
    // Uses the same function as the download, so this checks the event's shape; the percentages
    // themselves are pinned by UpdatePercentTest. An unknown total gives null for both fields.
    auto percent = progress_percent(downloaded, total);
    p["percent"] = percent ? Json(*percent) : Json(nullptr);
    return p;
}

TEST_F(InstallerDownloadTest, BodiesThatFailLeaveNothing) {
    FakeResponse shorter = body_response(kSetup);
    // Announces ten bytes more than the body holds, so the connection ends early.
    shorter.announced_length = kSetup.size() + 10;
    FakeResponse huge = body_response("MZ");
    // 300 MiB announced against a cap of 256 with a two-byte body: the refusal has to come from
    // the length alone, and its text differs from that of the endless body.
    huge.announced_length = 300ull << 20;
    // 2 + (1048576 - 2) bytes make exactly 1 MiB. No length is announced, so the cap can be
    // noticed only by counting what arrives.
    FakeResponse endless = body_response("MZ" + std::string((1 << 20) - 2, 'e'));
    endless.endless = true;
    endless.send_length = false;
    struct Case {
        const char* label;
        FakeResponse response;
        std::string text_start;
    } cases[] = {
        {"a ZIP file", body_response("PK\x03\x04 rest"), "Die heruntergeladene Datei ist kein gültiges Windows-Setup (.exe)."},
        {"one byte", body_response("M"), "Die heruntergeladene Datei ist kein gültiges Windows-Setup (.exe)."},
        {"zero bytes", body_response(""), "Die heruntergeladene Update-Datei ist leer."},
        {"shorter than announced", shorter, "Fehler beim Herunterladen: Verbindung vorzeitig beendet"},
        {"announced over the cap", huge, "Update-Download fehlgeschlagen: Datei größer als 256 MB"},
        {"endless", endless, "Fehler beim Herunterladen: Datei größer als 256 MB"},
        {"wrong digest", body_response("MZ but another build"), "Die heruntergeladene Update-Datei ist beschädigt (SHA-256 stimmt nicht)."},
        {"404", FakeResponse{404}, "Update-Server antwortete mit Fehler: HTTP 404"},
    };
    for (const auto& c : cases) {
        server.on("/SRVN/SRVN_Setup.exe", c.response);
        std::string text = t.err("download_and_install_update");
        EXPECT_EQ(text.substr(0, c.text_start.size()), c.text_start) << c.label << ": " << text;
        // Checked inside the loop, so a leftover is reported under the case that caused it.
        EXPECT_TRUE(tmp_entries().empty()) << c.label << " left a file or folder";
    }
    // Covers the wrong digest too: that body starts with "MZ", so the digest alone must stop it
    // before the launcher is called.
    EXPECT_TRUE(launcher->launched.empty());
}

TEST_F(InstallerDownloadTest, SuccessLaunchesTheCheckedFileAndExits) {
    struct Case {
        const char* label;
        FakeResponse response;
    } cases[] = {
        {"with Content-Length", body_response(kSetup)},
        {"without Content-Length", [] {
             FakeResponse r = body_response(kSetup);
             r.send_length = false;
             return r;
         }()},
        {"M, then Z", [] {
             FakeResponse r = body_response(kSetup);
             r.piece_size = 1;  // first piece "M" alone
             // Four bytes keep the number of one-byte pieces small. The start check has to wait
             // for the second piece before it can judge the file.
             r.body = "MZ12";
             return r;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        launcher->launched.clear();
        launcher->bytes_at_launch.clear();
        launcher->args.clear();
        // Without this reset the wait below would end at once on the previous case's 0. That case
        // has already waited for its exit, so a late one can't overwrite the -1.
        t.host().exit_code = -1;
        t.host().clear_events();
        // The third case has another body, so the expected digest follows the body served.
        launcher->digest = sha256_hex(c.response.body);
        server.on("/SRVN/SRVN_Setup.exe", c.response);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(t.ok("download_and_install_update"), nullptr);
        ASSERT_EQ(launcher->launched.size(), 1u);
        const fs::path file = launcher->launched[0];
        // These bytes were read inside launch(), so they show what the installer would have
        // started with, not what the file holds later.
        EXPECT_EQ(launcher->bytes_at_launch[0], c.response.body);
        EXPECT_EQ(launcher->args[0], (std::vector<std::string>{"/P", "/UPDATE", "/R"}));
        // The file must sit in a folder of its own directly below the temporary directory, hence
        // two steps up.
        EXPECT_EQ(file.parent_path().parent_path(), tmp.path());
        EXPECT_EQ(file.filename().string().rfind("SRVN_Setup_", 0), 0u);
        struct stat st {};
        // lstat doesn't follow links, so a symbolic link in place of the folder would be examined
        // itself.
        ASSERT_EQ(::lstat(file.parent_path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(fs::exists(file)) << "the file stays for the installer";
        while (t.host().exit_code.load() != 0 && std::chrono::steady_clock::now() - start < 5s) std::this_thread::sleep_for(10ms);
        EXPECT_EQ(t.host().exit_code.load(), 0);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);
        auto got = events();
        ASSERT_GE(got.size(), 3u);
        // The first event goes out before the length is known, the second repeats zero bytes with
        // the announced length, if there is one. The last has the real size as total even when the
        // server sent no length.
        EXPECT_EQ(got.front(), progress("downloading", 0, std::nullopt));
        const uint64_t size = c.response.body.size();
        const std::optional<uint64_t> announced = c.response.send_length ? std::optional<uint64_t>(size) : std::nullopt;
        EXPECT_EQ(got[1], progress("downloading", 0, announced));
        EXPECT_EQ(got.back(), progress("launching", size, size));
        if (std::string(c.label) == "with Content-Length") {
            EXPECT_EQ(got.size(), 3u) << "a fast download sends three";
        }
        fs::remove_all(file.parent_path());
    }
}

TEST_F(InstallerDownloadTest, FailedLaunchKeepsTheFile) {
    launcher->refuse = "Exec format error";
    server.on("/SRVN/SRVN_Setup.exe", body_response(kSetup));
    EXPECT_EQ(t.err("download_and_install_update"), "Setup konnte nicht gestartet werden: Exec format error");
    // The launcher records the call before it throws, so a failed start still counts as one
    // launch.
    ASSERT_EQ(launcher->launched.size(), 1u);
    EXPECT_TRUE(fs::exists(launcher->launched[0]));
    // 100 ms longer than the exit delay, so a wrongly scheduled exit would have shown by now.
    std::this_thread::sleep_for(450ms);
    EXPECT_EQ(t.host().exit_code.load(), -1) << "no exit after a failed start";
    // Keeps TearDown from waiting for an exit that isn't coming.
    launcher->launched.clear();
}

TEST_F(InstallerDownloadTest, PlantedSharedFolderLinkIsLeftAlone) {
    sorvane::testing::TempDir victim;
    std::ofstream(victim / "keep.txt") << "mine";
    // A link under a fixed, guessable name leads to a folder with someone else's file. The
    // download must neither follow, replace nor empty it, and must launch from a different folder.
    fs::create_symlink(victim.path(), tmp / "Sorvane_Update");
    server.on("/SRVN/SRVN_Setup.exe", body_response(kSetup));
    t.ok("download_and_install_update");
    EXPECT_TRUE(fs::exists(victim / "keep.txt"));
    EXPECT_TRUE(fs::is_symlink(tmp / "Sorvane_Update"));
    EXPECT_NE(launcher->launched[0].parent_path(), tmp / "Sorvane_Update");
}

TEST_F(InstallerDownloadTest, WithoutALauncherNothingIsSent) {
    t.app().online().installer_launcher.reset();
    EXPECT_EQ(t.err("download_and_install_update"), kNoLauncher);
    // The missing launcher has to be noticed before the request, the first progress event and the
    // creation of a folder.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(tmp_entries().empty());
}

TEST_F(InstallerDownloadTest, WithoutADigestNothingIsSent) {
    // An empty digest means none is known, and the download is refused before the server is asked.
    launcher->digest.clear();
    EXPECT_EQ(t.err("download_and_install_update"),
              "Update-Download fehlgeschlagen: Keine SHA-256-Prüfsumme für das Setup bekannt.");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(InstallerDownloadTest, TimeLimitEndsASlowDownload) {
    t.app().online().update_download_timeout = 1s;
    FakeResponse slow = body_response(kSetup);
    // 300005 bytes in pieces of 10000 make 31 pieces; with 100 ms between them that takes about 3
    // s, well over the 1 s limit.
    slow.piece_size = 10000;
    slow.pause_between_pieces = 100ms;
    server.on("/SRVN/SRVN_Setup.exe", slow);
    EXPECT_EQ(t.err("download_and_install_update"), "Fehler beim Herunterladen: Zeitlimit von 1 s überschritten");
    EXPECT_TRUE(tmp_entries().empty());
    auto got = events();
    // Two events belong to the start, so a third proves progress was reported before the limit
    // struck.
    ASSERT_GE(got.size(), 3u) << "progress while it ran";
    EXPECT_EQ(got.back()["stage"], "downloading");
}

// 2500000 of 10000000 gives 25. A total that is zero or unknown gives no percentage, more bytes
// than announced stay at 100, and counts too large to multiply by 100 in 64 bits must still end at
// 100 instead of wrapping round.
TEST(UpdatePercentTest, Table) {
    struct Case {
        uint64_t downloaded;
        std::optional<uint64_t> total;
        std::optional<uint64_t> want;
    } cases[] = {
        {2500000, 10000000, 25},
        {5, 0, std::nullopt},
        {5, std::nullopt, std::nullopt},
        {10, 10, 100},
        {11, 10, 100},
        {UINT64_MAX / 2, 1000, 100},  // the product overflows
        {UINT64_MAX, 7, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(progress_percent(c.downloaded, c.total), c.want) << c.downloaded;
}

}  // namespace
}  // namespace sorvane::update::test
