#pragma once
// Embedding interface of the Rhai interpreter.
//
//   rhai::Engine engine;                       // core functions + standard packages
//   engine.limits().max_operations = 5'000'000;
//   engine.on_print([](std::string_view text) { ... });
//   engine.register_fn("greet", {rhai::ParamType::String}, [](rhai::NativeCall&, std::span<rhai::Value> a) {
//       return rhai::Value::from_string("hi " + std::string(a[0].as_string()));
//   });
//   rhai::EvalResult r = engine.eval(text);    // compiled and run in a fresh scope
//   if (!r.ok()) use(r.error().text(), r.error().position.line);
//
// An Engine is used by one thread at a time. Native functions report failures by throwing
// rhai::ScriptError (shown as "Runtime error: <text>") or a fully formed rhai::Error; any other
// std::exception they throw is reported the same way with its what() text.
#include "rhai/value.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rhai {

struct Position {
    int line = 0;
    int column = 0;
    bool known() const { return line > 0; }
    bool operator==(const Position&) const = default;
};

enum class ErrorKind {
    Parsing,
    Runtime,
    Arithmetic,
    VariableNotFound,
    FunctionNotFound,
    InFunctionCall,
    ModuleNotFound,
    UnboundThis,
    MismatchDataType,
    ArrayBounds,
    StringBounds,
    IndexingType,
    DotExpr,
    For,
    AssignmentToConstant,
    NonPureMethodCallOnConstant,
    DataRace,
    TooManyOperations,
    StackOverflow,
    DataTooLarge,
    TooManyVariables,
    TooManyModules,
    Terminated,
};

// The variant name a script's `catch` sees in the `error` field ("ErrorArithmetic", ...).
std::string_view error_kind_name(ErrorKind kind);

// An error of compilation or evaluation.
class Error : public std::exception {
public:
    Error() = default;
    Error(ErrorKind k, std::string msg, Position pos = {}) : kind(k), message(std::move(msg)), position(pos) {}

    ErrorKind kind = ErrorKind::Runtime;
    std::string message;   // the text without position ("Syntax error: ..." for parse errors)
    Position position;     // unknown for some errors (arithmetic operators at top level, ...)
    std::string source;    // module the error arose in, if any
    Value value;           // what `throw` threw (ErrorRuntime)
    std::string detail;    // variant field: function signature, variable, property, module name
    std::string function;  // ErrorInFunctionCall: the function's name

    // The whole text: message, then " (line L, position C)" when the position is known.
    std::string text() const;
    // Errors that `try` cannot catch and that pass through function calls unwrapped.
    bool is_system() const;
    // The line of the outermost position (the one shown last), 0 if none.
    int line() const { return position.line; }
    const char* what() const noexcept override { return message.c_str(); }
};

// Thrown by native functions: becomes "Runtime error: <text>" and is caught by `catch` as the text itself.
class ScriptError : public std::exception {
public:
    explicit ScriptError(std::string text) : text_(std::move(text)) {}
    explicit ScriptError(Value v) : text_(to_display(v)), value_(std::move(v)), has_value_(true) {}
    const std::string& text() const { return text_; }
    Value value() const { return has_value_ ? value_ : Value::from_string(text_); }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
    Value value_;
    bool has_value_ = false;
};

// Parameter types of native functions. `Any` takes every value; it is chosen only when no form of the
// name matches the argument types exactly.
enum class ParamType : uint8_t {
    Any,
    Unit,
    Bool,
    Int,
    Float,
    Char,
    String,
    Array,
    Map,
    Blob,
    FnPtr,
    Range,
    RangeInclusive,
    Timestamp,
    Iterator,
};
ParamType param_type_of(const Value& v);

class Engine;
class Interpreter;

// What a native function sees of the running engine.
class NativeCall {
public:
    NativeCall(Interpreter& in, Position pos, std::string_view name) : in_(in), pos_(pos), name_(name) {}
    Position position() const { return pos_; }
    std::string_view fn_name() const { return name_; }
    Engine& engine();
    // Calls a function pointer (closure, anonymous function or named function) with these arguments.
    Value call_fn(const Value& fnptr, std::vector<Value> args);
    // The same with `this` bound to `target` (changes to `this` are written into it).
    Value call_fn_with_this(Value& target, const Value& fnptr, std::vector<Value> args);
    // Calls a function by name as a script call would (script functions first, then native).
    Value call_by_name(std::string_view name, std::vector<Value> args);
    // Checks the configured string/array/map size limits on a value that a function built.
    void check_size(const Value& v);
    // The same for an array that grew by `added` (one item, or the items of an array): pass what
    // size_before_growth answered before the change, and only the added part is walked.
    std::optional<DataSizes> size_before_growth(const Value& target);
    void check_growth(Value& target, const std::optional<DataSizes>& before, const Value& added, bool added_is_items);
    Interpreter& interpreter() { return in_; }

private:
    Interpreter& in_;
    Position pos_;
    std::string_view name_;
};

