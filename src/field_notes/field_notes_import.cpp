/*
 * Imports field notes in two phases. First each file is read and parsed, with entries, warnings
 * and skip counts merged into one FieldNotesRead. Then, under the state lock and in one
 * transaction, NoteWriter applies every entry to the found marks and own logs while counting into
 * Summary. After the commit the description drainer is started if work is pending, and the counts
 * become the JSON answer.
 */
#include "field_notes/field_notes_import.h"

#include "core/app.h"
#include "core/transfer_progress.h"
#include "core/user_error.h"
#include "db/caches/edit_support.h"
#include "db/caches/found_marks.h"
#include "db/db_status.h"
#include "field_notes/field_notes_reader.h"
#include "util/ascii_text.h"
#include "util/bounded_file.h"
#include "util/unicode_text.h"
#include "db/fts/description_drainer.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <unordered_set>

namespace sorvane::field_notes {
namespace {

constexpr const char* kLabel = "Field Notes";
// Caps the listed codes, not the count of missing entries.
constexpr std::size_t kListedCodes = 50;

struct Summary {
    std::uint64_t files = 0, found_updated = 0, already_found = 0, notes_saved = 0, other_logs = 0, not_in_db = 0;
    std::vector<std::string> not_found_codes;
};

std::string file_label(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    // An empty name or one that isn't valid UTF-8 is replaced by the general label, since the
    // label goes into progress steps and warnings.
    return !name.empty() && is_valid_utf8(name) ? name : kLabel;
}

// Rethrows SQLite errors as UserError with the same text; other exceptions pass through.
template <class Step>
auto database_step(Step&& step) {
    try {
        return step();
    } catch (const db::SqliteError& e) {
        throw UserError(e.what());
    }
}

class NoteWriter {
public:
    explicit NoteWriter(db::Connection& conn) : marks_(database_step([&] { return caches::FoundMarks(conn); })) {}

    // Applies one entry. An unknown cache is only counted, and its text is not stored. For a known
    // cache exactly one of other_logs, found_updated and already_found goes up, and notes_saved
    // may rise as well.
    void write(const FieldNoteEntry& entry, Summary& summary) {
        database_step([&] {
            const std::optional<caches::FoundState> stored = marks_.state(entry.gc_code);
            if (!stored) {
                count_missing(entry.gc_code, summary);
                return;
            }
            const bool has_date = stored->found_date && !trim_white_space(*stored->found_date).empty();
            if (!entry.found) {
                ++summary.other_logs;
            } else if (!stored->found) {
                marks_.mark_found(entry.gc_code, entry.date);
                ++summary.found_updated;
            } else {
                // A cache already marked as found keeps its stored date; the entry's date only
                // fills a missing or blank one. The entry counts as already found either way.
                if (!has_date && entry.date) marks_.mark_found(entry.gc_code, entry.date);
                ++summary.already_found;
            }
            // The text is kept for other log types too, not just for finds.
            if (!entry.text.empty()) {
                store_note(entry);
                ++summary.notes_saved;
            }
        });
    }

private:
    void count_missing(const std::string& code, Summary& summary) {
        ++summary.not_in_db;
        // Three entries for the same missing cache raise not_in_db by 3 but list its code once.
        // When the list is full, the size test comes first and listed_ stops growing.
        if (summary.not_found_codes.size() < kListedCodes && listed_.insert(code).second)
            summary.not_found_codes.push_back(code);
    }

    void store_note(const FieldNoteEntry& entry) {
        const std::string date_key = entry.date_text.empty() ? "undated" : entry.date_text;
        // The first value is built from code, date text and lower-cased log type, so reading the
        // same entry again gives the same one: GC1 without a date and of type Note gives
        // "fieldnote:GC1:undated:note". The text itself is not part of it, and the date field
        // falls back to date_key when no parsed date exists.
        marks_.write_own_log({fmt::format("fieldnote:{}:{}:{}", entry.gc_code, date_key, ascii_lower(entry.log_type)),
                              entry.gc_code, entry.date.value_or(date_key), entry.log_type, "Field Note", entry.text});
    }

    caches::FoundMarks marks_;
    std::unordered_set<std::string> listed_;
};

}  // namespace

Json import_field_notes(App& app, const std::vector<std::string>& paths) {
    TransferProgressEmitter progress(app, TransferKind::Import);
    FieldNotesRead all;
    Summary summary;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string label = file_label(paths[i]);
        progress.step("reading", 0, 0, label, i + 1, paths.size());
        std::string bytes;
        try {
            bytes = read_bounded_regular_file(paths[i]);
        } catch (const BoundedFileError& e) {
            // An unreadable file becomes a warning and the import goes on with the next; it is not
            // counted in filesProcessed.
            all.warnings.push_back(
                fmt::format("{}: Field-Notes-Datei konnte nicht gelesen werden: {}", label, e.what()));
            continue;
        }
        FieldNotesRead read = read_field_notes(bytes);
        for (FieldNoteEntry& entry : read.entries) all.entries.push_back(std::move(entry));
        for (std::string& warning : read.warnings) all.warnings.push_back(std::move(warning));
        all.skipped += read.skipped;
        ++summary.files;
    }

    const std::uint64_t entries = all.entries.size();
    // Locked only after all files are read, so slow file access does not hold up other users of
    // the state. The lock then lasts until the answer is built.
    auto state = app.state().lock();
    progress.step("saving", 0, entries, kLabel);
    db::Connection& conn = state->require_connection(kNoActiveDbLong);
    {
        // One transaction covers all entries: if any write throws, the commit below is not
        // reached.
        const auto transaction = caches::begin_transaction(conn);
        {
            // The inner block ends the writer, and the FoundMarks it holds, before the commit.
            NoteWriter writer(conn);
            for (const FieldNoteEntry& entry : all.entries) writer.write(entry, summary);
        }
        caches::commit_transaction(*transaction);
    }
    fts::description_drainer(app).start_if_pending(*state);
    // Counted under the same lock, so the total belongs to the state this import left.
    const std::uint64_t total = db::count_caches(*state);
    progress.step("saving", entries, entries, kLabel);

    Json answer = Json::object();
    answer["filesProcessed"] = summary.files;
    answer["entriesRead"] = entries;
    answer["foundUpdated"] = summary.found_updated;
    answer["alreadyFound"] = summary.already_found;
    answer["notesSaved"] = summary.notes_saved;
    answer["otherLogs"] = summary.other_logs;
    answer["notInDb"] = summary.not_in_db;
    answer["skipped"] = all.skipped;
    answer["notFoundCodes"] = summary.not_found_codes;
    answer["totalInDb"] = total;
    answer["warnings"] = all.warnings;
    return answer;
}

}  // namespace sorvane::field_notes
