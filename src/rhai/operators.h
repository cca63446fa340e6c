#pragma once
// The built-in operators on built-in types (the engine's fast path). A pair of operands the fast path
// does not know is left to registered functions named after the operator.
#include "rhai/ast.h"

#include <optional>

namespace rhai {

// The result, or nothing when the operand types have no built-in operator. Throws arithmetic errors.
std::optional<Value> builtin_binary(BinOp op, const Value& a, const Value& b);
std::optional<Value> builtin_unary(UnOp op, const Value& a);
// `item in container`; nothing when the pair is not built in.
std::optional<bool> builtin_contains(const Value& container, const Value& item);
// `target op= v` done in place (string/array/map/blob appends); false when not applicable.
bool compound_in_place(BinOp op, Value& target, const Value& v);

// Checked integer arithmetic shared with library functions.
int64_t checked_neg(int64_t x);

}  // namespace rhai
