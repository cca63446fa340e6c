// Downloading the installer into a private folder, checking it (MZ, size,
// SHA-256 from the launcher) and handing it to the platform's launcher.
#include "core/app.h"
#include "core/user_error.h"
#include "update/update_check.h"
#include "util/http_client.h"
#include "util/sha256.h"
#include "util/write_all.h"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sorvane::update {

namespace {

using Clock = std::chrono::steady_clock;

// Total and percent go out as null while the server has not announced a length.
void emit_progress(App& app, const char* stage, uint64_t downloaded, std::optional<uint64_t> total) {
    Json p = Json::object();
    p["stage"] = stage;
    p["downloaded"] = downloaded;
    p["total"] = total ? Json(*total) : Json(nullptr);
    auto percent = progress_percent(downloaded, total);
    p["percent"] = percent ? Json(*percent) : Json(nullptr);
    try {
        app.host().emit_to("main", "update-download-progress", p);
    } catch (...) {
        // A failed send changes nothing of the download.
    }
}

// A clock set before 1970 gives 0 instead of wrapping round to a huge number.
uint64_t now_millis() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return ms > 0 ? static_cast<uint64_t>(ms) : 0;
}

// The private folder and the file in it; what is left is removed unless kept.
class Workspace {
public:
    // Runs on each throw after the workspace is built, so a failed download leaves nothing behind.
    // The file goes before the folder because rmdir removes only empty folders.
    ~Workspace() {
        if (fd >= 0) ::close(fd);
        if (keep || folder.empty()) return;
        if (!file.empty()) ::unlink(file.c_str());
        ::rmdir(folder.c_str());
    }
    void create() {
        std::string tmpl = (fs::temp_directory_path() / "Sorvane_Update-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            throw UserError(fmt::format("Temporärer Update-Ordner konnte nicht erstellt werden: {}", std::strerror(errno)));
        // Stored before the file is opened, so that a failing open still gets the folder removed;
        // `file` is set only once the file exists.
        folder = tmpl;  // mkdtemp makes it 0700
        fs::path name = folder / fmt::format("SRVN_Setup_{}.exe", now_millis());
        // O_EXCL and O_NOFOLLOW make the open fail if the name already exists, even as a symbolic
        // link. O_CLOEXEC keeps the descriptor out of programs started later.
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
        if (fd < 0) throw UserError(fmt::format("Update-Datei konnte nicht erstellt werden: {}", std::strerror(errno)));
        file = name;
    }
    bool write(std::string_view data) { return write_all(fd, data); }
    // Flushes before closing so that late write errors surface here. The first error is the one
    // reported, so its errno is saved before close can overwrite it.
    void close_file() {
        int rc = ::fsync(fd);
        int err = errno;
        if (::close(fd) != 0 && rc == 0) {
            rc = -1;
            err = errno;
        }
        // Reset before the throw, or the destructor would close the same descriptor number a
        // second time.
        fd = -1;
        if (rc != 0) throw UserError(fmt::format("Update-Datei konnte nicht geschrieben werden: {}", std::strerror(err)));
    }
    void drop_file() {
        ::unlink(file.c_str());
        file.clear();
    }

    fs::path folder, file;
    int fd = -1;
    bool keep = false;
};

}  // namespace

