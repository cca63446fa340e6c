/*
 * Sets up the collection that the filter tests search and compares a command's answer with the
 * expected codes. The base class creates the collection through the app and borrows its
 * connection; only then can the derived constructor insert caches and logs through it. The
 * expected lists in the tests rest on these rows, so a changed word here can shift answers in
 * several tests.
 */
#include "filter_fixture.h"

#include "core/app_state.h"

#include <fmt/format.h>

#include <stdexcept>

namespace sorvane::testing {

CollectionTest::CollectionTest() {
    app_.ok("create_database", {{"name", "filter"}});
    // The state keeps ownership of the connection. This pointer holds only until another
    // collection is opened.
    connection_ = app_.app().state().lock()->connection.get();
    // gtest's ASSERT macros cannot be used in a constructor, so a throw keeps the derived one from
    // inserting through a null pointer.
    if (!connection_) throw std::logic_error("create_database left no active collection");
}

int64_t CollectionTest::insert_cache(const std::string& code, const std::optional<std::string>& short_description,
                                     const std::optional<std::string>& long_description) {
    // The code serves as the name too. The returned rowid lets a test address the cache's row in
    // the search index.
    conn()
        .prepare("INSERT INTO caches (gc_code, name, lat, lon, short_description, long_description) "
                 "VALUES (?1, ?1, 50.0, 8.0, ?2, ?3)")
        .bind(1, code)
        .bind(2, short_description)
        .bind(3, long_description)
        .run();
    return conn().last_insert_rowid();
}

void CollectionTest::insert_log(const std::string& code, const std::string& type, const std::string& finder,
                                const std::string& text) {
    // The counter gives each log an id of its own, L1, L2 and so on, so equal logs can be inserted
    // twice.
    conn()
        .prepare("INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text) "
                 "VALUES (?1, ?2, '2024-05-01', ?3, ?4, ?5)")
        .bind(1, fmt::format("L{}", ++log_number_))
        .bind(2, code)
        .bind(3, type)
        .bind(4, finder)
        .bind(5, text)
        .run();
}

int64_t CollectionTest::pending_count() { return conn().query_int("SELECT COUNT(*) FROM cache_desc_pending").value(); }

FilterFixture::FilterFixture() {
    insert_cache("GC1001", "<p>Schöne <b>Aussicht</b> am Waldrand</p>",
                 "<p>Die alte Mühle liegt am Bach.</p>");
    insert_cache("GC1002", "Multi in der Stadt", "Station 1: Zähle die Fenster. Es gilt 3 > 2 und a < b.");
    insert_cache("GC1003", std::nullopt, std::nullopt);
    insert_cache("GC1004", "", "<div>Er sagte &quot;hallo&quot; zum Owner</div>");
    insert_cache("GC1005", "Nachtcache", "Nur bei Dunkelheit &amp; mit UV-Lampe. Reflektoren am Waldrand.");
    insert_cache("GC1006", "Tradi am See", "Ein kurzer Spaziergang.");
    insert_cache("GC1007", "Waldweg", "Vorsicht <b Zecken im Sommer, lange Hosen tragen");
    insert_cache("GC1008", "Rätsel", "L&#246;se das Rätsel &#xFC;ber die Koordinaten &#x263A;");
    insert_cache("GC1009", "Letterbox", "Stempel im Kasten");
    insert_cache("GC1010", "Earthcache", "GEOLOGIE AM FLUSS");

    insert_log("GC1001", "Found it", "tftc_fan", "Schnell gefunden");
    insert_log("GC1001", "Write note", "Anna", "Danke, TFTC!");
    insert_log("GC1002", "Didn't find it", "Bernd", "Nichts gefunden");
    // The blank after the type is deliberate: a rule for "Found it" must not accept this log.
    insert_log("GC1004", "Found it ", "Carl", "Danke");
    // The lower-case code matches none of the ten caches when codes are compared exactly.
    insert_log("gc1005", "Found it", "Dora", "TFTC");
    insert_log("GC1005", "Needs Maintenance", "Emil", "Logbuch voll");
    insert_log("GC1006", "found it", "Fritz", "<b>Super</b> Dose");
    // No cache has this code, so a hit in this log must not reach an answer.
    insert_log("GC9999", "Found it", "Gert", "TFTC");
}

Json rule_group(Json rules, const std::string& combinator) {
    return Json{{"combinator", combinator}, {"rules", std::move(rules)}};
}

void expect_matches(TestApp& app, const std::string& command, const std::vector<MatchCase>& cases) {
    for (const auto& c : cases) {
        // Names the case in a failure message; EXPECT_EQ then lets the remaining cases run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codes_of(app.ok(command, {{"groups", c.groups}})), c.expected);
    }
}

std::vector<std::string> codes_of(const Json& answer) { return answer.get<std::vector<std::string>>(); }

std::vector<std::string> fixture_codes(std::initializer_list<int> numbers) {
    std::vector<std::string> codes;
    for (const int n : numbers) codes.push_back(fmt::format("GC{}", 1000 + n));
    return codes;
}

}  // namespace sorvane::testing
