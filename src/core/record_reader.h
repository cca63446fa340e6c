#pragma once
// Declarative readers for the records that commands take (AppSettings,
// SavedFilter, UpdateGeocache, ...). They follow one rule set: unknown keys are
// ignored, a repeated key or a wrong type fails, a missing required key fails,
// and a record may also come as a JSON array of its values in declared order.
// The failure causes use the wording of the JSON reader the interface knows
// ("missing field `x`", "invalid type: integer `1`, expected a boolean").
#include "core/command.h"
#include "util/json.h"

#include <memory>
#include <string>
#include <vector>

namespace sorvane {

enum class FieldType { String, Bool, I64, U64, I32, U32, U8, F64, Any, ListString, ListI64, Record, ListRecord };

struct RecordSpec;

struct FieldSpec {
    std::string key;
    FieldType type;
    bool nullable = false;              // "X or null": missing or null read as null
    std::optional<Json> default_value;  // used when the key is missing (not when null)
    std::shared_ptr<const RecordSpec> record;  // for Record and ListRecord
};

struct RecordSpec {
    std::string name;  // for "expected struct {name}"
    std::vector<FieldSpec> fields;
};

// Reads `value` by `spec`; throws ArgCause with the cause text.
Json read_record(const RecordSpec& spec, const Json& value);

// A RecordReader for ArgSpec built from a spec.
RecordReader record_reader(std::shared_ptr<const RecordSpec> spec);

// The JSON reader's words for a value found and a type expected.
std::string describe_unexpected(const Json& value);
std::string invalid_type(const Json& value, const std::string& expected);

// Reads one value of a simple field type (shared with the argument reader).
Json read_field_value(FieldType type, const Json& value, const RecordSpec* record);

}  // namespace sorvane
