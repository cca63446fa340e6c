#pragma once
// The compiled form of the filter's rule groups and their evaluation. Groups
// and the rules inside a group are joined strictly from left to right, without
// precedence: «A and B or C» is (A and B) or C. The combinator of the first
// group and of each group's first rule takes no part.
#include <cstddef>
#include <string_view>
#include <vector>

namespace sorvane::fts {

struct RuleRef {
    std::size_t entry = 0;  // index into the caller's list of prepared rules
    bool negated = false;
    bool joined_by_or = false;
};

struct RuleGroup {
    bool joined_by_or = false;
    std::vector<RuleRef> rules;  // never empty
};

// "or" in any ASCII letter case; every other combinator means AND.
bool joins_by_or(std::string_view combinator);
// "notContains" in any ASCII letter case.
bool negates(std::string_view op);

// Builds the group list. `take_part(rule)` answers whether the rule takes part
// and, when it does, has appended the rule's prepared entry to the caller's
// list (entries are numbered in that order). Groups left without a rule are dropped.
template <class Group, class TakePart>
std::vector<RuleGroup> compile_rule_groups(const std::vector<Group>& groups, TakePart&& take_part) {
    std::vector<RuleGroup> out;
    std::size_t entries = 0;
    for (const auto& group : groups) {
        RuleGroup compiled{joins_by_or(group.combinator), {}};
        for (const auto& rule : group.rules) {
            if (!take_part(rule)) continue;
            compiled.rules.push_back(RuleRef{entries++, negates(rule.op), joins_by_or(rule.combinator)});
        }
        if (!compiled.rules.empty()) out.push_back(std::move(compiled));
    }
    return out;
}

// The value of the group list for one cache; `is_hit(entry)` tells whether the
// cache is in that rule's hit set. An empty list is false.
template <class IsHit>
bool evaluate_rule_groups(const std::vector<RuleGroup>& groups, IsHit&& is_hit) {
    bool total = false;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& rules = groups[g].rules;
        bool value = false;
        for (std::size_t r = 0; r < rules.size(); ++r) {
            const bool holds = is_hit(rules[r].entry) != rules[r].negated;
            value = r == 0 ? holds : rules[r].joined_by_or ? (value || holds) : (value && holds);
        }
        total = g == 0 ? value : groups[g].joined_by_or ? (total || value) : (total && value);
    }
    return total;
}

}  // namespace sorvane::fts
