// Shared pieces of the standard library packages.
#include "rhai/std_support.h"

#include "rhai/interpreter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace rhai::stdlib {

// Each pass starts from a fresh copy of `params`, because the marker being replaced is itself one
// of the two types. Both registrations share `fn`, which has to tell the types apart itself, as
// range_start_len does.
void def_ranges(Engine& e, const char* name, std::initializer_list<P> params, const NativeFn& fn, bool mutates) {
    for (P r : {P::Range, P::RangeInclusive}) {
        std::vector<P> ps(params);
        for (P& p : ps)
            if (p == P::Range) p = r;
        e.register_fn(name, ps, fn, FnOptions{mutates});
    }
}

// The resulting start never exceeds `size`, so `size - s` below cannot wrap. With 5 items, start
// -2 and len 10 become start 3 and len 2.
Span offset_len(size_t size, int64_t start, int64_t len) {
    size_t s;
    if (start < 0) {
        // The unsigned negation covers the smallest int64_t too, where a signed one would
        // overflow.
        uint64_t back = 0 - static_cast<uint64_t>(start);
        s = back >= size ? 0 : size - static_cast<size_t>(back);
    } else if (static_cast<uint64_t>(start) >= size) {
        return {size, 0};
    } else {
        s = static_cast<size_t>(start);
    }
    size_t l = len <= 0 ? 0 : static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(len), size - s));
    return {s, l};
}

std::pair<int64_t, int64_t> range_start_len(const Value& range) {
    int64_t start = std::max<int64_t>(range.range_start(), 0);
    int64_t end = range.range_end();
    if (range.type() == Type::RangeInclusive) {
        if (end < start) return {start, 0};
        // The inclusive end adds one item, so 2..=4 is start 2 and length 3. For 0..=max that
        // extra one would overflow, so the length stays at the maximum.
        return {start, end - start == std::numeric_limits<int64_t>::max() ? end - start : end - start + 1};
    }
    // Raising the end to the start turns a reversed range into length 0 instead of a negative one.
    return {start, std::max(end, start) - start};
}

bool item_position(size_t size, int64_t index, size_t& out) {
    Span s = offset_len(size, index, 0);
    // With 3 items, -5 has been clamped to 0 and is accepted, while 3 is refused. An empty
    // sequence is refused for every index, as the start is then 0 and so is the size.
    if (s.start >= size) return false;
    out = s.start;
    return true;
}

// Unlike item_position it refuses a negative index that reaches too far: with 3 items -3 is
// position 0 and -4 fails. `out` is left as it was on failure.
bool exact_position(size_t size, int64_t index, size_t& out) {
    if (index < 0) {
        uint64_t back = 0 - static_cast<uint64_t>(index);
        if (back > size) return false;
        out = size - static_cast<size_t>(back);
        return true;
    }
    if (static_cast<uint64_t>(index) >= size) return false;
    out = static_cast<size_t>(index);
    return true;
}

// ---- Callbacks ---------------------------------------------------------------------------------------------

namespace {

// Brings both forms of a callback to a function pointer, so the callers below deal with one form.
// A name gives a new pointer object on which only `name` is set.
Value as_pointer(const Value& fn) {
    if (fn.is_fnptr()) return fn;
    auto* f = new FnPtrObj();
    f->name = std::string(fn.as_string());
    return Value::from_object(Type::FnPtr, f);
}

// The reference points into the object `v` holds, so the Value must stay alive as long as the
// reference is used.
const FnPtrObj& pointer(const Value& v) { return *static_cast<const FnPtrObj*>(v.object()); }


// True when `e` says that exactly this call found no function (and not something deeper inside it).
bool is_own_not_found(const Error& e, const FnPtrObj& f, const std::vector<Value>& args) {
    if (e.kind != ErrorKind::FunctionNotFound) return false;
    // Curried arguments come before the passed ones in a call, so the signature to compare with
    // needs the same order.
    std::vector<Value> all(f.curried);
    all.insert(all.end(), args.begin(), args.end());
    return e.detail == signature_text(f.name, all);
}

long open_params(const FnPtrObj& f) {
    if (!f.def) return -1;
    return static_cast<long>(f.def->params.size()) - static_cast<long>(f.curried.size());
}

}  // namespace

