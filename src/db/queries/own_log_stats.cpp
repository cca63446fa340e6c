#include "db/queries/own_log_stats.h"

#include "db/caches/column_reading.h"
#include "db/queries/text_cleaning.h"
#include "core/app_state.h"
#include "core/user_error.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace sorvane::queries {

namespace {

constexpr std::array<std::string_view, 6> kThanksPhrases{
    "tftc", "dfdc", "t4tc", "danke für den cache", "danke fuer den cache", "thanks for the cache"};

const std::unordered_set<std::string_view>& stop_words() {
    static const std::unordered_set<std::string_view> words{
        // German
        "aber", "alle", "alles", "also", "auch", "auf", "beim", "bereits", "bis", "cache", "caches", "dann", "dass",
        "dazu", "dein", "deine", "denn", "diese", "diesem", "diesen", "dieser", "dieses", "doch", "dort", "durch",
        "einen", "einer", "einem", "eines", "einmal", "etwas", "euch", "euer", "für", "fuer", "ganz", "gegen",
        "gehen", "gemacht", "gerade", "gern", "gerne", "gewesen", "gibt", "ging", "gut", "gute", "guten", "haben",
        "hatte", "hatten", "heute", "hier", "hoch", "ihre", "ihrem", "ihren", "ihrer", "immer", "jetzt", "kann",
        "kein", "keine", "keinen", "kleine", "kleinen", "konnte", "kurz", "lange", "leider", "letzte", "machen",
        "macht", "mal", "mehr", "mein", "meine", "meinen", "meiner", "mich", "mir", "mit", "muss", "nach", "noch",
        "nicht", "nichts", "oder", "ohne", "rund", "schon", "sehr", "sein", "seine", "seinen", "seiner", "seit",
        "selbst", "sich", "sind", "sofort", "sogar", "soll", "sowie", "über", "uber", "unter", "viele", "vielen",
        "vom", "von", "vor", "war", "waren", "wieder", "weil", "weit", "weiter", "wenn", "werden", "will", "wird",
        "wirklich", "wo", "wurde", "wurden", "zum", "zur", "zwar",
        // English
        "about", "after", "again", "also", "around", "back", "because", "been", "before", "could", "found", "from",
        "geocache", "good", "great", "have", "here", "into", "just", "little", "more", "nice", "only", "other",
        "over", "really", "some", "than", "that", "their", "them", "then", "there", "these", "they", "this", "very",
        "well", "were", "what", "when", "where", "which", "while", "with", "would", "your"};
    return words;
}

// The found-type logs are read in two steps, so that the large tables are
// scanned in file order instead of looked up row by row: the codes of the found
// caches, then code and finder of every found-type log (the log index holds
// both, so the scan reads no log text). Name, date and text are read afterwards
// by row id, only for the logs the selection keeps.
constexpr const char* kFoundCodesQuery = "SELECT gc_code FROM caches WHERE found = 1";
constexpr const char* kFoundLogsQuery =
    "SELECT l.id, l.gc_code, l.finder, l.log_type FROM cache_logs l INDEXED BY idx_cache_logs_gc_date";
constexpr const char* kLogDetailQuery =
    "SELECT c.name, l.log_date, l.text FROM cache_logs l INNER JOIN caches c ON c.gc_code = l.gc_code "
    "WHERE l.id = ?1";

// The found types, compared like SQL's LOWER(TRIM(log_type)): spaces trimmed at
// both ends, ASCII letters lower-cased. Checked here rather than in the query,
// where the two functions cost more than the whole index scan.
bool is_found_type(std::string_view type) {
    while (!type.empty() && type.front() == ' ') type.remove_prefix(1);
    while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
    static constexpr std::array<std::string_view, 3> kTypes{"found it", "attended", "webcam photo taken"};
    return std::any_of(kTypes.begin(), kTypes.end(), [&](std::string_view wanted) {
        return wanted.size() == type.size() && std::equal(wanted.begin(), wanted.end(), type.begin(), [](char w, char c) {
                   return w == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
               });
    });
}

struct LogRow {
    int64_t id = 0;
    std::string gc_code, cache_name, log_date, finder, text;
    std::string key;  // gc_code trimmed, ASCII upper case
};

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

struct Entry {
    const LogRow* row = nullptr;
    uint64_t words = 0;
    uint64_t chars = 0;
    std::string snippet;
};

Json entry_json(const Entry& e) {
    Json j = Json::object();
    j["gcCode"] = e.row->gc_code;
    j["cacheName"] = e.row->cache_name;
    j["logDate"] = e.row->log_date;
    j["wordCount"] = e.words;
    j["charCount"] = e.chars;
    j["snippet"] = e.snippet;
    return j;
}

Json empty_result(const std::optional<std::string>& name) {
    Json j = Json::object();
    j["matchedFinder"] = name ? Json(*name) : Json(nullptr);
    j["totalLogs"] = 0;
    j["totalWords"] = 0;
    j["totalChars"] = 0;
    j["avgWords"] = 0.0;
    j["medianWords"] = 0.0;
    j["longestLog"] = nullptr;
    j["shortestLog"] = nullptr;
    j["tftcCount"] = 0;
    j["tftcPct"] = 0.0;
    j["topWords"] = Json::array();
    return j;
}

db::Statement prepare_query(db::Connection& conn, const char* sql) {
    try {
        return conn.prepare(sql);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Log-Statistik konnte nicht abgefragt werden: {}", e.what()));
    }
}

// Steps through a statement, handing each row to `read`; a failure before the
// first row means the query could not run at all.
template <typename Read>
void for_each_row(db::Statement& st, Read&& read) {
    bool first = true;
    while (true) {
        bool has_row = false;
        try {
            has_row = st.step();
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format(fmt::runtime(first ? "Log-Statistik konnte nicht gelesen werden: {}" : "Zeilenfehler: {}"),
                                        e.what()));
        }
        first = false;
        if (!has_row) break;
        try {
            read(st);
        } catch (const db::SqliteError& e) {
            throw UserError(fmt::format("Zeilenfehler: {}", e.what()));
        }
    }
}

