/*
 * Fetches one tile over HTTP and puts it into the tile folder as a gzip file with SRTM3
 * resolution. download_tile tries the tile server and then the bucket; for each, fetch_tile_url
 * collects the body in memory and hands it to save_tile. save_tile checks the size, converts where
 * needed and writes a temporary file that is renamed at the end, so the final name never shows a
 * half-written tile. Errors travel back as texts in the return values; only creating the client
 * throws UserError.
 */
#include "elevation/tile_download.h"

#include "core/user_error.h"
#include "util/gzip.h"
#include "util/write_all.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sorvane::elevation {

namespace {

enum class Fetch { Stored, NotFound, Failed, Cancelled };

// error is filled for Failed only.
struct FetchOutcome {
    Fetch kind;
    std::string error;
};

FetchOutcome fetch_tile_url(http::Client& client, const std::string& url, const fs::path& folder, const std::string& name) {
    std::string body;
    constexpr const char* kNotSuccess = "";  // marker: stop reading an error page
    http::BodySink sink;
    sink.start = [&](const http::ResponseHead& head) -> std::optional<std::string> {
        if (head.status < 200 || head.status > 299) return std::string(kNotSuccess);
        // Refuses early when the announced length is too large. The length may be absent, so the
        // data callback also counts the bytes that arrive; a body of exactly kMaxTileBody passes.
        if (head.content_length && *head.content_length > kMaxTileBody) return std::string("Antwort größer als 32 MB");
        return std::nullopt;
    };
    sink.data = [&](std::string_view piece) -> std::optional<std::string> {
        if (body.size() + piece.size() > kMaxTileBody) return std::string("Antwort größer als 32 MB");
        body.append(piece);
        return std::nullopt;
    };
    auto out = client.get(url, sink);
    if (out.cancelled) return {Fetch::Cancelled, {}};
    if (out.kind == http::Outcome::Kind::NoAnswer)
        return {Fetch::Failed, fmt::format("Download-Fehler für Kachel {}: {}", name, out.cause)};
    // The status is tested before BodyFailed, so an error page whose reading was stopped on
    // purpose is reported by its status. A 404 is kept apart because it means the source lacks the
    // tile.
    if (out.head.status == 404) return {Fetch::NotFound, {}};
    if (out.head.status < 200 || out.head.status > 299)
        return {Fetch::Failed, fmt::format("Kachel {} konnte nicht geladen werden (HTTP {})", name, out.head.status)};
    if (out.kind == http::Outcome::Kind::BodyFailed)
        return {Fetch::Failed, fmt::format("Kachel {} konnte nicht gelesen werden: {}", name, out.cause)};
    if (auto error = save_tile(folder, name, body)) return {Fetch::Failed, *error};
    return {Fetch::Stored, {}};
}

}  // namespace

std::string elevation_user_agent() { return std::string("Sorvane/") + SORVANE_VERSION; }

std::string tile_url(const std::string& origin, const char* base_path, TileKey key) {
    return origin + base_path + "/" + latitude_folder(key) + "/" + tile_name(key) + ".hgt.gz";
}

std::unique_ptr<http::Client> make_tile_client(const TileSources& sources, const std::atomic<bool>& cancel) {
    http::ClientOptions options;
    options.user_agent = elevation_user_agent();
    options.total_timeout = sources.timeout;
    options.max_redirects = 0;
    // Holds a reference to the flag, which must outlive the client. Polling it lets a cancel take
    // effect during a transfer.
    options.cancelled = [&cancel] { return cancel.load(); };
    try {
        return std::make_unique<http::Client>(std::move(options));
    } catch (const std::exception& e) {
        throw UserError(fmt::format("HTTP-Client konnte nicht erstellt werden: {}", e.what()));
    }
}

TileDownload download_tile(http::Client& client, const TileSources& sources, const fs::path& folder, TileKey key) {
    const std::string name = tile_name(key);
    const char* base_paths[2] = {kTileServerBasePath, kBucketBasePath};
    FetchOutcome last{Fetch::NotFound, {}};
    for (size_t i = 0; i < 2; ++i) {
        // A source without an origin is treated as one that lacks the tile.
        if (sources.origins[i].empty()) {
            last = {Fetch::NotFound, {}};
            continue;
        }
        last = fetch_tile_url(client, tile_url(sources.origins[i], base_paths[i], key), folder, name);
        if (last.kind == Fetch::Stored) return {TileDownload::Status::Stored, {}};
        if (last.kind == Fetch::Cancelled) return {TileDownload::Status::Cancelled, {}};
        // The first source's failure is dropped: the bucket decides.
    }
    // The last source decides: a server error from the first followed by a 404 from the bucket is
    // NotAvailable, without an error text.
    if (last.kind == Fetch::NotFound) return {TileDownload::Status::NotAvailable, {}};
    return {TileDownload::Status::Failed, last.error};
}

