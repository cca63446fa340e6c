// Reading a command's arguments before its handler runs.
#include "core/command.h"
#include "core/record_reader.h"
#include "core/user_error.h"

#include <fmt/format.h>

namespace sorvane {

namespace {

// Turns one argument that is present into its normal form, or throws ArgCause, which
// read_command_args wraps with the key and command name. For the optional types an explicit null
// stays null; the other types hand a null on to their reader or type check.
Json read_arg(const ArgSpec& arg, const Json& v) {
    switch (arg.type) {
        case ArgType::String: return read_field_value(FieldType::String, v, nullptr);
        case ArgType::Bool: return read_field_value(FieldType::Bool, v, nullptr);
        case ArgType::OptString: return v.is_null() ? Json() : read_field_value(FieldType::String, v, nullptr);
        case ArgType::OptBool: return v.is_null() ? Json() : read_field_value(FieldType::Bool, v, nullptr);
        case ArgType::OptI64: return v.is_null() ? Json() : read_field_value(FieldType::I64, v, nullptr);
        case ArgType::F64: return read_field_value(FieldType::F64, v, nullptr);
        case ArgType::U64: return read_field_value(FieldType::U64, v, nullptr);
        case ArgType::ListString: return read_field_value(FieldType::ListString, v, nullptr);
        case ArgType::OptListString: return v.is_null() ? Json() : read_field_value(FieldType::ListString, v, nullptr);
        case ArgType::Record:
            if (arg.record) return arg.record(v);
            // Without a reader an array passes as well as an object, and goes to the handler
            // unchanged.
            if (!v.is_object() && !v.is_array()) throw ArgCause(invalid_type(v, "a map"));
            return v;
        case ArgType::ListRecord: {
            if (!v.is_array()) throw ArgCause(invalid_type(v, "a sequence"));
            // Without a reader the elements are not looked at; only the outer array is checked.
            if (!arg.record) return v;
            Json out = Json::array();
            for (const auto& item : v) out.push_back(arg.record(item));
            return out;
        }
    }
    throw ArgCause("unknown argument type");
}

// Must name the same types for which read_arg lets null through, so that an absent key and an
// explicit null are treated alike.
bool optional_type(ArgType t) {
    return t == ArgType::OptString || t == ArgType::OptBool || t == ArgType::OptI64 || t == ArgType::OptListString;
}

}  // namespace

Json read_command_args(const CommandSpec& spec, const Json& raw) {
    Json out = Json::object();
    for (const auto& arg : spec.args) {
        // Stays null for an absent key, and also for each key when raw is not an object. A command
        // without arguments therefore accepts any raw value, and keys that are not declared are
        // dropped.
        const Json* present = nullptr;
        if (raw.is_object()) {
            auto it = raw.find(arg.key);
            if (it != raw.end()) present = &*it;
        }
        try {
            if (!present) {
                if (!optional_type(arg.type))
                    throw ArgCause(fmt::format("command {} missing required key {}", spec.name, arg.key));
                // The key is stored even when absent, because the opt_ accessors of CommandCall
                // use at(), which throws for a missing key.
                out[arg.key] = nullptr;
                continue;
            }
            out[arg.key] = read_arg(arg, *present);
        } catch (const ArgCause& cause) {
            throw UserError(fmt::format("invalid args `{}` for command `{}`: {}", arg.key, spec.name, cause.what()));
        }
    }
    return out;
}

}  // namespace sorvane
