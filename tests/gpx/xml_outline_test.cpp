/*
 * Checks how the child elements of an XML root are located in the raw text, and that unusual
 * documents are declined as a whole. children_of asks for all spans of a complete text, while
 * children_in_pieces drives a RootChildScan that is fed through a callback. Both write their
 * result in the same bracket notation, so the piecewise scan can be compared directly with the one
 * over the full text.
 */
#include "gpx/xml_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace sorvane::gpx {
namespace {

// The children as texts, or "(whole)" when the document is parsed as one tree.
std::string children_of(const std::string& document) {
    const auto spans = root_child_elements(document);
    // No result differs from an empty one: "<gpx></gpx>" gives an empty string, "<gpx/>" gives
    // "(whole)".
    if (!spans) return "(whole)";
    std::string out;
    for (const ElementSpan& span : *spans) out += "[" + document.substr(span.begin, span.end - span.begin) + "]";
    return out;
}

TEST(XmlOutline, ChildrenOfPlainDocuments) {
    // Tags inside quoted attribute values, CDATA, comments and processing instructions must not
    // open or close a child. Text and comments between the children are not reported.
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

// Used by both the full-text test and the piecewise one, so an entry added here is tried in each.
const char* const kUnusualDocuments[] = {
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
};

TEST(XmlOutline, EverythingUnusualIsLeftToTheWholeTree) {
    for (const char* document : kUnusualDocuments) EXPECT_EQ(children_of(document), "(whole)") << document;
}

// The children as children_of gives them, the document arriving `piece` bytes at a time.
std::string children_in_pieces(const std::string& document, std::size_t piece) {
    // Counts the bytes handed over so far. With 10 bytes and pieces of 4 the callback appends 4, 4
    // and 2, then returns false to signal the end.
    std::size_t handed = 0;
    RootChildScan scan([&](std::string& text, std::size_t) {
        if (handed == document.size()) return false;
        const std::size_t n = std::min(piece, document.size() - handed);
        text.append(document, handed, n);
        handed += n;
        return true;
    });
    std::string out;
    for (;;) {
        ElementSpan child;
        switch (scan.next(child)) {
            case RootChildScan::Step::Child:
                // Copied before the release, after which the text up to child.end may be gone.
                out += "[" + std::string(scan.text(child.begin, child.end)) + "]";
                scan.release_before(child.end);  // what the caller no longer needs goes
                break;
            case RootChildScan::Step::End: return out;
            // Drops the children already collected: in "<gpx><a/></gpx>junk" the trouble only
            // comes after a complete child.
            case RootChildScan::Step::Unusual: return "(whole)";
        }
    }
}

TEST(XmlOutline, PiecesOfAnySizeGiveTheChildrenOfTheWholeText) {
    std::vector<std::string> documents(std::begin(kUnusualDocuments), std::end(kUnusualDocuments));
    for (const char* document : {
             "<?xml version='1.0'?>\n<!-- c --><?pi x?>\n<g:gpx xmlns:g='u'> text <a><b/></a></g:gpx>\n<!-- end -->\n",
             "<gpx><wpt name='a>b' c=\"</wpt>\"><x/></wpt>\n<wpt/><wpt></wpt ></gpx>",
             "<gpx><wpt><![CDATA[</wpt><wpt>]]><!-- </wpt> --><?p </wpt>?></wpt></gpx>",
             "<gpx><!-- between --><![CDATA[x]]><a></a ></gpx >",
             "<gpx></gpx>",
             "<gpx><a/></gpx>\n<!-- c",
             "<gpx><a/></gpx><",
         })
        documents.emplace_back(document);
    // A piece of 1 puts a boundary inside every longer token, and size + 1 offers more room than
    // there is text. The + 1 also gives the empty document one round.
    for (const std::string& document : documents)
        for (std::size_t piece = 1; piece <= document.size() + 1; ++piece)
            EXPECT_EQ(children_in_pieces(document, piece), children_of(document)) << document << " in pieces of " << piece;
}

TEST(XmlOutline, OnlyTheTextAroundTheChildrenIsKeptAsOutside) {
    RootChildScan scan(std::string_view("<?xml version='1.0'?><gpx a='1'>\n<wpt/>\n<!-- c -->\n<wpt>x</wpt>\n</gpx>\n"));
    ElementSpan child;
    // The body is empty because only the side effect counts: outside() is read once the scan has
    // gone through all children.
    while (scan.next(child) == RootChildScan::Step::Child) {
    }
    // The line breaks before and after a child both stay, hence two in a row where each wpt stood.
    EXPECT_EQ(scan.outside(), "<?xml version='1.0'?><gpx a='1'>\n\n<!-- c -->\n\n</gpx>\n");
}

}  // namespace
}  // namespace sorvane::gpx
