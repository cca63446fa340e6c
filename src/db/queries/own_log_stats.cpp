#include "db/queries/own_log_stats.h"

#include "db/caches/column_reading.h"
#include "db/queries/text_cleaning.h"
#include "core/app_state.h"
#include "core/user_error.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <deque>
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

// The found-type logs are read in two steps. First code and finder of every
// found-type log from the log index, which holds both, so the scan reads
// neither log texts nor the (large) cache rows. Then, only for the logs the
// selection keeps, whether their cache is found and its name, the date and the
// text, by row id. A cache row is read only for a log that may be kept.
constexpr const char* kFoundLogsQuery =
    "SELECT l.id, l.gc_code, l.finder, l.log_type FROM cache_logs l INDEXED BY idx_cache_logs_gc_date";
constexpr const char* kLogDetailQuery =
    "SELECT c.found = 1, c.name, l.log_date, l.text FROM cache_logs l INNER JOIN caches c ON c.gc_code = l.gc_code "
    "WHERE l.id = ?1";
constexpr const char* kCacheFoundQuery = "SELECT found = 1 FROM caches WHERE gc_code = ?1";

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

// One found-type log of the index scan; its code and finder are held once each.
struct ScannedLog {
    int64_t id = 0;
    uint32_t code = 0;    // into FoundTypeLogs::codes
    uint32_t finder = 0;  // into FoundTypeLogs::finders
};

struct CodeRun {
    std::string code;  // as stored, compared byte for byte like the join on the code column
    std::string key;   // trimmed, ASCII upper case
};

struct FoundTypeLogs {
    std::vector<ScannedLog> logs;  // index order
    std::vector<CodeRun> codes;
    std::deque<std::string> finders;  // distinct texts
};

// The statements that ask about single caches and logs.
struct Lookups {
    db::Statement detail;
    db::Statement found;

    bool cache_found(std::string_view code) {
        found.reset();
        found.bind(1, code);
        bool is_found = false;
        for_each_row(found, [&](db::Statement& st) { is_found = st.get_int(0) == 1; });
        return is_found;
    }
};

// Code and finder of every found-type log, in index order (so the logs of one
// code come together). A log whose code or finder cannot be read fails the
// command only when its cache is found, as a log that is not counted is not read.
FoundTypeLogs read_found_type_logs(db::Connection& conn, Lookups& lookups) {
    FoundTypeLogs out;
    std::unordered_map<std::string_view, uint32_t> finder_index;
    struct Unreadable {
        std::string code;
        std::string error;
    };
    std::vector<Unreadable> unreadable;
    db::Statement logs = prepare_query(conn, kFoundLogsQuery);
    for_each_row(logs, [&](db::Statement& st) {
        if (st.column_type(1) != SQLITE_TEXT || !is_found_type(st.get_text_view(3))) return;
        const std::string_view code = st.get_text_view(1);
        std::string_view finder;
        try {
            caches::read_text_view(st, 1);
            finder = caches::read_text_view(st, 2);
        } catch (const db::SqliteError& e) {
            unreadable.push_back({std::string(code), e.what()});
            return;
        }
        if (out.codes.empty() || out.codes.back().code != code) {
            out.codes.push_back({std::string(code), ascii_upper(trim_white_space(code))});
        }
        auto it = finder_index.find(finder);
        if (it == finder_index.end()) {
            out.finders.emplace_back(finder);
            it = finder_index.emplace(out.finders.back(), static_cast<uint32_t>(out.finders.size() - 1)).first;
        }
        out.logs.push_back({st.get_int(0), static_cast<uint32_t>(out.codes.size() - 1), it->second});
    });
    for (const auto& u : unreadable)
        if (lookups.cache_found(u.code)) throw UserError(fmt::format("Zeilenfehler: {}", u.error));
    return out;
}