long open_params(const Value& fn) { return fn.is_fnptr() ? open_params(pointer(fn)) : -1; }

namespace {

// An error of a callback comes out of the library function with its call line ("in call to function
// 'filter'"), as script functions add theirs; the limits and a stop pass through as they are. A closure's
// error already ends with its own "in closure call" line and gets no line for the library call.
template <class F>
Value as_library_call(NativeCall& c, F&& f) {
    try {
        return f();
    } catch (Error& e) {
        if (e.is_system()) throw;
        if (e.kind == ErrorKind::InFunctionCall && e.message.ends_with("\nin closure call")) throw;
        Error w(ErrorKind::InFunctionCall, e.text() + "\nin call to function '" + std::string(c.fn_name()) + "'", c.position());
        w.function = std::string(c.fn_name());
        // A value thrown by a script stays reachable on the wrapped error. Marking the wrapper
        // "thrown" lets the next enclosing library call recognise it and carry the value on.
        if (e.kind == ErrorKind::Runtime || (e.kind == ErrorKind::InFunctionCall && e.detail == "thrown")) {
            w.value = e.value;
            w.detail = "thrown";
        }
        throw w;
    }
}

// An anonymous function has a known parameter count, so the right arguments are picked up front. A
// function found by name has none here and is tried with `args` first, then with `extra` appended.
Value call_with_extra_inner(NativeCall& c, const Value& fn, std::vector<Value> args, std::vector<Value> extra) {
    Value ptr = as_pointer(fn);
    const FnPtrObj& f = pointer(ptr);
    long open = open_params(f);
    if (open == 0 && !args.empty()) {
        Value self = args[0];
        return c.call_fn_with_this(self, ptr, {});
    }
    if (open >= 0) {
        // For one item and its index, a closure with two open parameters gets both and one with a
        // single parameter gets the item alone.
        if (static_cast<size_t>(open) == args.size() + extra.size())
            args.insert(args.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
        return c.call_fn(ptr, std::move(args));
    }
    if (extra.empty()) return c.call_fn(ptr, std::move(args));
    try {
        // `args` is copied here, not moved, because the second attempt still needs it.
        return c.call_fn(ptr, args);
    } catch (Error& e) {
        // Only a failed lookup of this very call leads to another attempt. For an error from
        // inside the callback a retry could repeat work it had already done.
        if (!is_own_not_found(e, f, args)) throw;
    }
    args.insert(args.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    return c.call_fn(ptr, std::move(args));
}

Value call_on_this_inner(NativeCall& c, Value& target, const Value& fn, std::vector<Value> extra) {
    Value ptr = as_pointer(fn);
    const FnPtrObj& f = pointer(ptr);
    long open = open_params(f);
    // A known parameter count settles the call at once: `extra` is dropped when nothing is open
    // and passed whole otherwise.
    if (open >= 0) return c.call_fn_with_this(target, ptr, open == 0 ? std::vector<Value>{} : std::move(extra));
    if (extra.empty()) return c.call_fn_with_this(target, ptr, {});
    try {
        return c.call_fn_with_this(target, ptr, {});
    } catch (Error& e) {
        // a script method sees `this` apart; a native function gets the target as its first argument
        std::vector<Value> native_args{target};
        native_args.insert(native_args.end(), f.curried.begin(), f.curried.end());
        // Either signature may be reported for the failed lookup, so the error is passed on only
        // when it matches neither.
        if (!is_own_not_found(e, f, {}) && e.detail != signature_text(f.name, native_args)) throw;
    }
    return c.call_fn_with_this(target, ptr, std::move(extra));
}

}  // namespace

Value call_with_extra(NativeCall& c, const Value& fn, std::vector<Value> args, std::vector<Value> extra) {
    return as_library_call(c, [&] { return call_with_extra_inner(c, fn, std::move(args), std::move(extra)); });
}

Value call_on_this(NativeCall& c, Value& target, const Value& fn, std::vector<Value> extra) {
    return as_library_call(c, [&] { return call_on_this_inner(c, target, fn, std::move(extra)); });
}

// The same `fn` serves both forms and receives either a pointer or a string in the callback's
// place, which as_pointer evens out.
void def_callback(Engine& e, const char* name, std::initializer_list<P> params, const NativeFn& fn, bool mutates) {
    e.register_fn(name, params, fn, FnOptions{mutates});
    std::vector<P> by_name(params);
    for (P& p : by_name)
        if (p == P::FnPtr) p = P::String;
    e.register_fn(name, by_name, fn, FnOptions{mutates});
}

// ---- Errors ------------------------------------------------------------------------------------------------

void throw_not_found(std::string_view name, std::span<const Value> args) {
    std::string sig = signature_text(name, args);
    Error e(ErrorKind::FunctionNotFound, "Function not found: " + sig);
    // The bare signature goes into `detail` because is_own_not_found compares that field, not the
    // message.
    e.detail = sig;
    throw e;
}

void throw_arithmetic(std::string message) { throw Error(ErrorKind::Arithmetic, std::move(message)); }

// ---- Text --------------------------------------------------------------------------------------------------

std::u32string to_u32(std::string_view s) {
    std::u32string out;
    // Every character takes at least one byte, so the byte count is enough room.
    out.reserve(s.size());
    size_t pos = 0;
    char32_t ch;
    while (utf8_decode(s, pos, ch)) out += ch;
    return out;
}

std::string from_u32(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t ch : s) append_utf8(out, ch);
    return out;
}

std::string char_text(char32_t c) {
    std::string s;
    append_utf8(s, c);
    return s;
}

size_t byte_offset(std::string_view s, size_t n) {
    size_t pos = 0;
    char32_t ch;
    // The decoder moves `pos` and stops at the end, which yields the text's size when `n` is too
    // large. In "héllo" character 2 starts at byte 3.
    for (size_t i = 0; i < n && utf8_decode(s, pos, ch); ++i) {
    }
    return pos;
}

std::vector<size_t> find_all(std::string_view s, std::string_view find) {
    std::vector<size_t> at;
    if (find.empty()) {
        size_t pos = 0;
        char32_t ch;
        // The boundary before the first character is added by hand; the loop adds the one after
        // each character, so "ab" gives 0, 1 and 2.
        at.push_back(0);
        while (utf8_decode(s, pos, ch)) at.push_back(pos);
        return at;
    }
    // Continuing behind the whole match keeps matches from overlapping: "aa" is found once in
    // "aaa", at 0.
    for (size_t p = s.find(find); p != std::string_view::npos; p = s.find(find, p + find.size())) at.push_back(p);
    return at;
}

std::string_view trim_white(std::string_view s) {
    // One forward pass suffices: `first` is the first non-blank character and `last` the byte just
    // after the latest one. For " a b " they are 1 and 4, which keeps the blank in the middle.
    size_t pos = 0, first = std::string_view::npos, last = 0;
    char32_t ch;
    while (pos < s.size()) {
        size_t at = pos;
        utf8_decode(s, pos, ch);
        if (!is_white_space(ch)) {
            if (first == std::string_view::npos) first = at;
            last = pos;
        }
    }
    return first == std::string_view::npos ? std::string_view() : s.substr(first, last - first);
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string float_plain(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    // Fixed notation can be long: 1e308 has 309 digits and 5e-324 takes 326 characters, both
    // within this buffer.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

}  // namespace rhai::stdlib
