/*
 * Builds a synthetic SQLite collection from word lists and a seeded pseudo-random stream. Control
 * runs from generate_collection through write_caches to write_logs, and both writers draw from one
 * Random passed by reference. The text helpers append to a string and advance that same stream, so
 * adding, dropping or moving a single draw changes the data that follows it. Caches and logs are
 * joined only by the GC code, which each writer computes from the cache number with the same
 * formula.
 */
#include "collection_generator.h"

#include "db/schema.h"
#include "db/sqlite.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::bench {
namespace {

// A fixed seed and plain modulo draws (no library distributions, whose
// results differ between implementations), so every run measures the same collection.
class Random {
public:
    explicit Random(uint64_t seed) : engine_(seed) {}
    uint64_t next() { return engine_(); }
    // Yields 0 to n - 1. n must be positive: zero would divide by zero, and a negative n would
    // turn into a huge unsigned divisor.
    int below(int n) { return static_cast<int>(engine_() % static_cast<uint64_t>(n)); }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // result is at least 0 and stays below 1, with no rounding up to 1.
    double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    // Skewed towards the front: a few words are very common, most are rare.
    int skewed(int n) { return std::min(n - 1, static_cast<int>(n * std::pow(unit(), 2.5))); }

private:
    std::mt19937_64 engine_;
};

// Order is frequency here, because pick_word draws the index with skewed(). The first tenth of the
// list takes about 40% of these draws, since u^2.5 < 0.1 holds for u < 0.398. kRareWord must stay
// out of this list, or it would turn up in other caches too.
constexpr std::array kWords = {
    "der", "die", "das", "und", "cache", "wald", "dose", "ist", "am", "zu", "ein", "den", "mit", "im", "auf", "weg",
    "von", "nicht", "bitte", "stage", "hier", "the", "and", "you", "final", "logbuch", "parkplatz", "koordinaten",
    "see", "baum", "brücke", "stein", "wurzel", "versteckt", "schöne", "aussicht", "wanderung", "kinder", "hund",
    "winter", "sommer", "nachts", "taschenlampe", "stift", "mitbringen", "tradi", "multi", "rätsel", "lösung",
    "kirche", "turm", "burg", "ruine", "mühle", "bach", "fluss", "quelle", "hügel", "berg", "gipfel", "tal",
    "straße", "feld", "wiese", "zaun", "bank", "schild", "holz", "magnet", "petling", "filmdose", "tupperdose",
    "muggels", "vorsicht", "zecken", "dornen", "matsch", "regen", "geocaching", "owner", "listing", "hinweis",
    "spoiler", "bild", "zählen", "buchstaben", "ziffern", "rechnen", "summe", "nord", "ost", "grad", "minuten",
    "station", "wegpunkt", "fahrrad", "rollstuhl", "barrierefrei", "geschichte", "jahrhundert", "erbaut", "kloster",
    "friedhof", "denkmal", "schloss", "garten", "teich", "insel", "ufer", "strand", "hafen", "bahnhof", "schule",
    "spielplatz", "grillplatz", "schutzhütte", "aussichtsturm", "höhle", "felsen", "steinbruch", "bergwerk",
    "eiche", "buche", "tanne", "fichte", "linde", "kastanie", "birke", "pilze", "beeren", "vögel", "rehe",
    "wildschweine", "füchse", "eulen", "fledermäuse", "käfer", "ameisen", "libellen", "frösche", "forellen",
    "nebel", "schnee", "sonne", "dämmerung", "mitternacht", "vollmond", "uv-lampe", "reflektoren", "seil",
    "leiter", "kletterausrüstung", "wathose", "boot", "kajak", "tauchen", "schwimmen", "handschuhe", "pinzette",
    "werkzeug", "schraubenzieher", "schlüssel", "zahlenschloss", "code", "morse", "binär", "chiffre", "vigenère",
    "cäsar", "sudoku", "kreuzworträtsel", "labyrinth", "puzzle", "geduld", "zeit", "stunden", "kilometer",
    "höhenmeter", "anstieg", "abstieg", "pause", "picknick", "einkehr", "café", "gasthaus", "biergarten",
};

// write_logs indexes this with finder % 10, so it must keep at least ten entries.
constexpr std::array kFinders = {"wanderfalke", "cachehunter", "Team Eule", "muggelfrei", "geo_berta",
                                 "tftc_fan", "Nordlicht", "Moosmann", "Dosenfinder", "Kraxler"};

// Repeats act as weights for a uniform draw: 8 of the 14 entries are "Found it", about 57% of the
// logs.
constexpr std::array kLogTypes = {"Found it", "Found it", "Found it", "Found it", "Found it", "Found it",
                                  "Found it", "Found it", "Didn't find it", "Write note", "Needs Maintenance",
                                  "Owner Maintenance", "Temporarily Disable Listing", "Needs Archived"};

// Each log text opens with one of these ten. Three hold "tftc" in different letter case, so about
// 30% of the logs match a search for it that ignores case.
constexpr std::array kLogPhrases = {"TFTC!", "Danke für den Cache.", "Schnell gefunden, Dose in gutem Zustand.",
                                    "Logbuch ist voll, bitte tauschen.", "Heute leider kein Glück gehabt.",
                                    "Tolle Runde mit dem Hund, tftc", "Sehr schöne Location, danke fürs Legen!",
                                    "Nach langer Suche endlich gefunden. Tftc", "Muggels am Parkplatz, später nochmal.",
                                    "Mit der Familie unterwegs, die Kinder hatten Spaß."};

// Joined syllables can contain a searched word: "wal" + "dorf" gives "waldorf", which a substring
// search for "wald" finds as well.
constexpr std::array kSyllables = {"ber", "gen", "wal", "lin", "dorf", "stein", "hau", "sen", "mar", "ko",
                                   "ri", "tal", "feld", "bach", "ul", "ra", "ner", "hof", "gu", "ten",
                                   "mü", "lä", "ße", "zo", "pi", "ka", "trö", "ven", "dis", "hel"};

// The long tail of a real vocabulary: place names, rare nouns, typos.
const std::vector<std::string>& tail_words() {
    // Built once, on the first call, from a generator of its own, so it takes nothing from the
    // caller's stream. It then stays in memory unchanged, which keeps the views handed out by
    // pick_word valid.
    static const std::vector<std::string> words = [] {
        Random random(77);
        std::vector<std::string> out;
        for (int i = 0; i < 5000; ++i) {
            std::string word;
            // The start value is drawn once, giving two to four syllables. Nothing filters out
            // duplicates.
            for (int s = 2 + random.below(3); s > 0; --s)
                word += kSyllables[static_cast<std::size_t>(random.below(static_cast<int>(kSyllables.size())))];
            out.push_back(std::move(word));
        }
        return out;
    }();
    return words;
}

// Three words in ten come evenly from the tail, the rest from the skewed common list. A given tail
// entry therefore appears about once in 16,700 words (0.3 / 5000). The 5000 must match the number
// of words tail_words builds.
std::string_view pick_word(Random& random) {
    if (random.below(10) < 3) return tail_words()[static_cast<std::size_t>(random.below(5000))];
    return kWords[static_cast<std::size_t>(random.skewed(static_cast<int>(kWords.size())))];
}

// Appends 6 to 17 words and a closing mark with a trailing space. Some gaps become an entity and
// some words are bolded, so the text needs real HTML handling before it can be searched. Log texts
// are built with this too.
void append_sentence(std::string& out, Random& random) {
    const int length = 6 + random.below(12);
    for (int i = 0; i < length; ++i) {
        std::string_view word = pick_word(random);
        if (i == 0) {
            // Only ASCII letters are capitalised. A tail word may start with "ß", whose first byte
            // lies outside a to z and is copied as it is, which keeps the UTF-8 intact. The word
            // must not be empty.
            out += static_cast<char>(word[0] >= 'a' && word[0] <= 'z' ? word[0] - 'a' + 'A' : word[0]);
            out.append(word.substr(1));
        } else {
            out += random.below(20) == 0 ? "&nbsp;" : " ";
            if (random.below(25) == 0) out.append(fmt::format("<b>{}</b>", word));
            else out.append(word);
        }
    }
    out += random.below(10) == 0 ? "! " : ". ";
}

std::string long_description(Random& random, int number) {
    std::string out;
    out.reserve(2800);
    out += "<div class=\"listing\">";
    // The limit is redrawn on every pass, between 2200 and 2799 bytes. The text never stops below
    // 2200, and the last paragraph may carry it past the reserved 2800, in which case the string
    // just grows.
    while (out.size() < 2200 + static_cast<std::size_t>(random.below(600))) {
        out += "<p>";
        const int sentences = 2 + random.below(4);
        for (int s = 0; s < sentences; ++s) append_sentence(out, random);
        if (random.below(4) == 0) out += "<br />\r\n";
        if (random.below(6) == 0)
            out += fmt::format("<img src=\"https://img.example.org/{}.jpg\" alt=\"Spoiler\" />", random.next() % 100000);
        // Mixes named, decimal and hexadecimal entities in one line, so each form occurs in the
        // indexed text.
        if (random.below(8) == 0) out += "Tipp: N 50&deg; 07.123 E 008&#176; 40.456 &amp; Parkplatz &#x2192; Weg. ";
        out += "</p>\n";
    }
    // Uses no random draw, so planting the word leaves the rest of the stream alone. Numbers start
    // at 1, so 100,000 caches give 58 hits, the last in cache 98,600.
    if (number % kRareEvery == 0) out += fmt::format("<p>Der alte {} steht am Ende des Weges.</p>", kRareWord);
    out += "</div>";
    return out;
}

std::string short_description(Random& random) {
    std::string out = "<p>";
    append_sentence(out, random);
    append_sentence(out, random);
    return out + "</p>";
}

void write_caches(db::Connection& conn, const CollectionSize& size, Random& random) {
    auto insert = conn.prepare(
        "INSERT INTO caches (gc_code, name, cache_type, container, difficulty, terrain, lat, lon, owner, placed_date, "
        "short_description, short_description_html, long_description, long_description_html, encoded_hints) "
        "VALUES (?1, ?2, ?3, 'Small', ?4, ?5, ?6, ?7, ?8, '2019-04-01', ?9, 1, ?10, 1, 'unter dem Stein')");
    constexpr std::array kTypes = {"Traditional Cache", "Multi-cache", "Unknown Cache", "Letterbox Hybrid", "Earthcache"};
    for (int i = 1; i <= size.caches; ++i) {
        // SQLite rejects new bindings on a statement that has been stepped and not reset.
        insert.reset();
        // Cache 1 becomes GC10001 and cache 100,000 becomes GC286A0. write_logs repeats this
        // formula, so change both together.
        insert.bind(1, fmt::format("GC{:X}", 0x10000 + i))
            .bind(2, fmt::format("Cache Nummer {}", i))
            .bind(3, kTypes[static_cast<std::size_t>(random.below(static_cast<int>(kTypes.size())))])
            .bind(4, 1.0 + random.below(9) * 0.5)
            .bind(5, 1.0 + random.below(9) * 0.5)
            .bind(6, 47.0 + random.unit() * 7.0)
            .bind(7, 6.0 + random.unit() * 9.0)
            .bind(8, kFinders[static_cast<std::size_t>(random.below(static_cast<int>(kFinders.size())))])
            .bind(9, short_description(random))
            .bind(10, long_description(random, i))
            .run();
    }
}

// Needs at least one cache, because the number of logs is divided by it.
void write_logs(db::Connection& conn, const CollectionSize& size, Random& random) {
    auto insert = conn.prepare(
        "INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, finder_id, text) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    // Logs arrive per cache, as an import writes them.
    const int per_cache = size.logs / size.caches;
    int written = 0;
    for (int cache = 1; cache <= size.caches && written < size.logs; ++cache) {
        // The last cache takes whatever the integer division left over. With 10 logs and 4 caches,
        // three caches get 2 each and the last gets 4; with fewer logs than caches, the last one
        // gets them all.
        const int count = cache == size.caches ? size.logs - written : per_cache;
        for (int k = 0; k < count; ++k, ++written) {
            std::string text = kLogPhrases[static_cast<std::size_t>(random.below(static_cast<int>(kLogPhrases.size())))];
            for (int extra = random.below(4); extra > 0; --extra) append_sentence(text, random);
            // Name and id both derive from this one number, so a finder stays consistent across
            // logs: 4217 gives "Moosmann 4217" with id 104217.
            const int finder = random.below(5000);
            insert.reset();
            insert.bind(1, fmt::format("{}", 900000000 + written))
                .bind(2, fmt::format("GC{:X}", 0x10000 + cache))
                .bind(3, fmt::format("2023-{:02}-{:02}T12:00:00Z", 1 + random.below(12), 1 + random.below(28)))
                .bind(4, kLogTypes[static_cast<std::size_t>(random.below(static_cast<int>(kLogTypes.size())))])
                .bind(5, fmt::format("{} {}", kFinders[static_cast<std::size_t>(finder % 10)], finder))
                .bind(6, fmt::format("{}", 100000 + finder))
                .bind(7, text)
                .run();
        }
    }
}

}  // namespace

void generate_collection(const std::filesystem::path& path, const CollectionSize& size) {
    // The side files must go too, or SQLite could find an old write-ahead log beside the new
    // database. Removing a file that does not exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    auto conn = db::open_collection_connection(path);
    db::init_schema(conn);
    Random random(0x5eed'f00d'cafe'1234ULL);
    {
        // One transaction spares a commit per row. The block ends it before the checkpoint below,
        // which cannot run inside an open write transaction.
        db::Transaction tx(conn);
        write_caches(conn, size, random);
        write_logs(conn, size, random);
        tx.commit();
    }
    // Moves the write-ahead log into the main file and empties it, so the .db file can be renamed
    // or copied on its own, as the benchmark does.
    conn.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace sorvane::bench
