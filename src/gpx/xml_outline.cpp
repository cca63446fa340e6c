#include "gpx/xml_outline.h"

#include <algorithm>

namespace sorvane::gpx {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// Pieces asked for at once; more while one element is longer than what is held.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// A child (or a text between children) longer than this leaves the document
// to the whole tree, so that no file makes the pieces held grow without end.
constexpr std::size_t kMaxStepBytes = std::size_t{256} << 20;

// More text than this between the children (it is kept to be parsed at the
// end) leaves the document to the whole tree.
constexpr std::size_t kMaxOutsideBytes = std::size_t{16} << 20;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_name_start(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || u >= 0x80;
}

// A scan over the text held so far. Whenever it looks at or past the end of
// that text it is starved: what it found may change once more text comes.
class Scanner {
public:
    Scanner(std::string_view text, std::size_t pos) : text_(text), pos_(pos) {}

    bool starved() const { return starved_; }
    std::size_t pos() const { return pos_; }

    bool at_end() {
        if (pos_ < text_.size()) return false;
        starved_ = true;
        return true;
    }
    char at(std::size_t i) {
        if (i < text_.size()) return text_[i];
        starved_ = true;
        return '\0';
    }
    bool starts_with(std::string_view s) {
        const std::string_view rest = text_.substr(pos_);
        if (rest.size() >= s.size()) return rest.substr(0, s.size()) == s;
        if (s.substr(0, rest.size()) == rest) starved_ = true;
        return false;
    }

    void skip_space() {
        while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
        if (pos_ >= text_.size()) starved_ = true;
    }
    // Moves just past `terminator`; false when it never comes.
    bool skip_past(std::string_view terminator) {
        const std::size_t found = text_.find(terminator, pos_);
        if (found == npos) return starve();
        pos_ = found + terminator.size();
        return true;
    }
    // At "<!--", "<?" or "<![CDATA[": moves past it; false when it is none of these or unterminated.
    bool skip_comment_pi_or_cdata(bool cdata_allowed) {
        if (starts_with("<!--")) return skip_past("-->");
        if (starts_with("<?")) return skip_past("?>");
        if (cdata_allowed && starts_with("<![CDATA[")) return skip_past("]]>");
        return false;
    }
    // At "<" + name: moves past the start tag, quotes respected. Gives the name
    // and whether the tag closes itself; false when unterminated.
    bool start_tag(std::string_view& name, bool& self_closing) {
        const std::size_t name_begin = ++pos_;
        while (pos_ < text_.size() && !is_space(text_[pos_]) && text_[pos_] != '/' && text_[pos_] != '>') ++pos_;
        name = text_.substr(name_begin, pos_ - name_begin);
        while (pos_ < text_.size() && text_[pos_] != '>') {
            const char c = text_[pos_];
            if (c == '"' || c == '\'') {
                const std::size_t close = text_.find(c, pos_ + 1);
                if (close == npos) return starve();
                pos_ = close;
            }
            ++pos_;
        }
        if (pos_ >= text_.size()) return starve();
        self_closing = text_[pos_ - 1] == '/';
        ++pos_;
        return true;
    }
    // At "</": moves past the end tag and gives its name.
    bool end_tag(std::string_view& name) {
        const std::size_t name_begin = pos_ + 2;
        if (!skip_past(">")) return false;
        name = text_.substr(name_begin, pos_ - 1 - name_begin);
        while (!name.empty() && is_space(name.back())) name.remove_suffix(1);
        return true;
    }
    // At the "<" of a start tag: moves past the whole element.
    bool element() {
        int depth = 0;
        do {
            if (!skip_to_markup()) return false;
            if (starts_with("</")) {
                std::string_view name;
                if (!end_tag(name)) return false;
                --depth;
            } else if (starts_with("<!") || starts_with("<?")) {
                if (!skip_comment_pi_or_cdata(true)) return false;
            } else if (is_name_start(at(pos_ + 1))) {
                std::string_view name;
                bool self_closing = false;
                if (!start_tag(name, self_closing)) return false;
                if (!self_closing) ++depth;
            } else {
                return false;
            }
        } while (depth > 0);
        return true;
    }
    bool skip_to_markup() {
        const std::size_t found = text_.find('<', pos_);
        if (found == npos) return starve();
        pos_ = found;
        return true;
    }

private:
    bool starve() {
        starved_ = true;
        return false;
    }

