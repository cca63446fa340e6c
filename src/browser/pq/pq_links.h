#pragma once
// The downloadable pocket queries as the page lists them, and their selection
// by the include and exclude terms of the settings.
#include "util/json.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorvane::browser::pq {

struct PqLink {
    std::string name;
    std::string href;     // the attribute's value
    std::string abs_href; // the resolved address
};

// The links script's answer: trimmed texts, page order; an element without
// any address, or with an address (letter case ignored) seen before, is dropped.
// Anything but an array reads as no link.
std::vector<PqLink> read_pq_links(const Json& answer);

// The text split at every "," and ";", pieces trimmed and lower-cased, empty ones dropped.
std::vector<std::string> split_filter_terms(std::string_view text);

// The selected links in page order: with include terms only a named link
// holding one of them; then none holding an exclude term. An unnamed survivor
// is called "PQ #n" by its place among the survivors.
std::vector<PqLink> filter_pocket_queries(const std::vector<PqLink>& links, std::string_view name_include,
                                          std::string_view name_exclude);

}  // namespace sorvane::browser::pq
