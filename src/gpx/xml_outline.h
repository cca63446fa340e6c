#pragma once
// The element children of a document's root element, found by a light scan of
// the markup, so that a large file can be parsed one child at a time instead of
// as one tree of the whole file (a tree costs about as much memory as the file).
// The scan works on text that arrives in pieces and keeps only what its
// caller still needs.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::gpx {

struct ElementSpan {
    std::size_t begin = 0;  // the "<" of the start tag
    std::size_t end = 0;    // just after the ">" of the end tag
};

// The root's children one at a time, when the document has the plain shape: a
// prolog of white space, XML declaration, processing instructions and comments;
// one root element with start and end tag whose local name is not "wpt"; an
// epilog of white space, processing instructions and comments. Anything else
// (including every malformed or unusual document) is Unusual, possibly after
// some children: the caller then parses the whole text as one tree, which gives
// the same records and the reader's own errors.
class RootChildScan {
public:
    // Appends at least `at_least` more bytes of the document to `text`; false
    // when there are no more.
    using Refill = std::function<bool(std::string& text, std::size_t at_least)>;

    explicit RootChildScan(Refill refill);
    // A document that is all there: scanned where it lies, never copied.
    explicit RootChildScan(std::string_view whole);

    enum class Step { Child, End, Unusual };
    // Child: `child` is the next child (offsets in the document). End: the
    // root and the epilog are done.
    Step next(ElementSpan& child);

    // Text of the document from `begin` (at least the begin of the oldest
    // child not yet released) to `end` (at most that of the last child).
    std::string_view text(std::size_t begin, std::size_t end) const;
    // The text before `offset` is no longer needed.
    void release_before(std::size_t offset);

    // Every byte outside the children seen so far, in order: prolog, root
    // start tag, what stands between the children, root end tag, epilog.
    const std::string& outside() const { return outside_; }
    // Offset just after the last child or tag scanned.
    std::size_t scanned() const { return pos_; }

private:
    enum class State { Prolog, Children, Done };
    enum class Outcome { Moved, Child, End, NeedMore, Unusual };
    std::string_view window() const;
    Outcome step(ElementSpan& child);
    void keep_outside(std::size_t until);

    Refill refill_;
    std::string owned_;      // the pieces not released yet, when they arrive in pieces
    std::string_view whole_;  // the document, when it is all there
    std::size_t base_ = 0;   // offset of owned_'s first byte
    std::size_t pos_ = 0;
    bool more_ = true;
    State state_ = State::Prolog;
    std::string root_;
    std::string outside_;
};

// All children of a document that is all there; absent when it is Unusual.
std::optional<std::vector<ElementSpan>> root_child_elements(std::string_view text);

}  // namespace sorvane::gpx
