/*
 * Reads names, texts and attributes straight from a pugixml tree. local_name, first_child_text and
 * attribute_value return views into the tree's own strings, so the tree must outlive them, and
 * ChildElements too, which stores such names. element_text and trimmed_attribute instead go
 * through clean_text and return independent copies.
 */
#include "gpx/xml_lookup.h"

#include "util/unicode_text.h"

namespace sorvane::gpx {
namespace {

bool is_text(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Trimmed and repaired copy; absent when empty.
std::optional<std::string> clean_text(std::string_view text) {
    // Declared outside the branch because text may point into it until the final copy is made.
    std::string owned;
    if (find_invalid_utf8(text) != std::string_view::npos) {
        owned = std::string(text);
        repair_utf8(owned);
        text = owned;
    }
    text = trim_white_space(text);
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

}  // namespace

std::string_view local_name(pugi::xml_node node) {
    const char* name = node.name();
    const char* local = name;
    const char* end = name;
    // Each colon moves the start on, so the last one counts: "a:b:c" gives "c", and a name without
    // a colon comes back whole.
    for (; *end; ++end)
        if (*end == ':') local = end + 1;
    return {local, static_cast<std::size_t>(end - local)};
}

ChildElements::ChildElements(pugi::xml_node parent) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) children_.emplace_back(local_name(child), child);
}

pugi::xml_node ChildElements::first(std::string_view name) const {
    for (const auto& [child_name, child] : children_)
        if (child_name == name) return child;
    return {};
}

std::string_view first_child_text(pugi::xml_node element) {
    const pugi::xml_node first = element.first_child();
    return is_text(first) ? std::string_view(first.value()) : std::string_view();
}

std::optional<std::string> element_text(pugi::xml_node element) {
    pugi::xml_node child = element.first_child();
    if (!child) return std::nullopt;
    // A lone text node needs no joining, so its value goes to clean_text without being copied into
    // joined first.
    if (is_text(child) && !child.next_sibling()) return clean_text(child.value());  // the usual case
    std::string joined;
    for (; child; child = child.next_sibling()) {
        // A text "a", a child element holding "b" and a comment "c" join to "abc"; processing
        // instructions add nothing.
        if (is_text(child) || child.type() == pugi::node_comment)
            joined += child.value();
        else if (child.type() == pugi::node_element)
            joined += first_child_text(child);
    }
    return clean_text(joined);
}

std::optional<std::string_view> attribute_value(pugi::xml_node element, std::string_view name) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute())
        if (attribute.name() == name) return std::string_view(attribute.value());
    return std::nullopt;
}

std::optional<std::string> trimmed_attribute(pugi::xml_node element, std::string_view name) {
    const auto value = attribute_value(element, name);
    return value ? clean_text(*value) : std::nullopt;
}

}  // namespace sorvane::gpx