    std::string_view text_;
    std::size_t pos_;
    bool starved_ = false;
};

std::string_view local_part(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == npos ? name : name.substr(colon + 1);
}

// White space, processing instructions and comments up to the next element or the end.
bool skip_misc(Scanner& scan) {
    for (;;) {
        scan.skip_space();
        if (scan.at_end() || !(scan.starts_with("<?") || scan.starts_with("<!--"))) return true;
        if (!scan.skip_comment_pi_or_cdata(false)) return false;
    }
}

}  // namespace

RootChildScan::RootChildScan(Refill refill) : refill_(std::move(refill)) {}

RootChildScan::RootChildScan(std::string_view whole) : whole_(whole), more_(false) {}

std::string_view RootChildScan::window() const { return refill_ ? std::string_view(owned_) : whole_; }

std::string_view RootChildScan::text(std::size_t begin, std::size_t end) const {
    return window().substr(begin - base_, end - begin);
}

void RootChildScan::release_before(std::size_t offset) {
    if (!refill_ || offset <= base_) return;
    owned_.erase(0, offset - base_);
    base_ = offset;
}

void RootChildScan::keep_outside(std::size_t until) {
    outside_.append(window().substr(pos_ - base_, until - pos_));
    pos_ = until;
}

RootChildScan::Outcome RootChildScan::step(ElementSpan& child) {
    const std::string_view text = window();
    Scanner scan(text, pos_ - base_);
    const auto absolute = [&] { return base_ + scan.pos(); };
    Outcome outcome = Outcome::Unusual;
    State then = state_;
    switch (state_) {
        case State::Prolog: {
            std::string_view root;
            bool self_closing = false;
            if (skip_misc(scan) && !scan.at_end() && scan.starts_with("<") && is_name_start(scan.at(scan.pos() + 1)) &&
                scan.start_tag(root, self_closing) && !self_closing && local_part(root) != "wpt") {
                root_ = root;
                then = State::Children;
                outcome = Outcome::Moved;
            }
            break;
        }
        case State::Children: {
            if (!scan.skip_to_markup()) break;
            std::string_view name;
            if (scan.starts_with("</")) {
                if (scan.end_tag(name) && name == root_) {
                    then = State::Done;
                    outcome = Outcome::Moved;
                }
            } else if (scan.starts_with("<!") || scan.starts_with("<?")) {
                if (scan.skip_comment_pi_or_cdata(true)) outcome = Outcome::Moved;
            } else {
                child.begin = absolute();
                if (is_name_start(scan.at(scan.pos() + 1)) && scan.element()) outcome = Outcome::Child;
            }
            break;
        }
        case State::Done:
            if (skip_misc(scan) && scan.at_end()) outcome = Outcome::End;
            break;
    }
    if (scan.starved() && more_) return Outcome::NeedMore;
    if (outcome == Outcome::Child) {
        child.end = absolute();
        keep_outside(child.begin);
        pos_ = child.end;
    } else if (outcome != Outcome::Unusual) {
        state_ = then;
        keep_outside(absolute());
    }
    return outcome;
}

RootChildScan::Step RootChildScan::next(ElementSpan& child) {
    for (;;) {
        const Outcome outcome = step(child);
        if (outside_.size() > kMaxOutsideBytes) return Step::Unusual;
        switch (outcome) {
            case Outcome::Child: return Step::Child;
            case Outcome::End: return Step::End;
            case Outcome::Unusual: return Step::Unusual;
            case Outcome::Moved: break;
            case Outcome::NeedMore: {
                const std::size_t held = owned_.size() - (pos_ - base_);
                if (held > kMaxStepBytes) return Step::Unusual;
                if (!refill_(owned_, std::max(kPieceBytes, held))) more_ = false;
                break;
            }
        }
    }
}

std::optional<std::vector<ElementSpan>> root_child_elements(std::string_view text) {
    RootChildScan scan(text);
    std::vector<ElementSpan> children;
    for (;;) {
        ElementSpan child;
        switch (scan.next(child)) {
            case RootChildScan::Step::Child: children.push_back(child); break;
            case RootChildScan::Step::End: return children;
            case RootChildScan::Step::Unusual: return std::nullopt;
        }
    }
}

}  // namespace sorvane::gpx
