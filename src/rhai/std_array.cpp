// Arrays: positions, parts, and the functions that change an array in place.
#include "rhai/std_packages.h"
#include "rhai/std_sequence.h"

#include <algorithm>
#include <limits>

namespace rhai {

namespace {

using namespace stdlib;

// Answers the first index at or after the start whose element compares as Cmp::True; any other
// comparison outcome counts as no match. Only the start of the span is used, so the search runs to
// the end of the array, and a start equal to the size gives -1.
Value index_of_value(const Array& a, const Value& item, int64_t start) {
    Span s = offset_len(a.size(), start, kToEnd);
    for (size_t i = s.start; i < a.size(); ++i)
        if (values_equal(a[i], item) == Cmp::True) return Value::from_int(static_cast<int64_t>(i));
    return Value::from_int(-1);
}

void install_access(Engine& e) {
    def(e, "get", {P::Array, P::Int}, [](NativeCall&, Args a) {
        // i is set by exact_position and may be read only when that answers true; otherwise the
        // result is unit.
        size_t i;
        return exact_position(a[0].as_array().size(), a[1].as_int(), i) ? a[0].as_array()[i] : Value();
    });
    def_mut(e, "set", {P::Array, P::Int, P::Any}, [](NativeCall&, Args a) {
        size_t i;
        // The position is checked through as_array first, so array_mut is not called for a refused
        // position.
        if (exact_position(a[0].as_array().size(), a[1].as_int(), i)) a[0].array_mut()[i] = a[2];
        return Value();
    });
    def(e, "contains", {P::Array, P::Any}, [](NativeCall&, Args a) {
        for (const auto& x : a[0].as_array())
            if (values_equal(x, a[1]) == Cmp::True) return Value::from_bool(true);
        return Value::from_bool(false);
    });
    // A function pointer matches P::Any too, but exact types win, so the predicate forms in
    // std_array_fn.cpp take it when they are registered.
    def(e, "index_of", {P::Array, P::Any}, [](NativeCall&, Args a) { return index_of_value(a[0].as_array(), a[1], 0); });
    def(e, "index_of", {P::Array, P::Any, P::Int},
        [](NativeCall&, Args a) { return index_of_value(a[0].as_array(), a[1], a[2].as_int()); });
}

void install_growth(Engine& e) {
    def_mut(e, "push", {P::Array, P::Any}, [](NativeCall& c, Args a) {
        // Must be taken before push_back, because check_growth compares against the old state. The
        // check itself runs with the item already in place.
        auto before = c.size_before_growth(a[0]);
        a[0].array_mut().push_back(a[1]);
        c.check_growth(a[0], before, a[1], false);
        return Value();
    });
    def_mut(e, "append", {P::Array, P::Array}, [](NativeCall& c, Args a) {
        auto before = c.size_before_growth(a[0]);
        // Items are moved out of this separate array, which leaves a[1] intact for check_growth
        // and keeps the inserted range outside the target when an array is appended to itself.
        Array items = a[1].as_array();
        Array& target = a[0].array_mut();
        target.insert(target.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        c.check_growth(a[0], before, a[1], true);
        return Value();
    });
    def_mut(e, "insert", {P::Array, P::Int, P::Any}, [](NativeCall& c, Args a) {
        auto before = c.size_before_growth(a[0]);
        Array& target = a[0].array_mut();
        size_t i;
        // A position that item_position refuses is no error: the item goes to the end.
        if (item_position(target.size(), a[1].as_int(), i)) target.insert(target.begin() + static_cast<ptrdiff_t>(i), a[2]);
        else target.push_back(a[2]);
        c.check_growth(a[0], before, a[2], false);
        return Value();
    });
    def_mut(e, "pad", {P::Array, P::Int, P::Any}, [](NativeCall& c, Args a) {
        pad_to<Array>(c, a[0], a[1].as_int(), a[2]);
        return Value();
    });
}

void install_shrinking(Engine& e) {
    def_mut(e, "pop", {P::Array}, [](NativeCall&, Args a) {
        if (a[0].as_array().empty()) return Value();
        Array& target = a[0].array_mut();
        // The value is moved out before pop_back destroys its slot. An empty array has already
        // answered unit, as back() needs an element.
        Value last = std::move(target.back());
        target.pop_back();
        return last;
    });
    def_mut(e, "shift", {P::Array}, [](NativeCall&, Args a) {
        if (a[0].as_array().empty()) return Value();
        Array& target = a[0].array_mut();
        Value first = std::move(target.front());
        // Every remaining element moves down one place, so the cost grows with the length of the
        // array.
        target.erase(target.begin());
        return first;
    });
    def_mut(e, "remove", {P::Array, P::Int}, [](NativeCall&, Args a) {
        size_t i;
        if (!exact_position(a[0].as_array().size(), a[1].as_int(), i)) return Value();
        Array& target = a[0].array_mut();
        // With i = 1 in [5, 6, 7], 6 is moved out and answered, and erase brings 7 down to index
        // 1.
        Value item = std::move(target[i]);
        target.erase(target.begin() + static_cast<ptrdiff_t>(i));
        return item;
    });
}

}  // namespace

// The functions above are for arrays alone; install_sequence_parts is a template that adds the
// shared sequence functions for the Array type.
void install_array_package(Engine& e) {
    install_access(e);
    install_growth(e);
    install_shrinking(e);
    install_sequence_parts<Array>(e, P::Array);
}

}  // namespace rhai
