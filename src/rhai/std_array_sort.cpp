// Sorting arrays (in place or as a copy) and dropping consecutive duplicates.
#include "rhai/std_packages.h"
#include "rhai/std_support.h"

#include <cmath>

namespace rhai {

namespace {

using namespace stdlib;

// A stable merge sort that stays inside the array whatever the comparator answers (script comparators
// need not be consistent). `before(a, b)` tells whether a must come before b.
template <class Before>
void stable_sort(Array& items, Before before) {
    size_t n = items.size();
    if (n < 2) return;
    // The merge needs a second array of the same length, because each pass moves every element
    // from one array into the other.
    Array buffer(n);
    Array* from = &items;
    Array* to = &buffer;
    // At the start of a pass, each block of `width` elements is already sorted, and the pass
    // merges neighbouring blocks. Five elements take three passes, with widths 1, 2 and 4.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            // Both ends are clamped to n, so the last pair may be short or lack its right half.
            // With n = 5, width = 2 and lo = 4, mid and hi are both 5 and the lone element is just
            // carried over.
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            // The right element goes first only if it must come before the left one, so ties keep
            // their old order. The bounds on i and j alone decide how much is moved, not the
            // answers of `before`.
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) (*to)[k++] = std::move(before((*from)[j], (*from)[i]) ? (*from)[j++] : (*from)[i++]);
            while (i < mid) (*to)[k++] = std::move((*from)[i++]);
            while (j < hi) (*to)[k++] = std::move((*from)[j++]);
        }
        // The array just filled becomes the source of the next pass.
        std::swap(from, to);
    }
    // After an odd number of passes the result lies in the buffer and has to be moved back into
    // the caller's array.
    if (from != &items) items = std::move(*from);
}

// The comparator's answer as an order: an integer's sign, true for "less", false for "greater"; anything
// else, and any error that a script may catch, counts as "equal".
int compare_by(NativeCall& c, const Value& fn, const Value& x, const Value& y) {
    Value r;
    try {
        r = call_with_extra(c, fn, {x, y}, {});
    } catch (Error& e) {
        // System errors must reach the engine, so only the others are turned into an answer.
        if (e.is_system()) throw;
        return 0;
    }
    // Only the sign counts: -5 gives -1 and 12 gives 1.
    if (r.is_int()) return r.as_int() < 0 ? -1 : r.as_int() > 0 ? 1 : 0;
    if (r.is_bool()) return r.as_bool() ? -1 : 1;
    return 0;
}

// Needs nothing but `<` from T, which is why numbers, strings, chars and bools can share it.
template <class T>
int three_way(T x, T y) {
    return x < y ? -1 : y < x ? 1 : 0;
}

// Reads y with the accessor chosen by x's type, so both must have the same type; natural_sort
// checks that before it sorts.
int natural_order(const Value& x, const Value& y) {
    switch (x.type()) {
    case Type::Int: return three_way(x.as_int(), y.as_int());
    case Type::Float: {
        double a = x.as_float(), b = y.as_float();
        // NaN ties with every number, so the merge leaves it behind whatever stands to its left.
        return std::isnan(a) || std::isnan(b) ? 0 : three_way(a, b);
    }
    case Type::String: return three_way(x.as_string(), y.as_string());
    case Type::Char: return three_way(x.as_char(), y.as_char());
    case Type::Bool: return three_way(x.as_bool(), y.as_bool());
    default: return 0;
    }
}

void natural_sort(Array& items, bool descending) {
    // Runs before the type checks, so an empty or one-element array is accepted whatever it holds.
    if (items.size() < 2) return;
    Type t = items[0].type();
    for (const auto& v : items)
        if (v.type() != t)
            throw Error(ErrorKind::FunctionNotFound, "Function not found: elements of different types cannot be sorted");
    if (t == Type::Unit) return;
    if (t != Type::Int && t != Type::Float && t != Type::String && t != Type::Char && t != Type::Bool)
        throw Error(ErrorKind::FunctionNotFound,
                    "Function not found: elements of " + std::string(items[0].type_name()) + " cannot be sorted");
    // Descending order tests for "greater" instead of reversing an ascending result, so equal
    // elements keep their original order both ways.
    stable_sort(items, [descending](const Value& a, const Value& b) {
        int o = natural_order(a, b);
        return descending ? o > 0 : o < 0;
    });
}

// Only a negative answer moves b's rival forward; 0, false, 1 and a caught error all leave the
// pair as it stands.
void sort_with(NativeCall& c, Array& items, const Value& fn) {
    stable_sort(items, [&](const Value& a, const Value& b) { return compare_by(c, fn, a, b) < 0; });
}

void install_sorting(Engine& e) {
    for (bool copy : {false, true}) {
        // sort/sort_desc change the array; order/order_desc answer a sorted copy.
        auto finish = [copy](Args a, Array items) {
            if (copy) return Value::from_array(std::move(items));
            // The sorted array is stored only here, after sorting has succeeded.
            a[0] = Value::from_array(std::move(items));
            return Value();
        };
        for (bool desc : {false, true}) {
            const char* name = copy ? (desc ? "order_desc" : "order") : (desc ? "sort_desc" : "sort");
            e.register_fn(name, {P::Array}, [desc, finish](NativeCall&, Args a) {
                // The sort works on a local array, so an error thrown halfway, when elements have
                // been moved about, leaves the script's array as it was.
                Array items = a[0].as_array();
                natural_sort(items, desc);
                return finish(a, std::move(items));
            }, FnOptions{!copy});
        }
        static const char* const in_place[] = {"sort", "sort_by"};
        static const char* const copies[] = {"order", "order_by"};
        for (const char* name : copy ? copies : in_place) {
            def_callback(e, name, {P::Array, P::FnPtr}, [finish](NativeCall& c, Args a) {
                Array items = a[0].as_array();
                sort_with(c, items, a[1]);
                return finish(a, std::move(items));
            }, !copy);
        }
    }
}

// A comparator error that a script may catch counts as "different", so the element is kept rather
// than dropped.
bool same_by(NativeCall& c, const Value& fn, const Value& kept, const Value& next) {
    try {
        return is_true(call_with_extra(c, fn, {kept, next}, {}));
    } catch (Error& e) {
        if (e.is_system()) throw;
        return false;
    }
}

// Compares each element with the last one kept, not with its direct neighbour in the source: [1,
// 1, 2, 1] becomes [1, 2, 1]. The target is replaced at the very end, so an error from `same`
// leaves it unchanged.
template <class Same>
void dedup(Value& target, Same same) {
    const Array& items = target.as_array();
    if (items.size() < 2) return;
    Array out;
    out.push_back(items[0]);
    for (size_t i = 1; i < items.size(); ++i)
        if (!same(out.back(), items[i])) out.push_back(items[i]);
    target = Value::from_array(std::move(out));
}

}  // namespace

void install_array_sort_package(Engine& e) {
    install_sorting(e);
    def_mut(e, "dedup", {P::Array}, [](NativeCall&, Args a) {
        // Any answer of values_equal other than Cmp::True keeps both elements.
        dedup(a[0], [](const Value& x, const Value& y) { return values_equal(x, y) == Cmp::True; });
        return Value();
    });
    def_callback(e, "dedup", {P::Array, P::FnPtr}, [](NativeCall& c, Args a) {
        Value fn = a[1];
        dedup(a[0], [&](const Value& x, const Value& y) { return same_by(c, fn, x, y); });
        return Value();
    }, true);
}

}  // namespace rhai
