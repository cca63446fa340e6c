// Error texts and what a script's `catch` receives.
#include "rhai/interpreter.h"

namespace rhai {

// These names are visible to scripts, as catch_value stores them under "error", so changing one
// affects scripts that compare it. The switch has no default, which lets compilers warn about a
// missing kind; the final return covers values outside the enum.
std::string_view error_kind_name(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::Parsing: return "ErrorParsing";
    case ErrorKind::Runtime: return "ErrorRuntime";
    case ErrorKind::Arithmetic: return "ErrorArithmetic";
    case ErrorKind::VariableNotFound: return "ErrorVariableNotFound";
    case ErrorKind::FunctionNotFound: return "ErrorFunctionNotFound";
    case ErrorKind::InFunctionCall: return "ErrorInFunctionCall";
    case ErrorKind::ModuleNotFound: return "ErrorModuleNotFound";
    case ErrorKind::UnboundThis: return "ErrorUnboundThis";
    case ErrorKind::MismatchDataType: return "ErrorMismatchDataType";
    case ErrorKind::ArrayBounds: return "ErrorArrayBounds";
    case ErrorKind::StringBounds: return "ErrorStringBounds";
    case ErrorKind::IndexingType: return "ErrorIndexingType";
    case ErrorKind::DotExpr: return "ErrorDotExpr";
    case ErrorKind::For: return "ErrorFor";
    case ErrorKind::AssignmentToConstant: return "ErrorAssignmentToConstant";
    case ErrorKind::NonPureMethodCallOnConstant: return "ErrorNonPureMethodCallOnConstant";
    case ErrorKind::DataRace: return "ErrorDataRace";
    case ErrorKind::TooManyOperations: return "ErrorTooManyOperations";
    case ErrorKind::StackOverflow: return "ErrorStackOverflow";
    case ErrorKind::DataTooLarge: return "ErrorDataTooLarge";
    case ErrorKind::TooManyVariables: return "ErrorTooManyVariables";
    case ErrorKind::TooManyModules: return "ErrorTooManyModules";
    case ErrorKind::Terminated: return "ErrorTerminated";
    }
    return "Error";
}

std::string Error::text() const {
    std::string out = message;
    if (!source.empty() && kind != ErrorKind::InFunctionCall) out += " @ '" + source + "'";
    if (position.known())
        out += " (line " + std::to_string(position.line) + ", position " + std::to_string(position.column) + ")";
    return out;
}

// Groups parse errors, exceeded limits and termination apart from ordinary script errors. A kind
// added to the enum counts as ordinary until it is listed here.
bool Error::is_system() const {
    switch (kind) {
    case ErrorKind::Parsing:
    case ErrorKind::TooManyOperations:
    case ErrorKind::TooManyModules:
    case ErrorKind::TooManyVariables:
    case ErrorKind::StackOverflow:
    case ErrorKind::DataTooLarge:
    case ErrorKind::Terminated: return true;
    default: return false;
    }
}

void nesting_too_deep() { throw Error(ErrorKind::DataTooLarge, "Data nested too deeply"); }

// Returns the error without throwing it; the throw is left to the caller.
Error make_error(ErrorKind kind, std::string message, Position pos) { return Error(kind, std::move(message), pos); }

Error mismatch_error(std::string_view actual, std::string_view expected, Position pos) {
    Error e(ErrorKind::MismatchDataType,
            "Data type incorrect: " + std::string(actual) + " (expecting " + std::string(expected) + ")", pos);
    // The order matters: catch_value reads the first element as "actual" and the second as
    // "requested".
    e.value = Value::from_array({Value::from_string(actual), Value::from_string(expected)});  // for `catch`
    return e;
}

namespace {

// Two variant fields the error kept as a pair of values.
void add_pair(Map& m, const Value& pair, const char* first, const char* second) {
    // An error raised without such a pair simply yields a map lacking these two keys, instead of
    // an out-of-range access.
    if (!pair.is_array() || pair.as_array().size() != 2) return;
    m[first] = pair.as_array()[0];
    m[second] = pair.as_array()[1];
}

}  // namespace

// What `catch (e)` binds: a thrown value (also through function calls) or a host failure's text as it
// is; for engine errors a map describing the error.
Value Interpreter::catch_value(const Error& e) {
    // The "thrown" tag in detail is what separates a script's own value passing through a call
    // from an engine failure inside one. Code that wraps a thrown value has to set exactly this
    // text and keep the value, or the script receives a descriptive map instead.
    if (e.kind == ErrorKind::Runtime || (e.kind == ErrorKind::InFunctionCall && e.detail == "thrown")) return e.value;
    Map m;
    m["error"] = Value::from_string(error_kind_name(e.kind));
    m["message"] = Value::from_string(e.message);
    // Both keys are absent when the position is unknown, so a script cannot count on finding them.
    if (e.position.known()) {
        m["line"] = Value::from_int(e.position.line);
        m["position"] = Value::from_int(e.position.column);
    }
    // The meaning of detail depends on the kind: a function, variable, property or module name.
    // Bounds errors use the value pair instead, so a pair of 5 and 3 becomes index 5 and length 3.
    switch (e.kind) {
    case ErrorKind::FunctionNotFound: m["function"] = Value::from_string(e.detail); break;
    case ErrorKind::InFunctionCall:
        m["function"] = Value::from_string(e.function);
        m["source"] = Value::from_string(e.source);
        break;
    case ErrorKind::VariableNotFound: m["variable"] = Value::from_string(e.detail); break;
    case ErrorKind::DotExpr: m["property"] = Value::from_string(e.detail); break;
    case ErrorKind::ModuleNotFound: m["module"] = Value::from_string(e.detail); break;
    case ErrorKind::MismatchDataType: add_pair(m, e.value, "actual", "requested"); break;
    case ErrorKind::ArrayBounds:
    case ErrorKind::StringBounds: add_pair(m, e.value, "index", "length"); break;
    default: break;
    }
    // InFunctionCall already has its "source" key from the switch, even when empty; other kinds
    // get the key only when a source is set.
    if (!e.source.empty() && e.kind != ErrorKind::InFunctionCall) m["source"] = Value::from_string(e.source);
    return Value::from_map(std::move(m));
}

}  // namespace rhai
