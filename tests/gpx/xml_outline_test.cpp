#include "gpx/xml_outline.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane::gpx {
namespace {

// The children as texts, or "(whole)" when the document is parsed as one tree.
std::string children_of(const std::string& document) {
    const auto spans = root_child_elements(document);
    if (!spans) return "(whole)";
    std::string out;
    for (const ElementSpan& span : *spans) out += "[" + document.substr(span.begin, span.end - span.begin) + "]";
    return out;
}

TEST(XmlOutline, ChildrenOfPlainDocuments) {
    const struct {
        const char* document;
        const char* children;
    } cases[] = {
        {"<gpx><wpt a='1'/>\n<wpt>x</wpt></gpx>", "[<wpt a='1'/>][<wpt>x</wpt>]"},
        {"<?xml version='1.0'?>\n<!-- c --><?pi x?>\n<g:gpx xmlns:g='u'> text <a><b/></a></g:gpx>\n<!-- end -->\n",
         "[<a><b/></a>]"},
        {"<gpx><wpt name='a>b' c=\"</wpt>\"><x/></wpt></gpx>", "[<wpt name='a>b' c=\"</wpt>\"><x/></wpt>]"},
        {"<gpx><wpt><![CDATA[</wpt><wpt>]]><!-- </wpt> --><?p </wpt>?></wpt></gpx>",
         "[<wpt><![CDATA[</wpt><wpt>]]><!-- </wpt> --><?p </wpt>?></wpt>]"},
        {"<gpx><!-- between --><![CDATA[x]]><a></a ></gpx >", "[<a></a >]"},
        {"<gpx></gpx>", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(children_of(c.document), c.children) << c.document;
}

TEST(XmlOutline, EverythingUnusualIsLeftToTheWholeTree) {
    for (const char* document : {
             "<!DOCTYPE gpx><gpx><a/></gpx>",        // refused by the whole parse
             "<wpt lat='1' lon='2'><name>x</name></wpt>",  // the root itself is read
             "<x:wpt><a/></x:wpt>",
             "<gpx/>",
             "junk<gpx><a/></gpx>",
             "<gpx><a/></gpx>junk",
             "<gpx><a/></gpx><gpx><b/></gpx>",
             "<gpx><a/></gpy>",
             "<gpx><a>",
             "<gpx><a b='1></a></gpx>",
             "<gpx><!-- open",
             "<gpx>< a/></gpx>",
             "<gpx><a><!DOCTYPE x></a></gpx>",
             "",
             "   ",
         })
        EXPECT_EQ(children_of(document), "(whole)") << document;
}

}  // namespace
}  // namespace sorvane::gpx
