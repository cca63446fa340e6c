// Caches whose texts and links are made to break out of the formats: the
// tour and the KML descriptions, parsed as HTML, hold only their templates'
// elements and attributes, every link is a fragment, http(s) or empty, and
// every XML export stays valid.
#include "export_fixture.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <pugixml.hpp>

#include <functional>
#include <set>

namespace sorvane::exports::test {
namespace {

bool safe_href(const std::string& href) {
    return href.empty() || href[0] == '#' || href.rfind("http://", 0) == 0 || href.rfind("https://", 0) == 0;
}

// Names are matched exactly, in lower case as libxml2's HTML parser delivers them. An attribute is
// allowed on any listed element; html_violations narrows onclick, href and style further by their
// values.
struct HtmlRules {
    std::set<std::string> elements;
    std::set<std::string> attributes;
};

// Parses `html` with libxml2's HTML parser and reports every element,
// attribute, handler or link outside the rules.
std::vector<std::string> html_violations(const std::string& html, const HtmlRules& rules) {
    std::vector<std::string> found;
    // The HTML parser recovers from broken markup, so a tag that slipped out of a text turns up as
    // an element in the tree instead of stopping the parse.
    htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc) return {"unparsable"};
    // A std::function, because a lambda held in auto could not call itself by name.
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
        for (xmlNodePtr n = node; n; n = n->next) {
            // Text nodes are passed over, so properly escaped markup such as &lt;script&gt; counts
            // as text and is not reported.
            if (n->type != XML_ELEMENT_NODE) continue;
            const std::string name = reinterpret_cast<const char*>(n->name);
            if (!rules.elements.count(name)) found.push_back("element " + name);
            for (xmlAttrPtr a = n->properties; a; a = a->next) {
                const std::string attr = reinterpret_cast<const char*>(a->name);
                // Returns an allocated copy, or null for an attribute without a value; it is
                // copied into a string before xmlFree releases it.
                xmlChar* v = xmlNodeListGetString(doc, a->children, 1);
                const std::string value = v ? reinterpret_cast<const char*>(v) : "";
                xmlFree(v);
                if (!rules.attributes.count(attr)) found.push_back("attribute " + attr + "=" + value);
                // Being in the attribute set is not enough for onclick: it must sit on a button
                // and hold exactly this call. One attribute can therefore add two findings, one
                // for its name and one for its value.
                if (attr == "onclick" && !(name == "button" && value == "window.print()")) found.push_back("handler " + value);
                if (attr == "href" && !safe_href(value)) found.push_back("href " + value);
                if (attr == "style" && value.rfind("background:#", 0) != 0) found.push_back("style " + value);
            }
            walk(n->children);
        }
    };
    walk(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return found;
}

// GoogleTest builds a new fixture object for each test, so codes starts empty and ends up with six
// entries: five made here and one imported.
class HostileDataTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        const std::vector<std::string> texts = {"<script>alert(1)</script>", "\"><img src=x onerror=alert(1)>", "]]>",
                                                "&amp;", "x]]><script>alert(2)</script>"};
        // Paired with texts by index; a text added above needs a link here too, or urls[i] runs
        // past the end.
        const std::vector<std::string> urls = {"javascript:alert(1)", " JaVaScRiPt:alert(1)", "java\nscript:alert(1)",
                                               "file:///etc/passwd", "data:text/html,<script>alert(1)</script>"};
        for (size_t i = 0; i < texts.size(); ++i) {
            // The text is the cache code as well, so it also reaches the places where an export
            // writes codes, such as names and fragment links.
            const std::string code = texts[i];
            codes.push_back(code);
            // ?1 is bound once and fills many columns, found_date included; placed_by gets a
            // different value from owner.
            conn()
                .prepare("INSERT INTO caches (gc_code, name, cache_type, container, owner, placed_by, url, "
                         "personal_note, encoded_hints, short_description, user_data_1, found_date, lat, lon) "
                         "VALUES (?1, ?1, ?1, ?1, ?1, ?2, ?3, ?1, ?1, ?1, ?1, ?1, 50, 8)")
                .bind(1, code)
                .bind(2, "placer " + code)
                .bind(3, urls[i])
                .run();
            // The waypoint code is the cache's text plus W, and ?1 doubles as the parent code that
            // ties it to its cache.
            conn()
                .prepare("INSERT INTO waypoints (code, parent_gc_code, name, waypoint_type, comment, url, lat, lon) "
                         "VALUES (?1 || 'W', ?1, ?1, ?1, ?1, ?2, 50, 8)")
                .bind(1, code)
                .bind(2, urls[i])
                .run();
        }
        t.ok("import_gpx_files", {{"paths", {sorvane::testing::shared_testdata("gpsbabel/gc/GCGCA8_nasty.gpx").string()}}});
        codes.push_back("GCGCA8");
    }
    // args is taken by value, so adding the path and codes leaves the caller's object alone.
    Json export_to(const std::string& command, const std::string& file, Json args = Json::object()) {
        args["path"] = out(file);
        args["gcCodes"] = codes;
        return t.ok(command, args);
    }
    std::vector<std::string> codes;
};

