/*
 * Describes the JSON shape of the two kinds of filter groups and turns JSON of that shape into
 * plain structs. The spec functions supply keys and defaults; the converters look up each key with
 * no fallback, so they need JSON already normalised against those specs, and key names must agree
 * in both halves.
 */
#include "db/fts/filter_records.h"

namespace sorvane::fts {
namespace {

FieldSpec required_text(const char* key) { return FieldSpec{key, FieldType::String, false, std::nullopt, nullptr}; }

FieldSpec text_or(const char* key, const char* fallback) {
    return FieldSpec{key, FieldType::String, false, Json(fallback), nullptr};
}

std::shared_ptr<const RecordSpec> group_spec(const char* name, std::shared_ptr<const RecordSpec> rule) {
    return std::make_shared<const RecordSpec>(RecordSpec{
        name, {text_or("combinator", "and"), FieldSpec{"rules", FieldType::ListRecord, false, Json::array(), rule}}});
}

// The reference points into `record`, so it holds only while that JSON value lives unchanged. A
// missing key or non-string value throws.
const std::string& text_of(const Json& record, const char* key) {
    return record.at(key).get_ref<const std::string&>();
}

}  // namespace

std::shared_ptr<const RecordSpec> description_filter_group_spec() {
    static const auto spec = group_spec(
        "DescriptionFilterGroup",
        std::make_shared<const RecordSpec>(RecordSpec{
            "DescriptionFilterRule",
            {required_text("field"), required_text("operator"), required_text("term"), text_or("combinator", "and")}}));
    return spec;
}

std::shared_ptr<const RecordSpec> log_filter_group_spec() {
    // Built on the first call and shared by later ones.
    static const auto spec = group_spec(
        "LogFilterGroup",
        std::make_shared<const RecordSpec>(RecordSpec{
            "LogFilterRule",
            {text_or("text", ""), text_or("operator", ""), text_or("logType", ""), text_or("combinator", "and")}}));
    return spec;
}

std::vector<DescriptionFilterGroup> description_groups_from_json(const Json& groups) {
    std::vector<DescriptionFilterGroup> out;
    for (const auto& group : groups) {
        DescriptionFilterGroup g{text_of(group, "combinator"), {}};
        for (const auto& rule : group.at("rules"))
            g.rules.push_back({text_of(rule, "field"), text_of(rule, "operator"), text_of(rule, "term"),
                               text_of(rule, "combinator")});
        out.push_back(std::move(g));
    }
    return out;
}

std::vector<LogFilterGroup> log_groups_from_json(const Json& groups) {
    std::vector<LogFilterGroup> out;
    for (const auto& group : groups) {
        LogFilterGroup g{text_of(group, "combinator"), {}};
        for (const auto& rule : group.at("rules"))
            g.rules.push_back({text_of(rule, "text"), text_of(rule, "operator"), text_of(rule, "logType"),
                               text_of(rule, "combinator")});
        out.push_back(std::move(g));
    }
    return out;
}

}  // namespace sorvane::fts
