// The pocket-query list as the page gives it, the selection by name, and the
// values put into the click script.
#include "browser/pq/pq_links.h"
#include "browser/pq/pq_scripts.h"

#include <gtest/gtest.h>

namespace sorvane::browser::pq {
namespace {

std::vector<std::string> names(const std::vector<PqLink>& links) {
    std::vector<std::string> out;
    for (const auto& l : links) out.push_back(l.name);
    return out;
}

// The address is copied into the second field and not moved, because the third field is still
// built from it.
PqLink link(std::string name, std::string href) { return {std::move(name), href, "https://x.test" + href}; }

TEST(PqLinks, FilterTermsSplitAtCommasAndSemicolons) {
    EXPECT_EQ(split_filter_terms("a; b,c"), (std::vector<std::string>{"a", "b", "c"}));
    // Empty pieces between separators vanish, blanks inside a term stay, and lower-casing reaches
    // beyond ASCII: ÄRGER becomes ärger.
    EXPECT_EQ(split_filter_terms(" ;, Hessen Nord ;;ÄRGER,"), (std::vector<std::string>{"hessen nord", "ärger"}));
    EXPECT_TRUE(split_filter_terms("  ").empty());
}

TEST(PqLinks, SelectionByIncludeAndExcludeTerms) {
    // Two links have no usable name. With "My Finds" excluded, the blank one at /5 is fourth in
    // the result and so becomes PQ #4, not PQ #5.
    const std::vector<PqLink> links{link("Hessen Nord", "/1"), link("", "/2"), link("My Finds", "/3"),
                                    link("HESSEN Süd alt", "/4"), link("  ", "/5")};
    EXPECT_EQ(names(filter_pocket_queries(links, "hessen; finds", "")),
              (std::vector<std::string>{"Hessen Nord", "My Finds", "HESSEN Süd alt"}));
    // An exclude term beats an include term: "HESSEN Süd alt" matches hessen but falls to ALT.
    EXPECT_EQ(names(filter_pocket_queries(links, "hessen", "ALT")), (std::vector<std::string>{"Hessen Nord"}));
    // Without include terms unnamed links are taken and numbered among the selected.
    EXPECT_EQ(names(filter_pocket_queries(links, "", "finds")),
              (std::vector<std::string>{"Hessen Nord", "PQ #2", "HESSEN Süd alt", "PQ #4"}));
    EXPECT_TRUE(filter_pocket_queries(links, "bayern", "").empty());
}

TEST(PqLinks, TheListDropsAddressLessAndRepeatedLinks) {
    // The second row's addresses differ from the first's in letter case alone, the third has none,
    // the fourth has a number for a name and no absHref, and the fifth is no object. Rows one and
    // four remain.
    const Json answer = Json::parse(R"([
        {"name": " Eins ", "href": "/pocket/downloadpq.ashx?g=A", "absHref": "https://x.test/pocket/downloadpq.ashx?g=A"},
        {"name": "Eins nochmal", "href": "/POCKET/downloadpq.ashx?g=a", "absHref": "https://X.TEST/pocket/DOWNLOADPQ.ashx?g=a"},
        {"name": "ohne", "href": "", "absHref": ""},
        {"name": 7, "href": "/pocket/downloadpq.ashx?g=B"},
        "kein Objekt"
    ])");
    const auto links = read_pq_links(answer);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].name, "Eins");
    // A name that is no string is read as empty, which leaves it to the filter below to number it.
    EXPECT_EQ(links[1].name, "");
    EXPECT_EQ(links[1].href, "/pocket/downloadpq.ashx?g=B");
    EXPECT_EQ(names(filter_pocket_queries(links, "", "")), (std::vector<std::string>{"Eins", "PQ #2"}));
    EXPECT_TRUE(read_pq_links(Json::object()).empty());
}

TEST(PqScripts, ValuesEnterTheClickScriptOnlyAsStringLiterals) {
    // Holds what could end a literal early: a quote, the line separator U+2028 and a final
    // backslash.
    const std::string hostile = "x\"; window.stolen = 1; var y = \"\u2028</script>\\";
    const std::string script = pq_link_click_script(hostile, "https://x.test/a?b='c'");
    EXPECT_NE(script.find("var targetHref = " + js_string_literal(hostile) + ";"), std::string::npos);
    EXPECT_EQ(script.find("x\"; window.stolen"), std::string::npos);  // the quote never ends the literal
    // Inside the raw string the escapes are plain text, so ä must come out as the six characters
    // of its escape.
    EXPECT_EQ(js_string_literal("a\"b\\c\u2028\u00e4"), R"("a\"b\\c\u2028\u00e4")");
    EXPECT_EQ(js_string_literal(std::string("\xff", 1)), R"("\ufffd")");
    // Every script returns its own fallback when it throws.
    for (const std::string& s : {pq_page_state_script(), pq_tab_click_script(), pq_panel_state_script(),
                                 pq_links_script(), script}) {
        // rfind with position 0 tests for a prefix.
        EXPECT_EQ(s.rfind("return (function () {", 0), 0u);
        EXPECT_NE(s.find("} catch (e) {\n    return "), std::string::npos);
    }
}

}  // namespace
}  // namespace sorvane::browser::pq