// Runs the whole transfer on the calling thread. The launcher, server address and expected digest
// are settled before any request; then the sink writes and hashes the body piece by piece, and the
// launch comes only after the outcome, length and digest checks have passed.
Json download_and_install_update(App& app) {
    std::shared_ptr<InstallerLauncher> launcher = app.online().installer_launcher;
    if (!launcher) throw UserError(kNoLauncher);
    const std::string base = app.online().update_base;
    if (base.empty()) throw UserError(std::string("Update-Download fehlgeschlagen: ") + kNoUpdateServer);
    // No file is ever started without the digest it must have.
    const std::string expected = launcher->expected_sha256();
    // A SHA-256 digest is 32 bytes, which makes 64 hex digits.
    if (expected.size() != 64)
        throw UserError("Update-Download fehlgeschlagen: Keine SHA-256-Prüfsumme für das Setup bekannt.");

    emit_progress(app, "downloading", 0, std::nullopt);
    http::ClientOptions options;
    options.user_agent = update_user_agent();
    options.total_timeout = app.online().update_download_timeout;
    options.max_redirects = 10;
    std::unique_ptr<http::Client> client;
    try {
        client = std::make_unique<http::Client>(std::move(options));
    } catch (const std::exception& e) {
        throw UserError(fmt::format("HTTP-Client konnte nicht initialisiert werden: {}", e.what()));
    }

    Workspace work;
    Sha256 digest;
    std::optional<uint64_t> total;
    uint64_t downloaded = 0;
    std::string head;  // the first bytes, held until "MZ" can be checked
    bool checked = false;
    std::optional<std::string> failure;  // the full text of a failure raised inside the transfer
    const std::string stop;              // marker: the reason is in `failure`
    Clock::time_point last_event;

    http::BodySink sink;
    sink.start = [&](const http::ResponseHead& h) -> std::optional<std::string> {
        // Leaves `failure` unset: the status check after the transfer words this error. No folder
        // has been created yet.
        if (h.status >= 400 && h.status <= 599) return stop;
        if (h.content_length && *h.content_length > kMaxInstaller) {
            failure = "Update-Download fehlgeschlagen: Datei größer als 256 MB";
            return stop;
        }
        total = h.content_length;
        // The error is carried out in `failure` and thrown again after get returns, so it does not
        // pass through the HTTP client.
        try {
            work.create();
        } catch (const UserError& e) {
            failure = e.what();
            return stop;
        }
        emit_progress(app, "downloading", 0, total);
        last_event = Clock::now();
        return std::nullopt;
    };
    sink.data = [&](std::string_view piece) -> std::optional<std::string> {
        // Covers answers without an announced length as well. Exactly 256 MB still passes; one
        // byte more stops the transfer.
        if (downloaded + piece.size() > kMaxInstaller) {
            failure = "Fehler beim Herunterladen: Datei größer als 256 MB";
            return stop;
        }
        std::string_view to_write = piece;
        // The signature may be split over pieces. If "M" arrives alone it is held and nothing is
        // written; if the next piece is "Z" plus 10 bytes, head holds 12 bytes and all of them are
        // written together.
        if (!checked) {
            head.append(piece);
            if (head.size() < 2) return std::nullopt;
            if (head[0] != 'M' || head[1] != 'Z') {
                failure = "Die heruntergeladene Datei ist kein gültiges Windows-Setup (.exe).";
                return stop;
            }
            checked = true;
            to_write = head;
        }
        if (!work.write(to_write)) {
            failure = fmt::format("Update-Datei konnte nicht geschrieben werden: {}", std::strerror(errno));
            return stop;
        }
        digest.update(to_write);
        downloaded += to_write.size();
        // to_write may be a view into head, so head can be emptied only after the write, the
        // digest and the count have used it.
        if (checked) head.clear();
        // At most one progress event per 120 ms, however small the pieces are.
        if (Clock::now() - last_event >= std::chrono::milliseconds(120)) {
            emit_progress(app, "downloading", downloaded, total);
            last_event = Clock::now();
        }
        return std::nullopt;
    };

    auto out = client->get(base + kInstallerPath, sink);
    // The order of these checks picks the message. A reason recorded by the sink comes first,
    // since stopping the transfer also shapes the outcome. The HTTP status comes before a failed
    // body because the sink itself stops such answers.
    if (failure) throw UserError(*failure);
    if (out.kind == http::Outcome::Kind::NoAnswer) throw UserError("Update-Download fehlgeschlagen: " + out.cause);
    if (out.head.status >= 400 && out.head.status <= 599)
        throw UserError(fmt::format("Update-Server antwortete mit Fehler: HTTP {}", out.head.status));
    if (out.kind == http::Outcome::Kind::BodyFailed) throw UserError("Fehler beim Herunterladen: " + out.cause);
    // A body of one byte is not empty: it still sits in head, so it falls through to the next
    // check and is reported as no valid setup.
    if (downloaded == 0 && head.empty()) throw UserError("Die heruntergeladene Update-Datei ist leer.");
    if (!checked) throw UserError("Die heruntergeladene Datei ist kein gültiges Windows-Setup (.exe).");
    // Without an announced length there is nothing to compare, and completeness rests on the
    // digest alone.
    if (total && downloaded != *total)
        throw UserError(fmt::format("Fehler beim Herunterladen: Datei unvollständig ({} von {} Bytes)", downloaded, *total));
    // Closed before the launch, so the installer's data is flushed and the file is no longer open
    // for writing here.
    work.close_file();
    if (digest.hex() != expected) throw UserError("Die heruntergeladene Update-Datei ist beschädigt (SHA-256 stimmt nicht).");

    // With no announced length the received size stands in as the total, which brings the
    // percentage to 100.
    emit_progress(app, "launching", downloaded, total ? *total : downloaded);
    // From here on the file stays for the installer, also when it cannot start.
    work.keep = true;
    try {
        launcher->launch(work.file, {"/P", "/UPDATE", "/R"});
    } catch (const std::exception& e) {
        throw UserError(fmt::format("Setup konnte nicht gestartet werden: {}", e.what()));
    }
    Host& host = app.host();
    const auto delay = app.online().exit_delay_after_launch;
    // The delay is waited out on a separate thread, so the null answer returns without it. The
    // exit itself is passed to the main thread. Only the host and a copy of the delay are
    // captured, not the app.
    std::thread([&host, delay] {
        std::this_thread::sleep_for(delay);
        host.run_on_main([&host] { host.exit(0); });
    }).detach();
    return nullptr;
}

}  // namespace sorvane::update
