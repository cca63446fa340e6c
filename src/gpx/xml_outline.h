#pragma once
// The element children of a document's root element, found by a light scan of
// the markup, so that a large file can be parsed one child at a time instead of
// as one tree of the whole file (a tree costs about as much memory as the file).
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace sorvane::gpx {

struct ElementSpan {
    std::size_t begin = 0;  // the "<" of the start tag
    std::size_t end = 0;    // just after the ">" of the end tag
};

// The spans of the root's child elements, in order, when the document has the
// plain shape: a prolog of white space, XML declaration, processing
// instructions and comments; one root element with start and end tag whose
// local name is not "wpt"; an epilog of white space, processing instructions
// and comments. Absent for anything else (including every malformed or unusual
// document): the caller then parses the whole text as one tree, which gives
// the same records and the reader's own errors.
std::optional<std::vector<ElementSpan>> root_child_elements(std::string_view text);

}  // namespace sorvane::gpx
