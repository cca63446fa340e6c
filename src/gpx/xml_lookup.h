#pragma once
// Namespace-blind lookups in a pugixml tree, as the GPX reader uses them:
// elements are matched by their local name (prefix and namespace ignored),
// attributes only when they carry no prefix.
#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace sorvane::gpx {

// The element name without its prefix ("groundspeak:cache" -> "cache").
std::string_view local_name(pugi::xml_node node);

// The texts of the element's direct children joined in document order: text
// and CDATA give their text, a comment its text, a child element the text of its
// own first child when that is text. Repaired to valid UTF-8, trimmed; an empty
// result is absent.
std::optional<std::string> element_text(pugi::xml_node element);

// The direct child elements of one element with their local names, read once
// for the many lookups of a record.
class ChildElements {
public:
    explicit ChildElements(pugi::xml_node parent);
    // The first child element whose local name equals `name` exactly (case-sensitive).
    pugi::xml_node first(std::string_view name) const;
    // element_text of first(name); absent without such a child.
    std::optional<std::string> text(std::string_view name) const { return element_text(first(name)); }

private:
    std::vector<std::pair<std::string_view, pugi::xml_node>> children_;
};

// The value of the unprefixed attribute `name`, untrimmed; absent when missing.
std::optional<std::string_view> attribute_value(pugi::xml_node element, std::string_view name);
// The same, trimmed; absent when missing or empty after trimming.
std::optional<std::string> trimmed_attribute(pugi::xml_node element, std::string_view name);

// The text of the element's first child when that is a text node, else empty.
std::string_view first_child_text(pugi::xml_node element);

// Calls visit(element, local_name(element)) for the node itself (when an
// element) and every element below it, in document order. When visit returns
// a bool, false means: do not go below this element.
template <typename Visit>
void for_each_element_in_subtree(pugi::xml_node root, Visit&& visit) {
    const auto visit_descends = [&](pugi::xml_node element) {
        if constexpr (std::is_same_v<decltype(visit(element, local_name(element))), bool>)
            return visit(element, local_name(element));
        else
            return visit(element, local_name(element)), true;
    };
    if (root.type() == pugi::node_element && !visit_descends(root)) return;
    pugi::xml_node node = root.first_child();
    while (node && node != root) {
        const bool descend = node.type() != pugi::node_element || visit_descends(node);
        if (pugi::xml_node child = descend ? node.first_child() : pugi::xml_node()) {
            node = child;
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        if (node != root) node = node.next_sibling();
    }
}

}  // namespace sorvane::gpx
