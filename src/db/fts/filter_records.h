#pragma once
// The rule groups of the interface's filter that the back end evaluates, and
// the readers of their JSON form (object, or array of values in key order).
#include "util/json.h"
#include "core/record_reader.h"

#include <memory>
#include <string>
#include <vector>

namespace sorvane::fts {

struct DescriptionFilterRule {
    std::string field;       // "short", "long", anything else: both
    std::string op;          // "operator": "notContains" (ASCII case ignored) negates
    std::string term;
    std::string combinator;  // "or" (ASCII case ignored) or AND
};

struct DescriptionFilterGroup {
    std::string combinator;
    std::vector<DescriptionFilterRule> rules;
};

struct LogFilterRule {
    std::string text;
    std::string op;
    std::string log_type;  // "logType": empty or "all": every type
    std::string combinator;
};

struct LogFilterGroup {
    std::string combinator;
    std::vector<LogFilterRule> rules;
};

// Readers of one group of the `groups` argument.
std::shared_ptr<const RecordSpec> description_filter_group_spec();
std::shared_ptr<const RecordSpec> log_filter_group_spec();

// From the normal form the readers produce (every key present).
std::vector<DescriptionFilterGroup> description_groups_from_json(const Json& groups);
std::vector<LogFilterGroup> log_groups_from_json(const Json& groups);

}  // namespace sorvane::fts
