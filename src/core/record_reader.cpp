/*
 * Checks a JSON value against a RecordSpec and builds a new object that holds just the declared
 * fields. read_record settles missing fields and permitted nulls, then hands the other values to
 * read_field_value, which comes back to read_record for nested records and uses read_integer for
 * range checks. The first mismatch throws ArgCause, so a caller gets a complete record or none.
 * The text helpers supply the wording of the failures.
 */
#include "core/record_reader.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace sorvane {

namespace {

// Rust's debug form of a string: quotes, with backslash escapes.
std::string debug_quoted(const std::string& s) {
    std::string out = "\"";
    // The loop variable is unsigned so that UTF-8 bytes from 0x80 up are not negative where char
    // is signed; they would then pass the test for control characters and be escaped instead of
    // copied.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
                else out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Keeps a float recognisable as one in messages: to_chars gives the shortest digits, so 1.0 comes
// out as "1" and gets ".0" added, while "0.5" and "1e+20" stay as they are. NaN and infinity are
// answered first because their texts would otherwise get the suffix too.
std::string float_text(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string s(buf, res.ptr);
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

std::string expected_of(FieldType type, const RecordSpec* record) {
    switch (type) {
        case FieldType::String: return "a string";
        case FieldType::Bool: return "a boolean";
        case FieldType::I64: return "i64";
        case FieldType::U64: return "u64";
        case FieldType::I32: return "i32";
        case FieldType::U32: return "u32";
        case FieldType::U8: return "u8";
        case FieldType::F64: return "f64";
        case FieldType::Any: return "any value";
        case FieldType::ListString:
        case FieldType::ListI64:
        case FieldType::ListRecord: return "a sequence";
        case FieldType::Record: return "struct " + (record ? record->name : std::string("record"));
    }
    return "a value";
}

// Unsigned values are read as uint64_t because those above the int64_t maximum would otherwise
// print as negative numbers.
std::string integer_text(const Json& v) {
    return v.is_number_unsigned() ? std::to_string(v.get<uint64_t>()) : std::to_string(v.get<int64_t>());
}

// Accepts integers only: a float such as 1.0 is an invalid type, not rounded. The range tests come
// before the conversions they protect, since get<> converts without checking and an out-of-range
// number would silently turn into another one.
Json read_integer(FieldType type, const Json& v) {
    if (!v.is_number_integer()) throw ArgCause(invalid_type(v, expected_of(type, nullptr)));
    auto out_of_range = [&] {
        return ArgCause(fmt::format("invalid value: integer `{}`, expected {}", integer_text(v), expected_of(type, nullptr)));
    };
    bool negative = v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() < 0;
    switch (type) {
        case FieldType::I64:
            if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                throw out_of_range();
            return Json(v.get<int64_t>());
        case FieldType::U64:
            // Without this test -1 would be read as 18446744073709551615.
            if (negative) throw out_of_range();
            return Json(v.get<uint64_t>());
        case FieldType::I32: {
            // Large unsigned values must be refused before the signed read below:
            // 18446744073709551615 would become -1 there and pass the range test.
            if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                throw out_of_range();
            int64_t x = v.get<int64_t>();
            if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max()) throw out_of_range();
            return Json(x);
        }
        case FieldType::U32:
        case FieldType::U8: {
            if (negative) throw out_of_range();
            uint64_t x = v.get<uint64_t>();
            // Both types share this path and differ only in the limit: for U8, 255 passes and 256
            // is refused.
            uint64_t max = type == FieldType::U8 ? 255u : std::numeric_limits<uint32_t>::max();
            if (x > max) throw out_of_range();
            return Json(x);
        }
        default:
            throw ArgCause("not an integer type");
    }
}

}  // namespace

std::string describe_unexpected(const Json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return fmt::format("boolean `{}`", v.get<bool>() ? "true" : "false");
    if (v.is_number_integer()) return fmt::format("integer `{}`", integer_text(v));
    if (v.is_number_float()) return fmt::format("floating point `{}`", float_text(v.get<double>()));
    if (v.is_string()) return "string " + debug_quoted(v.get_ref<const std::string&>());
    if (v.is_array()) return "sequence";
    if (v.is_object()) return "map";
    return "value";
}

std::string invalid_type(const Json& value, const std::string& expected) {
    return fmt::format("invalid type: {}, expected {}", describe_unexpected(value), expected);
}

Json read_field_value(FieldType type, const Json& v, const RecordSpec* record) {
    switch (type) {
        case FieldType::String:
            if (!v.is_string()) throw ArgCause(invalid_type(v, "a string"));
            return v;
        case FieldType::Bool:
            if (!v.is_boolean()) throw ArgCause(invalid_type(v, "a boolean"));
            return v;
        case FieldType::I64:
        case FieldType::U64:
        case FieldType::I32:
        case FieldType::U32:
        case FieldType::U8:
            return read_integer(type, v);
        case FieldType::F64:
            if (!v.is_number()) throw ArgCause(invalid_type(v, "f64"));
            // Integers are accepted here as well and stored as floats, so 3 becomes 3.0; beyond
            // 2^53 an integer may lose its last digits.
            return Json(v.get<double>());
        case FieldType::Any:
            return v;
        case FieldType::ListString:
        case FieldType::ListI64: {
            if (!v.is_array()) throw ArgCause(invalid_type(v, "a sequence"));
            Json out = Json::array();
            // Items are read as plain values, without the null handling that read_record gives to
            // fields, so a null inside the list fails. One bad item fails the whole list.
            for (const auto& item : v)
                out.push_back(read_field_value(type == FieldType::ListString ? FieldType::String : FieldType::I64, item, nullptr));
            return out;
        }
        case FieldType::Record:
            if (!record) throw ArgCause("record without a reader");
            return read_record(*record, v);
        case FieldType::ListRecord: {
            if (!v.is_array()) throw ArgCause(invalid_type(v, "a sequence"));
            Json out = Json::array();
            for (const auto& item : v) out.push_back(read_record(*record, item));
            return out;
        }
    }
    throw ArgCause("unknown field type");
}

Json read_record(const RecordSpec& spec, const Json& value) {
    Json out = Json::object();
    // Decides one field; a null pointer means the key is missing. A missing nullable field becomes
    // null even if it also has a default. A null that is present never takes the default: unless
    // the field is nullable it goes on to the type check, which only FieldType::Any lets through.
    auto read_one = [&](const FieldSpec& f, const Json* present) {
        if (!present) {
            if (f.nullable) out[f.key] = nullptr;
            else if (f.default_value) out[f.key] = *f.default_value;
            else throw ArgCause(fmt::format("missing field `{}`", f.key));
            return;
        }
        if (present->is_null() && f.nullable) {
            out[f.key] = nullptr;
            return;
        }
        out[f.key] = read_field_value(f.type, *present, f.record.get());
    };
    if (value.is_object()) {
        // The loop runs over the spec and not over the input, so unknown keys are never looked at
        // and do not reach the result.
        for (const auto& f : spec.fields) {
            auto it = value.find(f.key);
            read_one(f, it == value.end() ? nullptr : &*it);
        }
        return out;
    }
    if (value.is_array()) {
        const size_t n = spec.fields.size();
        if (value.size() > n) throw ArgCause(fmt::format("invalid length {}, expected fewer elements in array", value.size()));
        // In array form the position picks the field, and every field needs an element: defaults
        // and nullable do not fill up a short array. With three fields, two elements fail with
        // "invalid length 2", but only after those two were read, so a wrong type in one of them
        // is reported first.
        for (size_t i = 0; i < n; ++i) {
            if (i >= value.size())
                throw ArgCause(fmt::format("invalid length {}, expected struct {} with {} elements", value.size(), spec.name, n));
            read_one(spec.fields[i], &value[i]);
        }
        return out;
    }
    throw ArgCause(invalid_type(value, "struct " + spec.name));
}

// The reader holds its own shared pointer to the spec, which therefore lives as long as any copy
// of the reader. The pointer must not be null, as it is dereferenced on each call.
RecordReader record_reader(std::shared_ptr<const RecordSpec> spec) {
    return [spec](const Json& v) { return read_record(*spec, v); };
}

}  // namespace sorvane
