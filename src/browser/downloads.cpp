/*
 * Takes a browser download from its request to the event or promise that hands it over.
 * handle_download_request accepts or refuses it, picks the target and files a PendingDownload
 * under that path; handle_download_finished takes the record out by the same path, or falls back
 * to the file's extension. Downloads of a tab the pocket-query worker waits on go to its promise,
 * the rest to the interface as events, archives being unpacked on a detached thread first. The
 * table, marker and waiter are each used under their own lock, and no event is sent while one is
 * held.
 */
#include "browser/downloads.h"

#include "browser/browser_log.h"
#include "browser/browser_url.h"
#include "browser/page_scripts.h"
#include "browser/script_eval.h"
#include "browser/site_origins.h"
#include "browser/tabs.h"
#include "core/app.h"
#include "core/user_error.h"
#include "util/ascii_text.h"
#include "gpx/zip_extract.h"
#include "util/unicode_text.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <thread>

namespace sorvane::browser {

namespace fs = std::filesystem;

namespace {

std::atomic<int> running_zips{0};

std::string path_text(const fs::path& path) { return valid_utf8(path.string()); }

// The path in double quotes with backslashes, quotes and control characters escaped.
std::string quoted(const fs::path& path) {
    std::string out = "\"";
    for (const char c : path.string()) {
        // As unsigned, since a signed char would make UTF-8 bytes above 0x7F negative and the test
        // against 0x20 would escape them.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u{%x}", byte);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string normal_url(const std::string& url) {
    const auto parsed = parse_absolute_url(url);
    return parsed ? parsed->text : url;
}

void emit(App& app, const char* event, const Json& payload) {
    // Also runs on the detached zip thread, where an escaping exception would end the program.
    try {
        app.host().emit_to("main", event, payload);
    } catch (...) {
        // A lost event is not the download's failure.
    }
}

void emit_browser_progress(App& app, const char* stage, const std::string& file_name) {
    emit(app, kProgressEvent, Json{{"stage", stage}, {"fileName", file_name}});
}

void emit_download_failed(App& app, const std::string& file_name, const std::string& error) {
    emit(app, kDownloadFailedEvent, Json{{"fileName", file_name}, {"error", error}});
}

// `paths` and `names` run in parallel. `cleanup_path` is the file itself for a plain GPX and the
// extraction folder for an archive. The instances are built by position, so a moved or inserted
// field needs both places changed.
struct GpxAnnouncement {
    std::vector<fs::path> paths;
    std::vector<std::string> names;
    std::string file_name;
    bool from_zip = false;
    fs::path cleanup_path;
    std::string url;
    bool auto_import = false;
    std::optional<PageFavoriteSnapshot> favorites;
};

void emit_gpx_downloaded(App& app, const GpxAnnouncement& a) {
    Json paths = Json::array();
    for (const auto& path : a.paths) paths.push_back(path_text(path));
    Json payload{{"paths", paths},
                 {"gpxNames", a.names},
                 {"fileName", a.file_name},
                 {"fromZip", a.from_zip},
                 {"cleanupPath", path_text(a.cleanup_path)},
                 {"url", normal_url(a.url)},
                 {"autoImport", a.auto_import},
                 {"pageFavoritePoints", nullptr},
                 {"pageFavoriteGcCode", nullptr}};
    if (a.favorites) {
        payload["pageFavoritePoints"] = a.favorites->favorite_points;
        if (!a.favorites->gc_code.empty()) payload["pageFavoriteGcCode"] = a.favorites->gc_code;
    }
    emit(app, kGpxDownloadedEvent, payload);
}

Json csv_downloaded_message(const fs::path& path, const std::string& file_name, const std::string& url) {
    return Json{{"path", path_text(path)}, {"fileName", file_name}, {"cleanupPath", path_text(path)},
                {"url", normal_url(url)}};
}

// A null error means that the archive was read but held no GPX; a text means that extracting
// failed.
void emit_zip_no_gpx(App& app, const std::string& file_name, const std::optional<std::string>& error) {
    emit(app, kZipNoGpxEvent, Json{{"fileName", file_name}, {"error", error ? Json(*error) : Json(nullptr)}});
}

bool tab_is_captured(BrowserState& state, uint64_t tab_id) {
    auto& slot = state.downloads().pq_download_waiter;
    std::lock_guard lock(slot.mutex);
    return slot.value && slot.value->tab_id == tab_id;
}

std::optional<PageFavoriteSnapshot> tab_favorites(BrowserState& state, uint64_t tab_id) {
    std::lock_guard lock(state.tabs().mutex);
    for (const auto& tab : state.tabs().value.tabs)
        if (tab.id == tab_id) return tab.favorite_snapshot;
    return std::nullopt;
}

// Finding and erasing share one lock, so of two finish reports for a path just the first gets the
// record.
std::optional<PendingDownload> take_pending_download(BrowserState& state, const fs::path& path) {
    auto& table = state.downloads().table;
    std::lock_guard lock(table.mutex);
    const auto it = table.value.find(path);
    if (it == table.value.end()) return std::nullopt;
    PendingDownload record = it->second;
    table.value.erase(it);
    return record;
}

// The marker this download consumes, if it is a quick add's.
std::optional<QuickAddMarker> consume_quick_add(BrowserState& state, uint64_t tab_id) {
    auto& slot = state.downloads().quick_add_marker;
    std::lock_guard lock(slot.mutex);
    // Copied first, because a successful take empties the slot and the caller still needs the GC
    // code.
    std::optional<QuickAddMarker> marker = slot.value;
    if (!take_quick_add_marker(slot.value, tab_id, state.clock().monotonic())) return std::nullopt;
    return marker;
}

// A listing's GPX is small; anything above this is no single cache's file.
constexpr std::uintmax_t kMaxQuickAddCheckBytes = 16u << 20;

bool file_names_gc_code(const fs::path& path, const std::string& gc_code) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // Tested before reading, so a file above 16 MiB (16 << 20 = 16,777,216 bytes) is not loaded
    // into memory; a size that cannot be read counts as no match.
    if (ec || size > kMaxQuickAddCheckBytes) return false;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text_names_gc_code(text, gc_code);
}

// A cache's quick add imports unasked only the file of the page's cache.
bool quick_add_file_matches(BrowserState& state, const std::vector<fs::path>& files, const std::string& gc_code) {
    // One file naming the code is enough for the whole set. A false result takes away just the
    // unasked import; the files are still announced.
    for (const auto& file : files)
        if (file_names_gc_code(file, gc_code)) return true;
    write_browser_log(state, "quick add download does not hold " + gc_code + ": asking as usual");
    return false;
}

// The target in browser_downloads; none when the folder cannot be made.
std::optional<fs::path> download_target_path(BrowserState& state, const std::string& display_name,
                                             DownloadKind kind) {
    std::error_code ec;
    fs::create_directories(state.downloads_dir(), ec);
    if (ec) {
        write_browser_log(state,
                          "download temp path error: Download-Ordner konnte nicht erstellt werden: " + ec.message(),
                          LogKind::Error);
        return std::nullopt;
    }
    const std::string file_name = download_file_name(display_name, kind);
    auto& table = state.downloads().table;
    // Held while the name is chosen, so the lambda reads the table directly; it must not lock
    // again, as std::mutex is not recursive.
    std::lock_guard lock(table.mutex);
    const std::string stored = stored_download_name(state.clock().unix_millis(), file_name, [&](const std::string& n) {
        const fs::path candidate = state.downloads_dir() / n;
        std::error_code exists_ec;
        // The table knows accepted downloads whose file may not exist yet, the disk knows files
        // whose record is gone. symlink_status does not follow links, so a dangling one also
        // blocks its name.
        return table.value.count(candidate) > 0 || fs::exists(fs::symlink_status(candidate, exists_ec));
    });
    return state.downloads_dir() / stored;
}

void start_zip_hand_over(App& app, ZipHandOver input) {
    ++running_zips;
    try {
        // The lambda takes a copy of `input`, not a move, because the catch below still needs its
        // file name; `mutable` lets the thread move its copy on. `app` is captured by reference
        // and must outlive the detached thread.
        std::thread([&app, input]() mutable {
            process_downloaded_zip(app, std::move(input));
            --running_zips;
        }).detach();
    } catch (const std::system_error& e) {
        // No thread will lower the counter in this case. The caller has already announced
        // "extracting", so "idle" has to follow from here.
        --running_zips;
        write_browser_log(app.subsystem<BrowserState>(), std::string("zip thread start failed: ") + e.what(), LogKind::Error);
        emit_browser_progress(app, "idle", "");
        emit_download_failed(app, input.file_name, e.what());
    }
}

}  // namespace

// Answers the redirected target path, or none to refuse the download. The proposed destination
// counts for its file name; its folder is logged but otherwise not used.
std::optional<fs::path> handle_download_request(App& app, uint64_t tab_id, const std::string& url,
                                                const fs::path& proposed_destination) {
    BrowserState& state = app.subsystem<BrowserState>();
    const std::string proposed_name = valid_utf8(proposed_destination.filename().string());
    const std::string display_name = download_display_name(proposed_name, url);
    auto kind = classify_download(app.online().sites, proposed_name, url);
    const bool captured = tab_is_captured(state, tab_id);
    write_browser_log(state, "tab=" + std::to_string(tab_id) + " download requested kind=" +
                                 download_kind_log_name(kind) + " pq_captured=" + (captured ? "true" : "false") +
                                 " name=" + display_name + " dest=" + quoted(proposed_destination) + " url=" + url);
    bool auto_import = false;
    std::optional<std::string> quick_add_gc_code;
    if (captured) {
        // A captured tab's download is accepted whatever its name; an unknown kind becomes Zip,
        // which also gives the stored file its zip ending. This branch leaves the quick-add marker
        // alone.
        if (!kind) kind = DownloadKind::Zip;
    } else if (!kind) {
        emit(app, kDownloadBlockedEvent, Json{{"fileName", display_name}, {"url", normal_url(url)}});
        return std::nullopt;
    } else {
        // The page's favourite points fresh for the announcement at the end.
        if (*kind == DownloadKind::Gpx)
            eval_script_in_tab(app, std::string(kTabLabelPrefix) + std::to_string(tab_id), forced_rescan_script());
        // A download counts as a quick add only from the geocaching website itself:
        // any other page could show the same element and have its file imported unasked.
        const auto marker = consume_quick_add(state, tab_id);
        auto_import = marker && is_geocaching_host(app.online().sites, url);
        if (auto_import) quick_add_gc_code = marker->gc_code;
    }
    const auto target = download_target_path(state, display_name, *kind);
    if (!target) return std::nullopt;
    write_browser_log(state, "tab=" + std::to_string(tab_id) + " download redirected to " + quoted(*target) +
                                 " auto_import=" + (auto_import ? "true" : "false") +
                                 " pq_captured=" + (captured ? "true" : "false"));
    if (!captured) emit_browser_progress(app, "downloading", display_name);
    {
        // The record has to be in the table before the path is returned, since the finish handler
        // looks it up by exactly this path.
        auto& table = state.downloads().table;
        std::lock_guard lock(table.mutex);
        table.value[*target] = PendingDownload{display_name, tab_id, auto_import, captured, *kind, quick_add_gc_code};
    }
    return target;
}

void handle_download_finished(App& app, uint64_t tab_id, const std::string& url,
                              const std::optional<fs::path>& path, bool success, const std::string& error) {
    BrowserState& state = app.subsystem<BrowserState>();
    write_browser_log(state, "tab=" + std::to_string(tab_id) + " download finished success=" +
                                 (success ? "true" : "false") + " path=" +
                                 (path ? "Some(" + quoted(*path) + ")" : std::string("None")) + " url=" + url +
                                 (success ? "" : " error=" + error));
    // Past this branch a success has a path, which the dereferences further down rely on.
    if (success && !path) {
        // Nothing was written that could be imported: the user must hear of it.
        const std::string name = download_display_name("", url);
        if (tab_is_captured(state, tab_id)) {
            deliver_pq_download_outcome(state, tab_id, PqDownloadOutcome{name, std::nullopt, false});
            return;
        }
        emit_browser_progress(app, "idle", "");
        emit_download_failed(app, name, "keine Datei geschrieben");
        return;
    }
    // Taken out for a failure too, so a finished download leaves no record behind that would block
    // its name.
    const std::optional<PendingDownload> record = path ? take_pending_download(state, *path) : std::nullopt;
    if (success) {
        std::string name = record ? record->file_name : valid_utf8(path->filename().string());
        if (name.empty()) name = "geocache.gpx";
        // Either sign is enough: the record remembers a capture whose waiter may be gone by now,
        // and the live test catches a waiter registered since the request.
        if ((record && record->pq_captured) || tab_is_captured(state, tab_id)) {
            deliver_pq_download_outcome(state, tab_id, PqDownloadOutcome{name, *path, true});
            return;
        }
        bool auto_import = record && record->auto_import;
        const auto quick_add_gc_code = record ? record->quick_add_gc_code : std::nullopt;
        DownloadKind kind = DownloadKind::Gpx;
        if (record) {
            kind = record->kind;
        } else {
            // Without a record the path decides: ".ZIP" gives Zip, ".csv" gives Csv, and any other
            // ending stays Gpx.
            const std::string extension = ascii_lower(path->extension().string());
            if (extension == ".zip") kind = DownloadKind::Zip;
            if (extension == ".csv") kind = DownloadKind::Csv;
        }
        switch (kind) {
            case DownloadKind::Gpx:
                // Without a code, as for a list's quick add, the flag stays as it was; with one, a
                // file that does not name it is announced with autoImport false.
                if (auto_import && quick_add_gc_code)
                    auto_import = quick_add_file_matches(state, {*path}, *quick_add_gc_code);
                emit_browser_progress(app, "idle", "");
                emit_gpx_downloaded(app, GpxAnnouncement{{*path}, {name}, name, false, *path, url, auto_import,
                                                         tab_favorites(state, tab_id)});
                return;
            case DownloadKind::Zip:
                emit_browser_progress(app, "extracting", name);
                start_zip_hand_over(app, ZipHandOver{*path, name, url, auto_import, state.downloads_dir(),
                                                     quick_add_gc_code});
                return;
            case DownloadKind::Csv:
                emit_browser_progress(app, "idle", "");
                emit(app, kCsvDownloadedEvent, csv_downloaded_message(*path, name, url));
                return;
        }
        return;
    }
    // A captured failure goes to the waiting worker: no event is sent, and the file, if there is
    // one, is not removed here.
    if (record && record->pq_captured) {
        deliver_pq_download_outcome(state, tab_id, PqDownloadOutcome{record->file_name, path, false});
        return;
    }
    if (tab_is_captured(state, tab_id)) {
        deliver_pq_download_outcome(state, tab_id,
                                    PqDownloadOutcome{record ? record->file_name : "pocket_query.zip", path, false});
        return;
    }
    emit_browser_progress(app, "idle", "");
    if (path) {
        // Removes what a broken download may have left; the error code keeps a failed removal from
        // throwing.
        std::error_code ec;
        fs::remove(*path, ec);
    }
    if (record) emit_download_failed(app, record->file_name, error);
}

// One marker exists at a time, so arming again replaces the former one with its tab and code. The
// deadline is on the steady clock, so a change of the system time does not move it: armed at
// second 100 with a 20-second window, it holds up to second 120.
void arm_quick_add_download(BrowserState& state, uint64_t tab_id, std::chrono::seconds window,
                            std::optional<std::string> gc_code) {
    auto& slot = state.downloads().quick_add_marker;
    std::lock_guard lock(slot.mutex);
    slot.value = QuickAddMarker{tab_id, state.clock().monotonic() + window, std::move(gc_code)};
}

bool deliver_pq_download_outcome(BrowserState& state, uint64_t tab_id, PqDownloadOutcome outcome) {
    std::optional<PqDownloadWaiter> waiter;
    {
        auto& slot = state.downloads().pq_download_waiter;
        std::lock_guard lock(slot.mutex);
        if (!slot.value || slot.value->tab_id != tab_id) return false;
        waiter = std::move(slot.value);
        // A moved-from optional still has a value, so without the reset the next download of this
        // tab would find a waiter with an empty sender.
        slot.value.reset();
    }
    try {
        // Done outside the lock, so a worker woken by it can register its next waiter at once.
        // set_value throws when the promise already has a result.
        waiter->sender->set_value(std::move(outcome));
    } catch (const std::future_error&) {
        return false;  // the worker gave up on it
    }
    return true;
}

// Runs on the zip thread. An extraction error is kept as text until the archive is removed and the
// progress reset, so both happen on success and failure alike.
void process_downloaded_zip(App& app, ZipHandOver input) {
    std::optional<gpx::ZipExtraction> extraction;
    std::string error;
    try {
        extraction = gpx::extract_gpx_from_zip(input.archive, input.downloads_dir);
    } catch (const UserError& e) {
        error = e.what();
    } catch (const std::exception& e) {
        error = e.what();
    }
    std::error_code ec;
    fs::remove(input.archive, ec);
    emit_browser_progress(app, "idle", "");
    BrowserState& state = app.subsystem<BrowserState>();
    if (!extraction) {
        write_browser_log(state, "zip extract error (" + input.file_name + "): " + error, LogKind::Error);
        emit_zip_no_gpx(app, input.file_name, error);
        return;
    }
    if (extraction->entries.empty()) {
        write_browser_log(state, "zip contained no gpx files: " + input.file_name);
        emit_zip_no_gpx(app, input.file_name, std::nullopt);
        return;
    }
    write_browser_log(state, "zip extracted " + std::to_string(extraction->entries.size()) + " gpx file(s) from " +
                                 input.file_name);
    // The page's favourite points are left out for archives, so both of their keys stay null; the
    // cleanup path is the whole extraction folder rather than a single file.
    GpxAnnouncement announcement{{}, {}, input.file_name, true, extraction->folder, input.url, input.auto_import,
                                 std::nullopt};
    for (const auto& entry : extraction->entries) {
        announcement.paths.push_back(entry.path);
        announcement.names.push_back(entry.name);
    }
    if (announcement.auto_import && input.quick_add_gc_code)
        announcement.auto_import = quick_add_file_matches(state, announcement.paths, *input.quick_add_gc_code);
    emit_gpx_downloaded(app, announcement);
}

// The threads are detached and cannot be joined, so this count stands for them: it is raised
// before a thread starts and lowered when its work returns or the start fails. Zero means that no
// hand-over is still in process_downloaded_zip.
int running_zip_hand_overs() { return running_zips.load(); }

}  // namespace sorvane::browser
