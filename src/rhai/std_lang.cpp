// Language helpers: take, value tags, range properties and parse_json.
#include "rhai/std_json.h"
#include "rhai/std_packages.h"
#include "rhai/std_support.h"

#include <limits>

namespace rhai {

namespace {

using namespace stdlib;

bool range_contains(const Value& r, int64_t n) {
    // 0..5 holds 4 but not 5, while 0..=5 holds 5 as well.
    return n >= r.range_start() && (r.type() == Type::RangeInclusive ? n <= r.range_end() : n < r.range_end());
}

void install_tags(Engine& e) {
    // One handler serves both the function call and the property, so the two cannot drift apart;
    // set_tag below is shared in the same way.
    auto tag = [](NativeCall&, Args a) { return Value::from_int(a[0].tag()); };
    def(e, "tag", {P::Any}, tag);
    e.register_getter("tag", P::Any, tag);
    auto set_tag = [](NativeCall&, Args a) {
        int64_t t = a[1].as_int();
        constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
        // The test is made on the full 64-bit value, before the cast to int32_t further down could
        // cut it short.
        if (t < lo || t > hi)
            throw_arithmetic(std::to_string(t) + (t < lo ? " is too small" : " is too large") +
                             " to fit into a tag (must be between " + std::to_string(lo) + " and " +
                             std::to_string(hi) + ")");
        a[0].set_tag(static_cast<int32_t>(t));
        return Value();
    };
    def_mut(e, "set_tag", {P::Any, P::Int}, set_tag);
    e.register_setter("tag", P::Any, P::Int, set_tag);
}

void install_ranges(Engine& e) {
    for (P r : {P::Range, P::RangeInclusive}) {
        def_prop(e, "start", r, [](NativeCall&, Args a) { return Value::from_int(a[0].range_start()); });
        def_prop(e, "end", r, [](NativeCall&, Args a) { return Value::from_int(a[0].range_end()); });
        def_prop(e, "is_inclusive", r,
                 [](NativeCall&, Args a) { return Value::from_bool(a[0].type() == Type::RangeInclusive); });
        def_prop(e, "is_exclusive", r, [](NativeCall&, Args a) { return Value::from_bool(a[0].type() == Type::Range); });
        def_prop(e, "is_empty", r, [](NativeCall&, Args a) {
            const Value& v = a[0];
            // A range that does not hold its own start holds nothing: 5..5 and 5..3 are empty,
            // 5..=5 is not.
            return Value::from_bool(!range_contains(v, v.range_start()));
        });
        def(e, "contains", {r, P::Int},
            [](NativeCall&, Args a) { return Value::from_bool(range_contains(a[0], a[1].as_int())); });
    }
}

}  // namespace

void install_lang_package(Engine& e) {
    def_mut(e, "take", {P::Any}, [](NativeCall&, Args a) {
        Value v = std::move(a[0]);
        // Moving alone would leave the variable in an unspecified state, so it is set to ()
        // explicitly. The old value has to be moved out first, or it would be lost.
        a[0] = Value();
        return v;
    });
    install_tags(e);
    install_ranges(e);
    // A syntax error in the text leaves here as the Error thrown by the reader, with the byte
    // position in its message.
    def(e, "parse_json", {P::String}, [](NativeCall&, Args a) { return parse_json_text(a[0].as_string()); });
}

}  // namespace rhai
