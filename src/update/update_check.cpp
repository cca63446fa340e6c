/*
 * Asks the update server for its version text, compares it with the built-in version and answers
 * with a JSON result for the interface. Transport, status and parsing problems each become a
 * UserError with their own text. The user agent and the percentage helper are shared with the
 * installer download.
 */
#include "update/update_check.h"

#include "core/app.h"
#include "core/user_error.h"
#include "update/version.h"
#include "util/http_client.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

namespace sorvane::update {

namespace {

// The limit covers the whole request, not just the connection.
std::unique_ptr<http::Client> make_client(std::chrono::milliseconds limit) {
    http::ClientOptions options;
    options.user_agent = update_user_agent();
    options.total_timeout = limit;
    options.max_redirects = 10;
    try {
        return std::make_unique<http::Client>(std::move(options));
    } catch (const std::exception& e) {
        throw UserError(fmt::format("HTTP-Client konnte nicht initialisiert werden: {}", e.what()));
    }
}

}  // namespace

std::string update_user_agent() { return std::string("Sorvane/") + SORVANE_VERSION; }

Json check_for_updates(App& app) {
    const std::string base = app.online().update_base;
    if (base.empty()) throw UserError(std::string("Versionsprüfung fehlgeschlagen: ") + kNoUpdateServer);
    auto client = make_client(app.online().update_check_timeout);
    std::string body;
    auto out = client->get_body(base + kVersionPath, kMaxVersionFile, "Antwort größer als 64 KB", body);
    // Checked first because without an answer there is no status to judge. The status then goes
    // before a failed body, so an HTTP error is named as such even if its body broke off.
    if (out.kind == http::Outcome::Kind::NoAnswer) throw UserError("Versionsprüfung fehlgeschlagen: " + out.cause);
    if (out.head.status >= 400 && out.head.status <= 599)
        throw UserError(fmt::format("Versionsserver antwortete mit Fehler: HTTP {}", out.head.status));
    if (out.kind == http::Outcome::Kind::BodyFailed) throw UserError("Antwort konnte nicht gelesen werden: " + out.cause);

    auto line = read_version_line(valid_utf8(body));
    if (!line) throw UserError("Keine gültige Versionsnummer gefunden.");
    auto current = parse_version(SORVANE_VERSION);
    // parse_version answers either a version or an error text, and the text goes to the user
    // unchanged.
    if (auto* e = std::get_if<std::string>(&current)) throw UserError(*e);
    auto latest = parse_version(*line);
    if (auto* e = std::get_if<std::string>(&latest)) throw UserError(*e);

    Json r = Json::object();
    r["currentVersion"] = SORVANE_VERSION;
    r["latestVersion"] = *line;
    // Strictly newer only: an equal or older version on the server gives false.
    r["updateAvailable"] = compare_precedence(std::get<ParsedVersion>(latest), std::get<ParsedVersion>(current)) > 0;
    r["downloadUrl"] = base + kInstallerPath;
    // False here means download_and_install_update would refuse at once, leaving the download
    // link.
    r["canAutoInstall"] = app.online().installer_launcher != nullptr;
    return r;
}

// The division rounds down, so 199 of 200 bytes gives 99, and 100 appears only once downloaded has
// reached the total.
std::optional<uint64_t> progress_percent(uint64_t downloaded, std::optional<uint64_t> total) {
    if (!total || *total == 0) return std::nullopt;
    uint64_t product = 0;
    if (__builtin_mul_overflow(downloaded, uint64_t{100}, &product)) product = UINT64_MAX;
    return std::min<uint64_t>(100, product / *total);
}

}  // namespace sorvane::update