// The logs that may be the user's, before it is known whether their cache is
// found: by name, or the single found-type log of each code (key); a key whose
// logs have several codes as stored counts only the logs of found caches.
std::vector<const ScannedLog*> select_candidates(const FoundTypeLogs& scanned, const std::optional<std::string>& name,
                                                 const std::optional<std::unordered_set<std::string>>& codes,
                                                 Lookups& lookups) {
    std::vector<char> code_in_scope(scanned.codes.size());
    for (size_t i = 0; i < scanned.codes.size(); ++i) code_in_scope[i] = !codes || codes->count(scanned.codes[i].key);
    std::vector<const ScannedLog*> candidates;
    if (name) {
        const std::string wanted = lower_case_full(*name);
        // A collection has few distinct finders: each is lower-cased once.
        std::vector<signed char> matches(scanned.finders.size(), -1);
        for (const ScannedLog& log : scanned.logs) {
            if (!code_in_scope[log.code]) continue;
            signed char& m = matches[log.finder];
            if (m < 0) m = lower_case_full(trim_white_space(scanned.finders[log.finder])) == wanted;
            if (m) candidates.push_back(&log);
        }
        return candidates;
    }
    // The logs of each key; keys are looked up once per code, not per log.
    struct Group {
        const ScannedLog* first = nullptr;
        size_t count = 0;
        bool several_codes = false;
        const ScannedLog* first_found = nullptr;  // of a key with several codes
        size_t found_count = 0;
    };
    std::vector<Group> groups;
    std::vector<uint32_t> group_of(scanned.codes.size());
    {
        std::unordered_map<std::string_view, uint32_t> index;
        for (size_t i = 0; i < scanned.codes.size(); ++i) {
            if (!code_in_scope[i]) continue;
            const auto [it, fresh] = index.try_emplace(scanned.codes[i].key, static_cast<uint32_t>(groups.size()));
            if (fresh) groups.emplace_back();
            group_of[i] = it->second;
        }
    }
    for (const ScannedLog& log : scanned.logs) {
        if (!code_in_scope[log.code]) continue;
        Group& g = groups[group_of[log.code]];
        if (!g.first) g.first = &log;
        else if (g.first->code != log.code) g.several_codes = true;
        ++g.count;
    }
    std::vector<signed char> code_found(scanned.codes.size(), -1);
    for (const ScannedLog& log : scanned.logs) {
        if (!code_in_scope[log.code]) continue;
        Group& g = groups[group_of[log.code]];
        if (g.count == 1) {
            candidates.push_back(&log);
        } else if (g.several_codes) {
            signed char& f = code_found[log.code];
            if (f < 0) f = lookups.cache_found(scanned.codes[log.code].code);
            if (f && ++g.found_count == 1) g.first_found = &log;
        }
    }
    for (const Group& g : groups)
        if (g.several_codes && g.found_count == 1) candidates.push_back(g.first_found);
    return candidates;
}

// The kept logs, ordered by the log's row id so that ties are the same on
// every run: the candidates of found caches, with cache name, date and text.
std::vector<LogRow> read_kept_logs(const FoundTypeLogs& scanned, std::vector<const ScannedLog*> candidates,
                                  Lookups& lookups) {
    std::sort(candidates.begin(), candidates.end(), [](const ScannedLog* a, const ScannedLog* b) { return a->id < b->id; });
    std::vector<LogRow> kept;
    kept.reserve(candidates.size());
    db::Statement& st = lookups.detail;
    for (const ScannedLog* log : candidates) {
        st.reset();
        st.bind(1, log->id);
        for_each_row(st, [&](db::Statement& row) {
            if (row.get_int(0) != 1) return;
            LogRow r;
            r.id = log->id;
            r.gc_code = scanned.codes[log->code].code;
            r.finder = scanned.finders[log->finder];
            r.cache_name = caches::read_text(row, 1);
            r.log_date = caches::read_text(row, 2);
            r.text = caches::read_text(row, 3);
            kept.push_back(std::move(r));
        });
    }
    return kept;
}

// The user's logs in one read transaction: the scan and the lookups see one
// state of the file, which is locked once instead of once per lookup.
std::vector<LogRow> read_own_logs(db::Connection& conn, const std::optional<std::string>& name,
                                  const std::optional<std::unordered_set<std::string>>& codes) {
    Lookups lookups{prepare_query(conn, kLogDetailQuery), prepare_query(conn, kCacheFoundQuery)};
    std::optional<db::Transaction> snapshot;
    const auto unreadable = [](const db::SqliteError& e) {
        return UserError(fmt::format("Log-Statistik konnte nicht gelesen werden: {}", e.what()));
    };
    if (!conn.in_transaction()) {
        try {
            snapshot.emplace(conn);
        } catch (const db::SqliteError& e) {
            throw unreadable(e);
        }
    }
    const FoundTypeLogs scanned = read_found_type_logs(conn, lookups);
    std::vector<LogRow> own = read_kept_logs(scanned, select_candidates(scanned, name, codes, lookups), lookups);
    if (snapshot) {
        try {
            snapshot->commit();
        } catch (const db::SqliteError& e) {
            throw unreadable(e);
        }
    }
    return own;
}

Json most_frequent_finder(const std::vector<LogRow>& rows) {
    std::unordered_map<std::string, int> counts;
    for (const LogRow& r : rows) {
        std::string finder(trim_white_space(r.finder));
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

    const std::vector<LogRow> own = read_own_logs(*state.connection, name, codes);
    if (own.empty()) return empty_result(name);

    uint64_t total_words = 0, total_chars = 0, thanks = 0;
    std::vector<uint64_t> word_counts;
    word_counts.reserve(own.size());
    std::unordered_map<std::string, uint64_t> words;
    std::optional<Entry> longest, shortest;
    std::string lower;
    for (const LogRow& r : own) {
        Entry e;
        e.row = &r;
        const std::string cleaned = clean_log_text(r.text);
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