using NativeFn = std::function<Value(NativeCall&, std::span<Value>)>;

struct FnOptions {
    // The function changes its first argument in place (method style `x.push(1)` writes back). Such a function
    // cannot be called on a constant.
    bool mutates_first = false;
};

struct Limits {
    uint64_t max_operations = 0;      // 0 = unlimited
    uint32_t max_call_levels = 64;    // 0 = unlimited
    uint32_t max_expr_depth = 64;     // 0 = unlimited
    uint32_t max_function_expr_depth = 32;
    size_t max_string_size = 0;       // bytes; 0 = unlimited
    size_t max_array_size = 0;
    size_t max_map_size = 0;
};

class EvalResult {
public:
    static EvalResult success(Value v) { EvalResult r; r.value_ = std::move(v); return r; }
    static EvalResult failure(Error e) { EvalResult r; r.error_ = std::move(e); r.failed_ = true; return r; }
    bool ok() const { return !failed_; }
    const Value& value() const { return value_; }
    const Error& error() const { return error_; }

private:
    Value value_;
    Error error_;
    bool failed_ = false;
};

struct FunctionRegistry;
struct CompiledScript;

// A compiled script (or the syntax error that prevented it), evaluated with Engine::run.
class Script {
public:
    bool ok() const { return ast_ != nullptr; }
    const Error& error() const { return error_; }

private:
    friend class Engine;
    std::shared_ptr<CompiledScript> ast_;
    Error error_;
};

class Engine {
public:
    // An engine with the core functions and the standard packages.
    Engine();
    // An engine with only the core functions the evaluator needs (print, debug, type_of, len, ...).
    struct CoreOnly {};
    explicit Engine(CoreOnly);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Limits& limits() { return limits_; }
    const Limits& limits() const { return limits_; }

    void on_print(std::function<void(std::string_view text)> cb) { print_ = std::move(cb); }
    // debug gets the text, the source name (empty for the main script) and the position of the call.
    void on_debug(std::function<void(std::string_view text, std::string_view source, Position pos)> cb) {
        debug_ = std::move(cb);
    }
    // A flag the host may set from another thread to stop a run ("Script terminated").
    void set_cancel_flag(const std::atomic<bool>* flag) { cancel_ = flag; }
    // Finds the text of a module that a script imports, by the name the script gave. Answering nullopt fails
    // the import with "Module not found: <name>". Without a resolver the name is a file path with ".rhai" added.
    using ModuleResolver = std::function<std::optional<std::string>(std::string_view name)>;
    void set_module_resolver(ModuleResolver resolver) { resolver_ = std::move(resolver); }
    const ModuleResolver& module_resolver() const { return resolver_; }

    // Registers one form of a native function. Several forms may share a name; forms are matched by argument
    // count and exact types first, then forms with `Any` parameters. A form with the same parameter types as
    // an earlier one (a library function's, say) replaces it for calls.
    void register_fn(std::string name, std::vector<ParamType> params, NativeFn fn, FnOptions options = {});
    // A property getter `x.name` / setter `x.name = v` for values that are not maps.
    void register_getter(std::string name, ParamType type, NativeFn fn);
    void register_setter(std::string name, ParamType type, ParamType value_type, NativeFn fn);

    // Compiles and runs a script in a fresh, empty scope.
    EvalResult eval(std::string_view script);
    // The same in two steps: compile, then run (each run in a fresh, empty scope; a script that failed to
    // compile answers its syntax error).
    Script compile(std::string_view script);
    EvalResult run(const Script& script);
    // Compiles only; the error of the first syntax problem, if any.
    std::optional<Error> check_syntax(std::string_view script);

    // Internal use by the interpreter and the library packages.
    FunctionRegistry& registry() { return *registry_; }
    const std::function<void(std::string_view)>& print_callback() const { return print_; }
    const std::function<void(std::string_view, std::string_view, Position)>& debug_callback() const { return debug_; }
    const std::atomic<bool>* cancel_flag() const { return cancel_; }

private:
    Limits limits_;
    std::unique_ptr<FunctionRegistry> registry_;
    std::function<void(std::string_view)> print_;
    std::function<void(std::string_view, std::string_view, Position)> debug_;
    const std::atomic<bool>* cancel_ = nullptr;
    ModuleResolver resolver_;
};

}  // namespace rhai
