// The host's reading of the page scripts' messages: page fields, favourite
// texts, note decoding, the page's GC code, profiles, new-tab targets, Project-GC
// messages, and the page scripts' own texts.
#include "browser/page_messages.h"
#include "browser/page_scripts.h"
#include "browser/script_eval.h"
#include "core/user_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sorvane::browser {
namespace {

// Grouping characters are dropped rather than interpreted, so "1.234" and "1,234" both mean 1234,
// and a text of separators such as " . " gives no value instead of 0. A letter or a minus between
// digits refuses the whole text. The largest int64_t still passes; one more gives no value rather
// than wrapping.
TEST(PageMessages, FavouritePointTexts) {
    struct Case {
        const char* text;
        std::optional<int64_t> want;
    } cases[] = {
        {"1.234", 1234},
        {"1 234", 1234},
        {"1\u00A0234", 1234},
        {"1\u202F234", 1234},
        {"1'234", 1234},
        {"1,234", 1234},
        {"  42  ", 42},
        {"0", 0},
        {"12a", std::nullopt},
        {"12-3", std::nullopt},
        {"", std::nullopt},
        {" . ", std::nullopt},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"9223372036854775808", std::nullopt},
        {"12345678901234567890", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_favorite_points(c.text), c.want) << c.text;
}

// An escape without two hex digits stays as written and decoding goes on behind it, so "%zz%41"
// becomes "%zzA". A byte that is not valid UTF-8, such as FF, turns into U+FFFD instead of failing
// the note.
TEST(PageMessages, NotesArePercentDecodedLossily) {
    struct Case {
        const char* enc;
        const char* want;
    } cases[] = {
        {"%C3%A4%", "\u00E4%"},
        {"%FF", "\uFFFD"},
        {"%4", "%4"},
        {"a%7cb", "a|b"},
        {"%zz%41", "%zzA"},
        {"100%", "100%"},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_decode_lossy(c.enc), c.want) << c.enc;
}

// The note takes whatever is left after the third bar, so its own bar in "a%7Cb|c" survives, and
// it is still percent-encoded here. Fields missing at the end read as empty. The split leaves
// "gc12" in lower case; read_page_fields is what cleans the code.
TEST(PageMessages, PageFieldsSplitAtTheFirstThreeBars) {
    const PageFields f = split_page_payload("12|GC1A2B|cache|a%7Cb|c");
    EXPECT_EQ(f.fav, "12");
    EXPECT_EQ(f.gc, "GC1A2B");
    EXPECT_EQ(f.gpx_kind, "cache");
    EXPECT_EQ(f.note_enc, "a%7Cb|c");
    const PageFields short_one = split_page_payload("7|gc12");
    EXPECT_EQ(short_one.gc, "gc12");
    EXPECT_EQ(short_one.gpx_kind, "");
    EXPECT_EQ(short_one.note_enc, "");
}

// The kind "list" gives a download without a code, while "cache" needs one: "5||cache|" keeps its
// points but loses the download and the quick-add kind. "1" counts as "cache". A code as short as
// "GC1" is treated as missing, and a note that is blank after decoding gives no snapshot.
TEST(PageMessages, PageScrapeResults) {
    struct Case {
        const char* payload;
        const char* want;  // the debug form
    } cases[] = {
        {"1.234| gc1a2b |cache|Hallo%20Welt",
         R"(PageScrapeResult { favorite: Some(PageFavoriteSnapshot { favorite_points: 1234, gc_code: Some("GC1A2B") }), )"
         R"(personal_note: Some(PagePersonalNoteSnapshot { personal_note: "Hallo Welt", gc_code: Some("GC1A2B") }), )"
         R"(gc_code: Some("GC1A2B"), has_gpx_download: true, quick_add_kind: Some("cache") })"},
        {"||list|",
         R"(PageScrapeResult { favorite: None, personal_note: None, gc_code: None, has_gpx_download: true, )"
         R"(quick_add_kind: Some("list") })"},
        {"5||cache|",
         R"(PageScrapeResult { favorite: Some(PageFavoriteSnapshot { favorite_points: 5, gc_code: None }), )"
         R"(personal_note: None, gc_code: None, has_gpx_download: false, quick_add_kind: None })"},
        {"|GC12|1|%20%20",
         R"(PageScrapeResult { favorite: None, personal_note: None, gc_code: Some("GC12"), has_gpx_download: true, )"
         R"(quick_add_kind: Some("cache") })"},
        {"|GC1|cache",
         R"(PageScrapeResult { favorite: None, personal_note: None, gc_code: None, has_gpx_download: false, )"
         R"(quick_add_kind: None })"},
        {"",
         R"(PageScrapeResult { favorite: None, personal_note: None, gc_code: None, has_gpx_download: false, )"
         R"(quick_add_kind: None })"},
    };
    for (const auto& c : cases) EXPECT_EQ(debug_form(read_page_fields(split_page_payload(c.payload))), c.want) << c.payload;
}

// The address rules (find_gc_code, tab labels) have their tables beside the URL parser's.
TEST(PageMessages, GcCodesOfThePage) {
    EXPECT_EQ(page_gc_code(" gc1a "), "GC1A");
    // One character after "GC" is too short for a page's code, yet clean_pgc_codes in the
    // Project-GC import accepts "GC1", so the two rules are not interchangeable.
    EXPECT_EQ(page_gc_code("GC1"), std::nullopt);
    EXPECT_EQ(page_gc_code("XY1234"), std::nullopt);
}

TEST(PageMessages, Profiles) {
    const auto raw = [](const char* text) { return parse_raw_profile(text); };
    EXPECT_FALSE(raw("[]"));
    EXPECT_FALSE(raw("not json"));
    EXPECT_FALSE(raw(R"({"username": 5})"));
    ASSERT_TRUE(raw(R"({"username":"  Anna ","homeLat":47.5,"homeLon":8.25,"other":1})"));
    const auto anna = detected_profile(*raw(R"({"username":"  Anna ","homeLat":47.5,"homeLon":8.25})"));
    ASSERT_TRUE(anna);
    EXPECT_EQ(anna->username, "Anna");
    EXPECT_EQ(anna->home, (std::pair{47.5, 8.25}));
    // A blank name and a home of (0, 0) offer nothing; (0.5, 0) offers the home alone.
    EXPECT_FALSE(detected_profile(*raw(R"({"username":"   ","homeLat":0,"homeLon":0})")));
    const auto home_only = detected_profile(*raw(R"({"username":"   ","homeLat":0.5,"homeLon":0})"));
    ASSERT_TRUE(home_only);
    EXPECT_FALSE(home_only->username);
    EXPECT_TRUE(home_only->home);
    // A latitude past 90 drops the home, and a latitude without its longitude is no home either;
    // with no name beside them nothing is left to offer.
    EXPECT_FALSE(detected_profile(*raw(R"({"username":null,"homeLat":91,"homeLon":0})")));
    EXPECT_FALSE(detected_profile(*raw(R"({"homeLat":10})")));
}

TEST(PageMessages, OpenTabTargets) {
    // The number before the bar is dropped and the address trimmed. Without a bar the whole text
    // is the address, and parsing gives a bare host its final slash.
    EXPECT_EQ(open_tab_target("1700000000000| https://example.org/a "), "https://example.org/a");
    EXPECT_EQ(open_tab_target("http://example.org"), "http://example.org/");
    EXPECT_EQ(open_tab_target("1|javascript:alert(1)"), std::nullopt);
    EXPECT_EQ(open_tab_target("1|file:///etc/passwd"), std::nullopt);
    EXPECT_EQ(open_tab_target("1|/relative"), std::nullopt);
    EXPECT_EQ(open_tab_target("1|"), std::nullopt);
}

TEST(PageMessages, ProjectGcMessages) {
    EXPECT_FALSE(parse_pgc_payload(" |x|3"));
    EXPECT_FALSE(parse_pgc_payload(""));
    const auto one = parse_pgc_payload("clicked_vgps");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->kind, "clicked_vgps");
    EXPECT_FALSE(one->detail);
    EXPECT_FALSE(parse_pgc_payload("error|4")->detail);
    // The last field is a counter and is cut off, so in "error|4" the 4 is no detail, while bars
    // inside the detail stay: "bad|worse".
    const auto three = parse_pgc_payload(" error |bad|worse|7");
    EXPECT_EQ(three->kind, "error");
    EXPECT_EQ(three->detail, "bad|worse");
    EXPECT_EQ(debug_optional(three->detail), R"(Some("bad|worse"))");
}