TEST_F(HostileDataTest, TheTourHoldsOnlyItsTemplate) {
    export_to("export_html_tour_file", "tour.html", {{"title", "<script>x</script>"}, {"lang", "de"}});
    // script and img are missing on purpose: the texts above contain both, so an unescaped one is
    // reported.
    const HtmlRules rules{{"html", "head", "meta", "title", "style", "body", "div", "header", "h1", "button", "table",
                           "thead", "tbody", "tr", "th", "td", "a", "span", "article", "b", "strong", "br"},
                          {"lang", "charset", "name", "content", "class", "href", "style", "id", "target", "rel",
                           "onclick"}};
    EXPECT_EQ(html_violations(read_file(out("tour.html")), rules), std::vector<std::string>{});
}

TEST_F(HostileDataTest, KmlDescriptionsHoldOnlyTheirTemplate) {
    // The "]]>" in the document name would end a CDATA section early if it were written raw.
    export_to("export_kml_file", "caches.kml", {{"docName", "]]><x>"}, {"lang", "en"}});
    EXPECT_EQ(kml_schema_errors(out("caches.kml")), "");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(out("caches.kml").c_str()));
    // html and body are listed for the wrapper added around each description below.
    const HtmlRules rules{{"html", "body", "p", "b", "br", "a"}, {"href"}};
    int placemarks = 0;
    // KML elements are in a namespace, and pugixml's XPath matches prefixes literally;
    // local-name() finds them with or without one.
    for (const pugi::xpath_node& d : doc.select_nodes("//*[local-name()='description']")) {
        const std::string html = d.node().text().get();
        EXPECT_EQ(html_violations("<html><body>" + html + "</body></html>", rules), std::vector<std::string>{}) << html;
        ++placemarks;
    }
    // Without this, a query that matched nothing would pass the loop unnoticed.
    EXPECT_GT(placemarks, 10);
}

TEST_F(HostileDataTest, GeoJsonLinksAreHttpOrEmpty) {
    export_to("export_geojson_file", "caches.geojson");
    const Json doc = parse_json_strict(read_file(out("caches.geojson")));
    int caches = 0;
    for (const Json& f : doc["features"]) {
        if (f["properties"]["kind"] != "cache") continue;
        EXPECT_TRUE(safe_href(f["properties"]["url"].get<std::string>())) << f["properties"]["url"];
        ++caches;
    }
    // The five rows from SetUp plus the imported GCGCA8.
    EXPECT_EQ(caches, 6);
}

TEST_F(HostileDataTest, XmlExportsStayValid) {
    export_to("export_gpx_file", "all.gpx");
    export_to("export_ggz_file", "caches.ggz");
    export_to("export_kml_file", "caches.kmz", {{"docName", "x"}, {"lang", "de"}});
    EXPECT_EQ(gpx_schema_errors(out("all.gpx")), "");
    // The schema check takes a path, so the first data file is unpacked to disk; entry 0 is GPX
    // because the index comes last.
    write_file(out("ggz.gpx"), read_zip(out("caches.ggz"))[0].data);
    EXPECT_EQ(gpx_schema_errors(out("ggz.gpx")), "");
    write_file(out("doc.kml"), read_zip(out("caches.kmz"))[0].data);
    EXPECT_EQ(kml_schema_errors(out("doc.kml")), "");
    pugi::xml_document index;
    const std::string text = read_zip(out("caches.ggz")).back().data;
    EXPECT_TRUE(index.load_buffer(text.data(), text.size()));
    // The POI lines keep their four fields.
    export_to("export_garmin_poi_csv_file", "poi.csv");
    // HEADERS=NO makes the first line count as data. Six caches and the five waypoints from SetUp
    // give 11, and a line break that split a record would raise the count.
    const ToolRun r = run_tool("ogrinfo -ro -al -so -oo HEADERS=NO " + shell_quoted(out("poi.csv")));
    EXPECT_NE(r.output.find("Feature Count: 11"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace sorvane::exports::test