// Code and finder of every found-type log of a found cache, in index order.
std::vector<LogRow> read_found_logs(db::Connection& conn) {
    std::vector<std::string> found_codes;  // sorted, searched by halving
    db::Statement codes = prepare_query(conn, kFoundCodesQuery);
    db::Statement logs = prepare_query(conn, kFoundLogsQuery);
    for_each_row(codes, [&](db::Statement& st) {
        // Compared byte for byte like the join on the code column.
        if (st.column_type(0) == SQLITE_TEXT) found_codes.emplace_back(st.get_text_view(0));
    });
    std::sort(found_codes.begin(), found_codes.end());
    std::vector<LogRow> rows;
    // The index is ordered by code, so the logs of one cache come together.
    std::string last_code;
    bool have_last = false, last_found = false;
    for_each_row(logs, [&](db::Statement& st) {
        if (st.column_type(1) != SQLITE_TEXT || !is_found_type(st.get_text_view(3))) return;
        const std::string_view code = st.get_text_view(1);
        if (!have_last || code != last_code) {
            have_last = true;
            last_code.assign(code);
            last_found = std::binary_search(found_codes.begin(), found_codes.end(), last_code);
        }
        if (!last_found) return;
        LogRow r;
        r.id = st.get_int(0);
        r.gc_code = caches::read_text(st, 1);
        r.finder = caches::read_text(st, 2);
        r.key = ascii_upper(trim_white_space(r.gc_code));
        rows.push_back(std::move(r));
    });
    return rows;
}

// Cache name, date and text of the kept logs.
void read_log_details(db::Connection& conn, const std::vector<LogRow*>& kept) {
    db::Statement st = prepare_query(conn, kLogDetailQuery);
    for (LogRow* r : kept) {
        st.reset();
        st.bind(1, r->id);
        for_each_row(st, [&](db::Statement& row) {
            r->cache_name = caches::read_text(row, 0);
            r->log_date = caches::read_text(row, 1);
            r->text = caches::read_text(row, 2);
        });
    }
}

// The rows of the user: by name, or the single found log of each cache.
std::vector<LogRow*> select_own(std::vector<LogRow>& rows, const std::optional<std::string>& name,
                                const std::optional<std::unordered_set<std::string>>& codes) {
    std::vector<LogRow*> in_scope;
    for (auto& r : rows)
        if (!codes || codes->count(r.key)) in_scope.push_back(&r);
    std::vector<LogRow*> kept;
    if (name) {
        const std::string wanted = lower_case_full(*name);
        // A collection has few distinct finders: each is lower-cased once.
        std::unordered_map<std::string_view, bool> matches;
        for (LogRow* r : in_scope) {
            auto [it, fresh] = matches.try_emplace(r->finder, false);
            if (fresh) it->second = lower_case_full(trim_white_space(r->finder)) == wanted;
            if (it->second) kept.push_back(r);
        }
    } else {
        std::unordered_map<std::string_view, int> per_cache;
        for (const LogRow* r : in_scope) ++per_cache[r->key];
        for (LogRow* r : in_scope)
            if (per_cache[r->key] == 1) kept.push_back(r);
    }
    // Ordered by the log's row id, so that ties are the same on every run.
    std::sort(kept.begin(), kept.end(), [](const LogRow* a, const LogRow* b) { return a->id < b->id; });
    return kept;
}

