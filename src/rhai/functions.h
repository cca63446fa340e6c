#pragma once
// Native functions registered in an engine: forms by name, matched on argument types.
#include "rhai/ast.h"
#include "rhai/rhai.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace rhai {

struct NativeOverload {
    std::vector<ParamType> params;
    NativeFn fn;
    FnOptions options;
    int any_params = 0;
};

struct FunctionRegistry {
    NameTable names;  // interned variable names, shared by every script the engine compiles
    std::unordered_map<std::string, std::vector<NativeOverload>> by_name;

    void add(std::string name, std::vector<ParamType> params, NativeFn fn, FnOptions options);
    const std::vector<NativeOverload>* forms(std::string_view name) const;
    // Exact typed match first, then forms with Any parameters (fewest first); among equals the latest
    // registration wins. Null when nothing fits.
    static const NativeOverload* match(const std::vector<NativeOverload>& forms, std::span<const Value> args);
    const NativeOverload* find(std::string_view name, std::span<const Value> args) const;
};

// The functions every engine has: print/debug support, type_of, to_string, to_debug, len, ranges.
void install_core_package(Engine& engine);
// The standard library packages (defined in the std_*.cpp files).
void install_standard_packages(Engine& engine);

// Signature form of "Function not found" messages: "name (i64, &str | ImmutableString | String)".
std::string signature_text(std::string_view name, std::span<const Value> args);
std::string_view signature_type_name(const Value& v);

}  // namespace rhai