TEST(PageMessages, Utf16Lengths) {
    EXPECT_EQ(utf16_length("abc"), 3u);
    EXPECT_EQ(utf16_length("\u00E4"), 1u);
    // Beyond U+FFFF a character takes two UTF-16 units, the measure JavaScript's string length
    // uses.
    EXPECT_EQ(utf16_length("\U0001F600"), 2u);
}

TEST(ScriptResults, ValuesAndErrors) {
    EXPECT_EQ(read_script_result(R"({"ok":true,"value":null})"), Json());
    // A missing value reads as null, while 0, false and "" below must come through as themselves
    // and not be taken for missing.
    EXPECT_EQ(read_script_result(R"({"ok":true})"), Json());
    EXPECT_EQ(read_script_result(R"({"ok":true,"value":0})"), Json(0));
    EXPECT_EQ(read_script_result(R"({"ok":true,"value":false})"), Json(false));
    EXPECT_EQ(read_script_result(R"({"ok":true,"value":""})"), Json(""));
    // Turns the outcome into text: a call that does not throw gives "no error", which then fails
    // the comparison instead of passing unnoticed.
    const auto error_of = [](const char* text) {
        try {
            read_script_result(text);
        } catch (const UserError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(error_of(R"({"ok":false,"error":"boom"})"), "Browser-Skriptfehler: boom");
    EXPECT_EQ(error_of(R"({"ok":false,"error":5})"), "Browser-Skriptfehler: Unbekannter JavaScript-Fehler");
    // The number 1 is not the boolean true, so this counts as a failure although a value is
    // present.
    EXPECT_EQ(error_of(R"({"ok":1,"value":2})"), "Browser-Skriptfehler: Unbekannter JavaScript-Fehler");
    EXPECT_EQ(error_of("[1]"), "Browser-Skriptfehler: Unbekannter JavaScript-Fehler");
    EXPECT_EQ(error_of("nope").rfind("Antwort aus dem Browser konnte nicht geparst werden: ", 0), 0u);
}

TEST(PageScripts, ValuesAreJsonLiteralsAndTheChannelIsTheWorldsOwn) {
    SiteOrigins sites;
    // A host unlike the default shows that the scanner takes it from `sites` and writes it in as a
    // quoted literal.
    sites.project_gc = "http://pgc.test";
    const std::string scanner = page_scanner_script(sites);
    EXPECT_NE(scanner.find(R"(host === "pgc.test")"), std::string::npos);
    for (const std::string& s : {scanner, rescan_script(), forced_rescan_script(), profile_reader_script()}) {
        EXPECT_EQ(s.rfind("(function () {", 0), 0u);
        EXPECT_NE(s.find("messageHandlers.srvnPage"), std::string::npos);
        EXPECT_EQ(s.find("document.title ="), std::string::npos);  // the page's title is never a channel
    }
    EXPECT_NE(eval_wrapper_body("return 1;").find("return 1;"), std::string::npos);
}

}  // namespace
}  // namespace sorvane::browser