Json most_frequent_finder(const std::vector<LogRow*>& rows) {
    std::unordered_map<std::string, int> counts;
    for (const LogRow* r : rows) {
        std::string finder(trim_white_space(r->finder));
        if (!finder.empty()) ++counts[std::move(finder)];
    }
    const std::string* best = nullptr;
    int best_count = 0;
    for (const auto& [finder, count] : counts) {
        if (count > best_count || (count == best_count && finder < *best)) best = &finder, best_count = count;
    }
    return best ? Json(*best) : Json(nullptr);
}

std::string snippet_of(const std::string& cleaned) {
    bool fits = false;
    const size_t bytes = utf8_prefix_bytes(cleaned, 140, fits);
    if (fits) return cleaned;
    std::string cut(cleaned.substr(0, bytes));
    // Trailing white space only: the start is already trimmed.
    std::string_view trimmed = trim_white_space(cut);
    return std::string(trimmed) + "\u2026";
}

}  // namespace

Json own_log_stats(AppStateInner& state, const std::optional<std::string>& cacher_name,
                   const std::optional<std::vector<std::string>>& gc_codes) {
    std::optional<std::string> name;
    if (cacher_name) {
        std::string trimmed(trim_white_space(*cacher_name));
        if (!trimmed.empty()) name = std::move(trimmed);
    }
    std::optional<std::unordered_set<std::string>> codes;
    if (gc_codes) {
        codes.emplace();
        for (const auto& code : *gc_codes) {
            std::string key = ascii_upper(trim_white_space(code));
            if (!key.empty()) codes->insert(std::move(key));
        }
    }
    if (!state.connection) return empty_result(name);

    std::vector<LogRow> rows = read_found_logs(*state.connection);
    const std::vector<LogRow*> own = select_own(rows, name, codes);
    if (own.empty()) return empty_result(name);
    read_log_details(*state.connection, own);

    uint64_t total_words = 0, total_chars = 0, thanks = 0;
    std::vector<uint64_t> word_counts;
    word_counts.reserve(own.size());
    std::unordered_map<std::string, uint64_t> words;
    std::optional<Entry> longest, shortest;
    std::string lower;
    for (const LogRow* r : own) {
        Entry e;
        e.row = r;
        const std::string cleaned = clean_log_text(r->text);
        const auto pieces = text_pieces(cleaned);
        e.chars = scalar_count(cleaned);
        e.words = pieces.size();
        word_counts.push_back(e.words);
        total_words += e.words;
        total_chars += e.chars;
        lower_case_into(cleaned, lower);
        if (std::any_of(kThanksPhrases.begin(), kThanksPhrases.end(),
                        [&](std::string_view phrase) { return lower.find(phrase) != std::string::npos; })) {
            ++thanks;
        }
        for (std::string_view piece : pieces) {
            std::string word = word_of_piece(piece);
            if (scalar_count(word) >= 4 && !stop_words().count(word)) ++words[std::move(word)];
        }
        e.snippet = snippet_of(cleaned);
        if (!longest || e.words > longest->words || (e.words == longest->words && e.chars > longest->chars)) longest = e;
        if (!shortest || e.words < shortest->words || (e.words == shortest->words && e.chars < shortest->chars))
            shortest = e;
    }

    std::sort(word_counts.begin(), word_counts.end());
    const size_t n = word_counts.size();
    const double median = n % 2 ? static_cast<double>(word_counts[n / 2])
                                : static_cast<double>(word_counts[n / 2 - 1] + word_counts[n / 2]) * 0.5;
    std::vector<std::pair<std::string, uint64_t>> top(words.begin(), words.end());
    std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (top.size() > 12) top.resize(12);

    Json j = Json::object();
    j["matchedFinder"] = name ? Json(*name) : most_frequent_finder(own);
    j["totalLogs"] = static_cast<uint64_t>(n);
    j["totalWords"] = total_words;
    j["totalChars"] = total_chars;
    j["avgWords"] = static_cast<double>(total_words) / static_cast<double>(n);
    j["medianWords"] = median;
    j["longestLog"] = entry_json(*longest);
    j["shortestLog"] = entry_json(*shortest);
    j["tftcCount"] = thanks;
    j["tftcPct"] = static_cast<double>(thanks) / static_cast<double>(n) * 100.0;
    Json top_json = Json::array();
    for (const auto& [word, count] : top) top_json.push_back(Json{{"word", word}, {"count", count}});
    j["topWords"] = std::move(top_json);
    return j;
}

}  // namespace sorvane::queries
