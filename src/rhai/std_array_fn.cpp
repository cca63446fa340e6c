// Array functions that take a predicate, mapper or reducer: a function pointer, a closure or a function
// name. Callbacks get (element) or (element, index) as they take them.
#include "rhai/std_packages.h"
#include "rhai/std_support.h"

namespace rhai {

namespace {

using namespace stdlib;

Value index_value(size_t i) { return Value::from_int(static_cast<int64_t>(i)); }

// The element is the fixed argument and the index goes in the separate list of extras, which a
// callback may do without.
Value call_item(NativeCall& c, const Value& fn, const Value& item, size_t i) {
    return call_with_extra(c, fn, {item}, {index_value(i)});
}

// The first position a search starts at: negative counts from the end; past the end finds nothing.
bool search_start(size_t size, int64_t start, size_t& out) {
    // The length of 0 is a filler, as only the start is used. An empty array answers false,
    // because no start is below a size of 0.
    Span s = offset_len(size, start, 0);
    out = s.start;
    return s.start < size;
}

// find / find_map / index_of with a predicate: the first element (from `start`) whose answer `accept` takes.
template <class Accept>
Value search(NativeCall& c, const Value& list, const Value& fn, int64_t start, Accept accept) {
    // items refers into list, so list must stay alive through every callback; the callers pass a
    // Value made for this call.
    const Array& items = list.as_array();
    size_t from;
    if (search_start(items.size(), start, from))
        for (size_t i = from; i < items.size(); ++i) {
            // The callback runs once per element and stops at the first accepted answer. For x > 4
            // on [3, 5, 8] it runs twice: FindElement then answers 5 and FindIndex answers 1.
            Value r = call_item(c, fn, items[i], i);
            if (auto found = accept(r, items[i], i)) return *found;
        }
    return accept.none();
}

// The three accept types share one contract: the call operator answers nullopt to continue or a
// value to end the search, and none() supplies the result when nothing was accepted.
struct FindElement {
    std::optional<Value> operator()(const Value& r, const Value& item, size_t) const {
        return is_true(r) ? std::optional<Value>(item) : std::nullopt;
    }
    Value none() const { return Value(); }
};
// Here the callback's own answer is the result. Anything except unit ends the search, including
// false and 0.
struct FindMapped {
    std::optional<Value> operator()(const Value& r, const Value&, size_t) const {
        return r.is_unit() ? std::nullopt : std::optional<Value>(r);
    }
    Value none() const { return Value(); }
};
struct FindIndex {
    std::optional<Value> operator()(const Value& r, const Value&, size_t i) const {
        return is_true(r) ? std::optional<Value>(index_value(i)) : std::nullopt;
    }
    // The same answer as index_of_value gives for a missing value, so both forms of index_of
    // report failure alike.
    Value none() const { return Value::from_int(-1); }
};

template <class Accept>
void def_search(Engine& e, const char* name) {
    def_callback(e, name, {P::Array, P::FnPtr},
                 [](NativeCall& c, Args a) { return search(c, Value(a[0]), a[1], 0, Accept{}); }, false);
    def_callback(e, name, {P::Array, P::FnPtr, P::Int},
                 [](NativeCall& c, Args a) { return search(c, Value(a[0]), a[1], a[2].as_int(), Accept{}); }, false);
}

// Folds from either end while passing each element's real index. With reverse on [1, 2, 3], a
// start of 10 and subtraction, it goes 10 - 3 = 7, 7 - 2 = 5, 5 - 1 = 4, with indexes 2, 1, 0. An
// empty array answers acc unchanged.
Value reduce(NativeCall& c, const Value& list, const Value& fn, Value acc, bool reverse) {
    const Array& items = list.as_array();
    for (size_t k = 0; k < items.size(); ++k) {
        size_t i = reverse ? items.size() - 1 - k : k;
        acc = call_with_extra(c, fn, {std::move(acc), items[i]}, {index_value(i)});
    }
    return acc;
}

// drain(pred) removes the matching elements, retain(pred) keeps them; both answer the removed ones.
Value partition(NativeCall& c, Value& target, const Value& fn, bool remove_matching) {
    // The walk uses its own Value, and target is assigned only after the last callback, so an
    // exception from a callback leaves this assignment undone.
    Value list = target;
    Array kept, removed;
    const Array& items = list.as_array();
    for (size_t i = 0; i < items.size(); ++i) {
        // Comparing the two flags serves both functions. On [1, 2, 3, 4] with x > 2, drain keeps
        // [1, 2] and answers [3, 4], while retain keeps [3, 4] and answers [1, 2]. Order is
        // preserved in both parts.
        bool match = is_true(call_item(c, fn, items[i], i));
        (match == remove_matching ? removed : kept).push_back(items[i]);
    }
    target = Value::from_array(std::move(kept));
    return Value::from_array(std::move(removed));
}

void install_transforms(Engine& e) {
    def_callback(e, "filter", {P::Array, P::FnPtr}, [](NativeCall& c, Args a) {
        Value list = a[0];
        Array out;
        const Array& items = list.as_array();
        for (size_t i = 0; i < items.size(); ++i)
            if (is_true(call_item(c, a[1], items[i], i))) out.push_back(items[i]);
        return Value::from_array(std::move(out));
    }, false);
    def_callback(e, "map", {P::Array, P::FnPtr}, [](NativeCall& c, Args a) {
        Value list = a[0];
        Array out;
        const Array& items = list.as_array();
        // Each element yields exactly one result, so the final size is known here, unlike in
        // filter.
        out.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) out.push_back(call_item(c, a[1], items[i], i));
        return Value::from_array(std::move(out));
    }, false);
    for (bool rev : {false, true}) {
        const char* name = rev ? "reduce_rev" : "reduce";
        // Without a start value the first call receives unit as the accumulator, not the first
        // element.
        def_callback(e, name, {P::Array, P::FnPtr},
                     [rev](NativeCall& c, Args a) { return reduce(c, Value(a[0]), a[1], Value(), rev); }, false);
        def_callback(e, name, {P::Array, P::FnPtr, P::Any},
                     [rev](NativeCall& c, Args a) { return reduce(c, Value(a[0]), a[1], a[2], rev); }, false);
    }
    def_callback(e, "zip", {P::Array, P::Array, P::FnPtr}, [](NativeCall& c, Args a) {
        Value left = a[0], right = a[1];
        // The shorter array sets the number of calls: lengths 3 and 5 give 3 results, and the last
        // two elements on the right are ignored.
        size_t n = std::min(left.as_array().size(), right.as_array().size());
        Array out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(call_with_extra(c, a[2], {left.as_array()[i], right.as_array()[i]}, {index_value(i)}));
        return Value::from_array(std::move(out));
    }, false);
}

void install_tests(Engine& e) {
    // One loop serves both tests by stopping at the first answer that differs from every: "some"
    // ends with true on the first match, "all" ends with false on the first miss. On an empty
    // array "some" answers false and "all" answers true.
    for (bool every : {false, true}) {
        def_callback(e, every ? "all" : "some", {P::Array, P::FnPtr}, [every](NativeCall& c, Args a) {
            Value list = a[0];
            const Array& items = list.as_array();
            for (size_t i = 0; i < items.size(); ++i)
                if (is_true(call_item(c, a[1], items[i], i)) != every) return Value::from_bool(!every);
            return Value::from_bool(every);
        }, false);
    }
    def_search<FindElement>(e, "find");
    def_search<FindMapped>(e, "find_map");
    // index_of takes a value as well (std_array.cpp); only a function pointer selects the predicate form here.
    e.register_fn("index_of", {P::Array, P::FnPtr},
                  [](NativeCall& c, Args a) { return search(c, Value(a[0]), a[1], 0, FindIndex{}); });
    e.register_fn("index_of", {P::Array, P::FnPtr, P::Int},
                  [](NativeCall& c, Args a) { return search(c, Value(a[0]), a[1], a[2].as_int(), FindIndex{}); });
}

// The last argument of def_callback is true for the functions here, which assign a[0], and false
// for those above, which only read it. Keep it in step with the body when adding a function.
void install_changes(Engine& e) {
    def_callback(e, "drain", {P::Array, P::FnPtr},
                 [](NativeCall& c, Args a) { return partition(c, a[0], a[1], true); }, true);
    def_callback(e, "retain", {P::Array, P::FnPtr},
                 [](NativeCall& c, Args a) { return partition(c, a[0], a[1], false); }, true);
    def_callback(e, "for_each", {P::Array, P::FnPtr}, [](NativeCall& c, Args a) {
        // Callbacks work on the elements of this separate array, and a[0] is replaced once all
        // have run. If one throws, a[0] has not been assigned.
        Array items = a[0].as_array();
        for (size_t i = 0; i < items.size(); ++i) call_on_this(c, items[i], a[1], {index_value(i)});
        a[0] = Value::from_array(std::move(items));
        return Value();
    }, true);
}

}  // namespace

// Adds to the name index_of, which install_array_package also registers; the parameter types
// differ, so neither set replaces the other.
void install_array_fn_package(Engine& e) {
    install_transforms(e);
    install_tests(e);
    install_changes(e);
}

}  // namespace rhai
