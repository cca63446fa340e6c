#include "db/fts/plain_text.h"

#include "util/unicode_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

namespace sorvane::fts {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool can_start_tag(char c) { return is_ascii_letter(c) || c == '/' || c == '!' || c == '?'; }

bool is_ascii_alnum(char c) { return is_ascii_letter(c) || (c >= '0' && c <= '9'); }

// The elements that stand on lines of their own, and table cells, sorted: the
// interface's htmlToText sets the same ones apart.
constexpr std::string_view kSeparatingElements[] = {
    "address", "article", "aside", "blockquote", "br", "caption", "center", "dd", "details", "dialog", "div",
    "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6",
    "header", "hgroup", "hr", "legend", "li", "main", "menu", "nav", "ol", "p", "pre", "section", "summary",
    "table", "tbody", "td", "tfoot", "th", "thead", "tr", "ul",
};

// Whether the tag after a "<" opens or closes one of those elements.
bool separates(std::string_view tag) {
    if (tag.starts_with('/')) tag.remove_prefix(1);
    char name[12];
    std::size_t length = 0;
    for (; length < tag.size() && is_ascii_alnum(tag[length]); ++length) {
        if (length == sizeof name) return false;
        const char c = tag[length];
        name[length] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return std::binary_search(std::begin(kSeparatingElements), std::end(kSeparatingElements),
                              std::string_view(name, length));
}

// Drops tags. Where an element that stands on lines of its own, a line break
// or a table cell begins or ends, one blank stands for the tag; any other tag
// ("W<b>or</b>t", a comment) leaves its neighbours together, as a reader sees
// them. A "<" that cannot start a tag, or that no later ">" closes, is kept as
// a character, as is a ">" outside a tag: plain text such as "a < b" or "3 > 2"
// keeps all of its words.
std::string strip_tags(std::string_view text) {
    const std::size_t last_close = text.rfind('>');
    std::string out;
    out.reserve(text.size());
    bool inside_tag = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inside_tag) {
            inside_tag = c != '>';
            continue;
        }
        if (c == '<' && i + 1 < text.size() && can_start_tag(text[i + 1]) && last_close != std::string_view::npos &&
            last_close > i) {
            if (separates(text.substr(i + 1))) out += ' ';
            inside_tag = true;
            continue;
        }
        out += c;
    }
    return out;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out.append(to);
    }
    out.append(text, pos);
    return out;
}

// "&#DDD;" or "&#xHHH;" at the start of `text`: the character and the length
// of the reference. Only characters that may stand in a text qualify.
std::optional<std::pair<UChar32, std::size_t>> numeric_reference(std::string_view text) {
    if (text.size() < 4 || text[0] != '&' || text[1] != '#') return std::nullopt;
    std::size_t pos = 2;
    const bool hex = text[pos] == 'x' || text[pos] == 'X';
    if (hex) ++pos;
    const std::size_t digits_start = pos;
    uint32_t value = 0;
    for (; pos < text.size() && pos - digits_start < 8; ++pos) {
        const char c = text[pos];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else break;
        value = value * (hex ? 16 : 10) + digit;
    }
    if (pos == digits_start || pos >= text.size() || text[pos] != ';') return std::nullopt;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return std::make_pair(static_cast<UChar32>(value), pos + 1);
}

// "&lt;", "&gt;", "&quot;", "&apos;" and numeric references, in one pass.
std::string decode_remaining_entities(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const std::string_view rest = text.substr(i);
        bool decoded = false;
        for (const auto& [name, character] : kNamed) {
            if (rest.starts_with(name)) {
                out += character;
                i += name.size();
                decoded = true;
                break;
            }
        }
        if (decoded) continue;
        if (const auto reference = numeric_reference(rest)) {
            append_utf8(out, reference->first);
            i += reference->second;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// "&nbsp;" first and "&amp;" second, each over the whole text, so that
// "&amp;lt;" reads as "<" as it always has in stored indexes.
std::string decode_entities(std::string text) {
    if (text.find('&') == std::string::npos) return text;
    text = replace_all(text, "&nbsp;", " ");
    text = replace_all(text, "&amp;", "&");
    return decode_remaining_entities(text);
}

}  // namespace

std::string html_to_plain_text(std::string_view html) {
    const std::string words = fold_white_space(lower_case_full(decode_entities(strip_tags(html))));
    if (words.empty()) return {};
    std::string framed;
    framed.reserve(words.size() + 2);
    framed += ' ';
    framed += words;
    framed += ' ';
    return framed;
}

}  // namespace sorvane::fts
