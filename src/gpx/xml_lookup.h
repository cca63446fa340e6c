#pragma once
// Namespace-blind lookups in a pugixml tree, as the GPX reader uses them:
// elements are matched by their local name (prefix and namespace ignored),
// attributes only when they carry no prefix.
#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::gpx {

// The element name without its prefix ("groundspeak:cache" -> "cache").
std::string_view local_name(pugi::xml_node node);

// The first direct child element whose local name equals `name` exactly.
pugi::xml_node child_element(pugi::xml_node node, std::string_view name);

// The texts of the element's direct children joined in document order: text
// and CDATA give their text, a comment its text, a child element the text of its
// own first child when that is text. Repaired to valid UTF-8, trimmed; an empty
// result is absent.
std::optional<std::string> element_text(pugi::xml_node element);

// element_text of child_element(node, name); absent without such a child.
std::optional<std::string> child_text(pugi::xml_node node, std::string_view name);

// The value of the unprefixed attribute `name`, untrimmed; absent when missing.
std::optional<std::string_view> attribute_value(pugi::xml_node element, std::string_view name);
// The same, trimmed; absent when missing or empty after trimming.
std::optional<std::string> trimmed_attribute(pugi::xml_node element, std::string_view name);

// The text of the element's first child when that is a text node, else empty.
std::string_view first_child_text(pugi::xml_node element);

// Calls visit(element) for the node itself (when an element) and every element
// below it, in document order.
template <typename Visit>
void for_each_element_in_subtree(pugi::xml_node root, Visit&& visit) {
    if (root.type() == pugi::node_element) visit(root);
    pugi::xml_node node = root.first_child();
    while (node && node != root) {
        if (node.type() == pugi::node_element) visit(node);
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        if (node != root) node = node.next_sibling();
    }
}

}  // namespace sorvane::gpx
