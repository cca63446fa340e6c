// Engine: configuration, registration, and one evaluation per eval() call.
#include "rhai/functions.h"
#include "rhai/interpreter.h"
#include "rhai/parser.h"

namespace rhai {

// The registry must exist before the package is installed, because register_fn writes straight
// into it.
Engine::Engine(CoreOnly) : registry_(std::make_unique<FunctionRegistry>()) { install_core_package(*this); }

// Core functions go in first, so a standard package that registers the same name and parameter
// types replaces the core form.
Engine::Engine() : Engine(CoreOnly{}) { install_standard_packages(*this); }

Engine::~Engine() = default;

void Engine::register_fn(std::string name, std::vector<ParamType> params, NativeFn fn, FnOptions options) {
    registry_->add(std::move(name), std::move(params), std::move(fn), options);
}

// The prefix keeps properties apart from functions in the one registry: the getter `len` is stored
// as "get$len" and never replaces the function `len`.
void Engine::register_getter(std::string name, ParamType type, NativeFn fn) {
    registry_->add("get$" + name, {type}, std::move(fn), {});
}

void Engine::register_setter(std::string name, ParamType type, ParamType value_type, NativeFn fn) {
    registry_->add("set$" + name, {type, value_type}, std::move(fn), FnOptions{true});
}

EvalResult Engine::eval(std::string_view script) { return run(compile(script)); }

// A parse error is stored in the script instead of leaving this function; run() later returns it
// as a failure without evaluating anything.
Script Engine::compile(std::string_view script) {
    Script s;
    try {
        s.ast_ = Parser(script, registry_->names, parse_options_for(limits_)).parse_script();
    } catch (Error& e) {
        s.error_ = std::move(e);
    }
    return s;
}

// Each run builds its own interpreter, while the registry and its names are shared with the
// engine. The handlers turn the listed exceptions into failed results, so a ScriptError, for
// example, reaches the host as a Runtime error with its text prefixed.
EvalResult Engine::run(const Script& script) {
    if (!script.ok()) return EvalResult::failure(script.error());
    try {
        Interpreter interpreter(*this, registry_->names);
        return EvalResult::success(interpreter.run(script.ast_));
    } catch (Error& e) {
        return EvalResult::failure(std::move(e));
    } catch (ScriptError& e) {
        return EvalResult::failure(Error(ErrorKind::Runtime, "Runtime error: " + e.text()));
    } catch (ControlSignal&) {
        return EvalResult::failure(Error(ErrorKind::Runtime, "Runtime error: control flow escaped a function"));
    } catch (std::bad_alloc&) {
        return EvalResult::failure(Error(ErrorKind::DataTooLarge, "Out of memory"));
    }
}

std::optional<Error> Engine::check_syntax(std::string_view script) {
    Script s = compile(script);
    if (s.ok()) return std::nullopt;
    return s.error();
}

}  // namespace rhai
