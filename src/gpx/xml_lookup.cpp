#include "gpx/xml_lookup.h"

#include "gpx/text.h"

#include <cstring>

namespace sorvane::gpx {
namespace {

bool is_text(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

}  // namespace

std::string_view local_name(pugi::xml_node node) {
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(name);
}

pugi::xml_node child_element(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && local_name(child) == name) return child;
    return {};
}

std::string_view first_child_text(pugi::xml_node element) {
    const pugi::xml_node first = element.first_child();
    return is_text(first) ? std::string_view(first.value()) : std::string_view();
}

std::optional<std::string> element_text(pugi::xml_node element) {
    std::string joined;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (is_text(child) || child.type() == pugi::node_comment)
            joined += child.value();
        else if (child.type() == pugi::node_element)
            joined += first_child_text(child);
    }
    repair_utf8(joined);
    const std::string_view trimmed = trim_unicode(joined);
    if (trimmed.empty()) return std::nullopt;
    if (trimmed.size() == joined.size()) return joined;
    return std::string(trimmed);
}

std::optional<std::string> child_text(pugi::xml_node node, std::string_view name) {
    const pugi::xml_node child = child_element(node, name);
    if (!child) return std::nullopt;
    return element_text(child);
}

std::optional<std::string_view> attribute_value(pugi::xml_node element, std::string_view name) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute())
        if (attribute.name() == name) return std::string_view(attribute.value());
    return std::nullopt;
}

std::optional<std::string> trimmed_attribute(pugi::xml_node element, std::string_view name) {
    const auto value = attribute_value(element, name);
    if (!value) return std::nullopt;
    std::string text(*value);
    repair_utf8(text);
    const std::string_view trimmed = trim_unicode(text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

}  // namespace sorvane::gpx
