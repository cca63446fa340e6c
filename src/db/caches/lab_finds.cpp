#include "db/caches/lab_finds.h"

#include "util/ascii_text.h"
#include "db/caches/edit_support.h"
#include "core/user_error.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <map>
#include <set>
#include <unordered_set>
#include <utility>

namespace sorvane::caches {

namespace {

constexpr const char* kDaySuffix = "T23:50:00Z";
constexpr std::size_t kDayLength = 10;
// Larger numbers in stored codes only block themselves.
constexpr uint64_t kMaxLabNumber = 1'000'000'000'000ULL;

// The first ten characters: the day of a stored or found date.
std::string day_of(std::string_view date) {
    bool fits = false;
    return std::string(date.substr(0, utf8_prefix_bytes(date, kDayLength, fits)));
}

struct StoredLab {
    std::string code;
    std::string found_date;  // trimmed, "" when none
    bool taken = false;
};

// The collection's Adventure Lab rows, found again by (day, name) and by name alone.
struct StoredLabs {
    std::vector<StoredLab> rows;  // in row order
    std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> by_key;
    std::map<std::string, std::vector<std::size_t>> by_name;

    // The row a dated find takes: the last untaken one of its key, else the
    // oldest untaken one of its name that has no date.
    StoredLab* match_dated(const std::string& day, const std::string& name) {
        if (auto it = by_key.find({day, name}); it != by_key.end()) {
            auto& list = it->second;
            while (!list.empty()) {
                StoredLab& row = rows[list.back()];
                list.pop_back();
                if (!row.taken) return take(row);
            }
        }
        return oldest_untaken(name, [](const StoredLab& row) { return row.found_date.empty(); });
    }
    // The row a find without a day takes: the oldest untaken one of its name.
    StoredLab* match_undated(const std::string& name) {
        return oldest_untaken(name, [](const StoredLab&) { return true; });
    }

private:
    static StoredLab* take(StoredLab& row) {
        row.taken = true;
        return &row;
    }
    template <typename Fits>
    StoredLab* oldest_untaken(const std::string& name, Fits fits) {
        auto it = by_name.find(name);
        if (it == by_name.end()) return nullptr;
        for (std::size_t index : it->second)
            if (!rows[index].taken && fits(rows[index])) return take(rows[index]);
        return nullptr;
    }
};

StoredLabs read_stored_labs(db::Connection& conn) {
    StoredLabs stored;
    auto st = conn.prepare(
        "SELECT gc_code, name, COALESCE(found_date, '') FROM caches WHERE LOWER(cache_type) = 'adventure lab' "
        "ORDER BY id");
    while (st.step()) {
        StoredLab row{st.get_text(0), std::string(trim_white_space(st.get_text_view(2)))};
        const std::string name = lower_case_full(trim_white_space(st.get_opt_text(1).value_or("")));
        const std::size_t index = stored.rows.size();
        stored.by_key[{day_of(row.found_date), name}].push_back(index);
        stored.by_name[name].push_back(index);
        stored.rows.push_back(std::move(row));
    }
    return stored;
}

// The "LAB{n}" codes in use and the next number to try.
struct LabCodes {
    std::unordered_set<std::string> used;
    uint64_t next = 1;

    std::string take() {
        while (used.count("LAB" + std::to_string(next))) ++next;
        std::string code = "LAB" + std::to_string(next++);
        used.insert(code);
        return code;
    }
};

std::optional<uint64_t> lab_number(std::string_view code) {
    if (code.size() <= 3 || code.substr(0, 3) != "LAB") return std::nullopt;
    uint64_t n = 0;
    for (char c : code.substr(3)) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<uint64_t>(c - '0');
        if (n > kMaxLabNumber) return std::nullopt;
    }
    return n;
}

LabCodes read_lab_codes(db::Connection& conn) {
    LabCodes codes;
    uint64_t max = 0;
    auto st = conn.prepare("SELECT gc_code FROM caches WHERE UPPER(gc_code) LIKE 'LAB%'");
    while (st.step()) {
        std::string code = ascii_upper(trim_white_space(st.get_text_view(0)));
        if (auto n = lab_number(code)) max = std::max(max, *n);
        codes.used.insert(std::move(code));
    }
    codes.next = max + 1;
    return codes;
}

// The date as stored: a bare day gets the end-of-day time.
std::optional<std::string> stored_date(const std::optional<std::string>& found_date) {
    if (!found_date) return std::nullopt;
    std::string date(trim_white_space(*found_date));
    if (date.empty()) return std::nullopt;
    if (date.size() == kDayLength) date += kDaySuffix;
    return date;
}

struct Writer {
    db::Connection& conn;
    db::Statement insert;
    db::Statement update;
    LabCodes codes;
    LabsImportSummary summary;

    void insert_find(const std::string& name, const std::optional<std::string>& date) {
        const std::string code = codes.take();
        try {
            insert.reset();
            insert.bind(1, code).bind(2, name).bind(3, kAdventureLabType).bind(4, date);
            insert.run();
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Adventure Lab '{}' konnte nicht gespeichert werden: {}", name,
                                        e.what()));
        }
        ++summary.imported;
    }
    // A matched row keeps its date unless it has none or only the day.
    void matched(const StoredLab& row, const std::optional<std::string>& date) {
        ++summary.skipped;
        if (!date) return;
        const bool bare = row.found_date.empty() || row.found_date.size() == kDayLength;
        if (!bare || date->size() <= row.found_date.size()) return;
        update.reset();
        update.bind(1, *date).bind(2, row.code);
        update.run();
    }
};

}  // namespace

LabsImportSummary save_lab_finds(db::Connection* conn, const std::vector<LabFind>& finds, uint64_t pages) {
    if (!conn) throw UserError(kNoActiveDbLong);
    auto tx = begin_transaction(*conn);
    std::optional<Writer> writer;
    StoredLabs stored;
    try {
        stored = read_stored_labs(*conn);
        writer.emplace(Writer{*conn,
                              conn->prepare("INSERT INTO caches (gc_code, name, cache_type, container, lat, lon, "
                                            "available, archived, found, found_date, imported_at) VALUES (?1, ?2, "
                                            "?3, '', 0.0, 0.0, 1, 0, 1, ?4, datetime('now'))"),
                              conn->prepare("UPDATE caches SET found_date = ?1 WHERE gc_code = ?2"),
                              read_lab_codes(*conn),
                              {}});
    } catch (const db::SqliteError& e) {
        throw UserError(e.what());
    }
    writer->summary.pages = pages;
    writer->summary.scraped = finds.size();

    // Finds with a day first, in page order; those without one then take
    // what is left of their name, so that no dated find loses its own row.
    struct Undated {
        std::string name, key;
    };
    std::vector<Undated> undated;
    try {
        for (const auto& find : finds) {
            std::string name(trim_white_space(find.name));
            if (name.empty()) continue;
            std::string key = lower_case_full(name);
            const auto date = stored_date(find.found_date);
            if (!date) {
                undated.push_back({std::move(name), std::move(key)});
                continue;
            }
            if (StoredLab* row = stored.match_dated(day_of(*date), key))
                writer->matched(*row, date);
            else
                writer->insert_find(name, date);
        }
        for (const auto& find : undated) {
            if (StoredLab* row = stored.match_undated(find.key))
                writer->matched(*row, std::nullopt);
            else
                writer->insert_find(find.name, std::nullopt);
        }
    } catch (const db::SqliteError& e) {
        throw UserError(e.what());
    }
    commit_transaction(*tx);
    return writer->summary;
}

}  // namespace sorvane::caches
