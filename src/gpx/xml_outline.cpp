#include "gpx/xml_outline.h"

namespace sorvane::gpx {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_name_start(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || u >= 0x80;
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ >= text_.size(); }
    bool starts_with(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }
    std::size_t pos() const { return pos_; }

    void skip_space() {
        while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
    }
    // Moves just past `terminator`; false when it never comes.
    bool skip_past(std::string_view terminator) {
        const std::size_t found = text_.find(terminator, pos_);
        if (found == npos) return false;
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
                if (close == npos) return false;
                pos_ = close;
            }
            ++pos_;
        }
        if (pos_ >= text_.size()) return false;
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
            } else if (pos_ + 1 < text_.size() && is_name_start(text_[pos_ + 1])) {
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
        if (found == npos) return false;
        pos_ = found;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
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

std::optional<std::vector<ElementSpan>> root_child_elements(std::string_view text) {
    Scanner scan(text);
    if (!skip_misc(scan) || scan.at_end() || !scan.starts_with("<") || scan.pos() + 1 >= text.size() ||
        !is_name_start(text[scan.pos() + 1]))
        return std::nullopt;
    std::string_view root;
    bool self_closing = false;
    if (!scan.start_tag(root, self_closing) || self_closing || local_part(root) == "wpt") return std::nullopt;

    std::vector<ElementSpan> children;
    for (;;) {
        if (!scan.skip_to_markup()) return std::nullopt;
        if (scan.starts_with("</")) {
            std::string_view name;
            if (!scan.end_tag(name) || name != root) return std::nullopt;
            break;
        }
        if (scan.starts_with("<!") || scan.starts_with("<?")) {
            if (!scan.skip_comment_pi_or_cdata(true)) return std::nullopt;
            continue;
        }
        const std::size_t begin = scan.pos();
        if (begin + 1 >= text.size() || !is_name_start(text[begin + 1]) || !scan.element()) return std::nullopt;
        children.push_back({begin, scan.pos()});
    }
    if (!skip_misc(scan) || !scan.at_end()) return std::nullopt;
    return children;
}

}  // namespace sorvane::gpx
