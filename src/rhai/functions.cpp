// Native function forms and their matching on argument types.
#include "rhai/functions.h"

namespace rhai {

ParamType param_type_of(const Value& v) {
    switch (v.deref().type()) {
    case Type::Unit: return ParamType::Unit;
    case Type::Bool: return ParamType::Bool;
    case Type::Int: return ParamType::Int;
    case Type::Float: return ParamType::Float;
    case Type::Char: return ParamType::Char;
    case Type::String: return ParamType::String;
    case Type::Array: return ParamType::Array;
    case Type::Map: return ParamType::Map;
    case Type::Blob: return ParamType::Blob;
    case Type::FnPtr: return ParamType::FnPtr;
    case Type::Range: return ParamType::Range;
    case Type::RangeInclusive: return ParamType::RangeInclusive;
    case Type::Timestamp: return ParamType::Timestamp;
    case Type::Iterator: return ParamType::Iterator;
    case Type::Shared: break;
    }
    return ParamType::Any;
}

void FunctionRegistry::add(std::string name, std::vector<ParamType> params, NativeFn fn, FnOptions options) {
    NativeOverload o;
    for (ParamType p : params) o.any_params += p == ParamType::Any;
    o.params = std::move(params);
    o.fn = std::move(fn);
    o.options = options;
    // A later form with the same parameter types replaces the earlier one: host functions registered after
    // the standard packages take precedence over library functions of the same signature.
    auto& forms = by_name[std::move(name)];
    for (auto& f : forms)
        if (f.params == o.params) {
            f = std::move(o);
            return;
        }
    forms.push_back(std::move(o));
}

const std::vector<NativeOverload>* FunctionRegistry::forms(std::string_view name) const {
    auto it = by_name.find(std::string(name));
    return it == by_name.end() ? nullptr : &it->second;
}

// Later registrations win over earlier ones of the same signature, so a host function replaces the
// library's form (the packages are installed when the engine is built, before the host registers).
const NativeOverload* FunctionRegistry::match(const std::vector<NativeOverload>& forms, std::span<const Value> args) {
    const NativeOverload* with_any = nullptr;
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        const NativeOverload& f = *it;
        if (f.params.size() != args.size()) continue;
        bool ok = true;
        for (size_t i = 0; i < args.size() && ok; ++i)
            ok = f.params[i] == ParamType::Any || f.params[i] == param_type_of(args[i]);
        if (!ok) continue;
        if (f.any_params == 0) return &f;
        if (!with_any || f.any_params < with_any->any_params) with_any = &f;
    }
    return with_any;
}

const NativeOverload* FunctionRegistry::find(std::string_view name, std::span<const Value> args) const {
    const auto* f = forms(name);
    return f ? match(*f, args) : nullptr;
}

std::string_view signature_type_name(const Value& v) {
    if (v.deref().is_string()) return "&str | ImmutableString | String";
    return v.type_name();
}

std::string signature_text(std::string_view name, std::span<const Value> args) {
    std::string s(name);
    s += " (";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        s += signature_type_name(args[i]);
    }
    s += ')';
    return s;
}

}  // namespace rhai