// Takes every third sample of every third row, without averaging: a side of 3601 becomes 1201,
// first and last included. A sample is two bytes, copied in their order. Row 3, column 0 starts at
// byte (3 * 3601 + 0) * 2 = 21606. The input must hold kSrtm1Bytes, which save_tile checks
// beforehand.
std::string thin_srtm1(std::string_view srtm1) {
    std::string out(kSrtm3Bytes, '\0');
    size_t k = 0;
    for (size_t row = 0; row < kSrtm1Side; row += 3) {
        for (size_t col = 0; col < kSrtm1Side; col += 3) {
            size_t at = (row * kSrtm1Side + col) * 2;
            out[k++] = srtm1[at];
            out[k++] = srtm1[at + 1];
        }
    }
    return out;
}

// Returns nullopt on success, otherwise the error text. The body may be gzip or raw; its size
// after inflating decides whether it is a tile.
std::optional<std::string> save_tile(const fs::path& folder, const std::string& name, std::string_view body) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fmt::format("DEM-Ordner konnte nicht erstellt werden: {}", ec.message());

    const bool is_gzip = gzip::has_magic(body);
    std::string data_owned;
    std::string_view data = body;
    if (is_gzip) {
        auto inflated = gzip::inflate(body, kInflateCap, kSrtm3Bytes);
        if (inflated.error) return fmt::format("Entpacken von {} fehlgeschlagen: {}", name, *inflated.error);
        data_owned = std::move(inflated.data);
        data = data_owned;
    }

    // What goes to disk, and the text a failed write of it gets.
    std::string to_write_owned;
    std::string_view to_write;
    const char* write_text = "Komprimieren von {} fehlgeschlagen: {}";
    if (is_gzip && data.size() == kSrtm3Bytes) {
        to_write = body;  // stored as received
        write_text = "Temporäre Datei für {} fehlgeschlagen: {}";
    } else if (data.size() == kSrtm3Bytes || data.size() == kSrtm1Bytes) {
        try {
            // The finer grid is thinned first, so what is stored inflates to kSrtm3Bytes in either
            // case.
            to_write_owned = data.size() == kSrtm1Bytes ? gzip::compress_fast(thin_srtm1(data)) : gzip::compress_fast(data);
        } catch (const std::exception& e) {
            return fmt::format("Komprimieren von {} fehlgeschlagen: {}", name, e.what());
        }
        to_write = to_write_owned;
    } else {
        return fmt::format("Unerwartete Größe für {}: {} Bytes", name, data.size());
    }
    // Frees the inflated grid before writing. to_write refers to body or to_write_owned, never to
    // this buffer, but `data` may point into it and must not be used from here on.
    data_owned.clear();
    data_owned.shrink_to_fit();

    // Each save has its own temporary file, so saves of one tile may overlap.
    std::string tmpl = (folder / (name + ".hgt.gz.XXXXXX.tmp")).string();
    // The 4 is the length of ".tmp", which follows the six X. The call replaces the X in tmpl
    // itself, so tmpl then holds the real name.
    int fd = ::mkstemps(tmpl.data(), 4);
    if (fd < 0) return fmt::format("Temporäre Datei für {} fehlgeschlagen: {}", name, std::strerror(errno));
    const fs::path tmp = tmpl;
    // Takes the error number as an argument because unlink, like close before it, may overwrite
    // errno.
    auto fail = [&](const char* text, int err) {
        ::unlink(tmp.c_str());
        return fmt::format(fmt::runtime(text), name, std::strerror(err));
    };
    ::fchmod(fd, 0644);
    if (!write_all(fd, to_write)) {
        int err = errno;
        ::close(fd);
        return fail(write_text, err);
    }
    // Forces the content to disk before the rename, so that a crash does not leave the final name
    // on a file with missing data.
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return fail("Abschließen von {} fehlgeschlagen: {}", err);
    }
    if (::close(fd) != 0) return fail("Abschließen von {} fehlgeschlagen: {}", errno);
    const fs::path final_path = folder / (name + ".hgt.gz");
    // Both names are in one folder, so the rename replaces an existing tile in one step: a reader
    // opens the old file or the new one, and of two overlapping saves the later rename stays.
    if (::rename(tmp.c_str(), final_path.c_str()) != 0) return fail("Speichern von {} fehlgeschlagen: {}", errno);
    return std::nullopt;
}

}  // namespace sorvane::elevation
