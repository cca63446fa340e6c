#pragma once
// Helpers shared by the standard library packages: registration shorthands, the position rules the
// library functions follow, callbacks into script functions and the library's error texts.
#include "rhai/functions.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rhai::stdlib {

using P = ParamType;
using Args = std::span<Value>;

// A function that leaves its arguments alone.
inline void def(Engine& e, const char* name, std::initializer_list<P> params, NativeFn fn) {
    e.register_fn(name, params, std::move(fn));
}
// A function that changes its first argument in place ("m" functions).
inline void def_mut(Engine& e, const char* name, std::initializer_list<P> params, NativeFn fn) {
    e.register_fn(name, params, std::move(fn), FnOptions{true});
}
// A one-argument function that is also a property (`x.name`).
inline void def_prop(Engine& e, const char* name, P type, const NativeFn& fn) {
    e.register_fn(name, {type}, fn);
    e.register_getter(name, type, fn);
}
// The same function under the exclusive and the inclusive range type in place of the `Range` marker.
void def_ranges(Engine& e, const char* name, std::initializer_list<P> params, const NativeFn& fn, bool mutates);

// ---- Positions ---------------------------------------------------------------------------------------------

// A start position and a length made into a part of a sequence of `size` items: a negative start counts
// from the end (clamped to 0); a start at or past the end, or a length ≤ 0, gives an empty part.
struct Span {
    size_t start = 0;
    size_t len = 0;
};
Span offset_len(size_t size, int64_t start, int64_t len);
// An integer range as a start and a length (negative bounds clamp to 0; reversed ranges are empty).
std::pair<int64_t, int64_t> range_start_len(const Value& range);
// One item position: negative counts from the end and clamps to the first item; nothing when the
// position is at or past the end (or the sequence is empty).
bool item_position(size_t size, int64_t index, size_t& out);
// Only in-range positions, negative ones counting from the end.
bool exact_position(size_t size, int64_t index, size_t& out);

// ---- Callbacks ---------------------------------------------------------------------------------------------

// Calls a predicate or mapper given as a function pointer, closure or function name, the way the array
// functions do: `args` first and `extra` (the index) after them when the function takes them; an anonymous
// function without parameters sees `args[0]` as `this`.
Value call_with_extra(NativeCall& c, const Value& fn, std::vector<Value> args, std::vector<Value> extra);
// Parameters an anonymous function still takes after its curried arguments; -1 when it is found by name.
long open_params(const Value& fn);
// Calls `fn` with `this` bound to `target` and `extra` as its arguments when it takes them.
Value call_on_this(NativeCall& c, Value& target, const Value& fn, std::vector<Value> extra);
// A predicate's answer: only `true` counts as true.
inline bool is_true(const Value& v) { return v.is_bool() && v.as_bool(); }
// Registers a function taking a callback under both the function-pointer and the function-name forms.
void def_callback(Engine& e, const char* name, std::initializer_list<P> params, const NativeFn& fn, bool mutates);

// ---- Errors ------------------------------------------------------------------------------------------------

[[noreturn]] void throw_not_found(std::string_view name, std::span<const Value> args);
[[noreturn]] void throw_arithmetic(std::string message);

// ---- Text --------------------------------------------------------------------------------------------------

std::u32string to_u32(std::string_view s);
std::string from_u32(std::u32string_view s);
std::string char_text(char32_t c);
// A string argument, or a char argument as its text (for the functions taking either).
inline std::string text_arg(const Value& v) {
    return v.is_char() ? char_text(v.as_char()) : std::string(v.as_string());
}
// Byte offset of character number `n` (the end when the text is shorter).
size_t byte_offset(std::string_view s, size_t n);
// Byte offsets of every match of `find` from the left; an empty `find` matches at every character
// boundary, both ends included.
std::vector<size_t> find_all(std::string_view s, std::string_view find);
bool is_white_space(char32_t c);
// The text without white space (Unicode White_Space) at either end.
std::string_view trim_white(std::string_view s);
// A float as Rust's Display writes it: plain decimal without exponent, no ".0" for whole numbers.
std::string float_plain(double d);

}  // namespace rhai::stdlib
