/*
 * Turns the link script's JSON answer into a list of links without duplicates and selects from it
 * by terms separated by commas or semicolons. read_pq_links makes the list, and
 * filter_pocket_queries narrows it with the terms split_filter_terms cuts from the settings.
 * Addresses, names and terms are lower-cased before they are compared. No state is kept between
 * calls.
 */
#include "browser/pq/pq_links.h"

#include "util/unicode_text.h"

#include <algorithm>
#include <unordered_set>

namespace sorvane::browser::pq {

namespace {

std::string trimmed_member(const Json& element, const char* key) {
    if (!element.is_object()) return {};
    const auto it = element.find(key);
    if (it == element.end() || !it->is_string()) return {};
    return std::string(trim_white_space(it->get_ref<const std::string&>()));
}

bool contains_any(const std::string& text, const std::vector<std::string>& terms) {
    return std::any_of(terms.begin(), terms.end(),
                       [&](const std::string& term) { return text.find(term) != std::string::npos; });
}

}  // namespace

std::vector<PqLink> read_pq_links(const Json& answer) {
    std::vector<PqLink> links;
    if (!answer.is_array()) return links;
    std::unordered_set<std::string> seen;
    for (const Json& element : answer) {
        PqLink link{trimmed_member(element, "name"), trimmed_member(element, "href"),
                    trimmed_member(element, "absHref")};
        // The resolved address is the better key: two differently written href values can lead to
        // the same place. The raw one serves only when it is empty.
        const std::string key = lower_case_full(link.abs_href.empty() ? link.href : link.abs_href);
        if (key.empty() || !seen.insert(key).second) continue;
        links.push_back(std::move(link));
    }
    return links;
}

std::vector<std::string> split_filter_terms(std::string_view text) {
    std::vector<std::string> terms;
    std::size_t start = 0;
    // The bound includes size(), so "a," gives "a" and then an empty last piece, which is dropped.
    // Without the min below, npos + 1 would wrap to 0 and the loop would not end.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(",;", start), text.size());
        const std::string_view piece = trim_white_space(text.substr(start, end - start));
        if (!piece.empty()) terms.push_back(lower_case_full(piece));
        start = end + 1;
    }
    return terms;
}

std::vector<PqLink> filter_pocket_queries(const std::vector<PqLink>& links, std::string_view name_include,
                                          std::string_view name_exclude) {
    const auto include = split_filter_terms(name_include);
    const auto exclude = split_filter_terms(name_exclude);
    std::vector<PqLink> selected;
    for (const PqLink& link : links) {
        const std::string name = lower_case_full(trim_white_space(link.name));
        if (!include.empty() && (name.empty() || !contains_any(name, include))) continue;
        if (contains_any(name, exclude)) continue;
        selected.push_back(link);
        // size() already counts this link: the third link listed becomes "PQ #2" when one before
        // it was filtered out.
        if (trim_white_space(selected.back().name).empty())
            selected.back().name = "PQ #" + std::to_string(selected.size());
    }
    return selected;
}

}  // namespace sorvane::browser::pq
