/*
 * Turns the record of a transfer request into a TransferCachesRequest and holds the field list the
 * record is checked against before that, since the conversion itself checks neither mode nor
 * policy.
 */
#include "imports/transfer_request.h"

namespace sorvane::imports {

namespace {

// The key has to be present even when it has no value: only null becomes nullopt, while an empty
// string stays a value.
std::optional<std::string> opt_text(const Json& j, const char* key) {
    const auto& v = j.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<std::string>();
}

}  // namespace

std::shared_ptr<const RecordSpec> transfer_request_spec() {
    // Built on the first call and shared by later ones. The two fields marked true are the ones
    // read through opt_text.
    static const auto fields = std::make_shared<const RecordSpec>(RecordSpec{
        "TransferCachesRequest",
        {FieldSpec{"gcCodes", FieldType::ListString, false, std::nullopt, nullptr},
         FieldSpec{"targetDbPath", FieldType::String, true, std::nullopt, nullptr},
         FieldSpec{"newTargetDbName", FieldType::String, true, std::nullopt, nullptr},
         FieldSpec{"mode", FieldType::String, false, std::nullopt, nullptr},
         FieldSpec{"conflictPolicy", FieldType::String, false, std::nullopt, nullptr}}});
    return fields;
}

TransferCachesRequest transfer_request_from_json(const Json& record) {
    TransferCachesRequest r;
    r.gc_codes = record.at("gcCodes").get<std::vector<std::string>>();
    r.target_db_path = opt_text(record, "targetDbPath");
    r.new_target_db_name = opt_text(record, "newTargetDbName");
    r.mode = record.at("mode").get<std::string>();
    r.conflict_policy = record.at("conflictPolicy").get<std::string>();
    return r;
}

}  // namespace sorvane::imports
