// Object maps: keys and values, merging, filtering, and JSON text.
#include "rhai/std_json.h"
#include "rhai/std_packages.h"
#include "rhai/std_support.h"

namespace rhai {

namespace {

using namespace stdlib;

// Map callbacks get (key, value); one with a single parameter gets the key with the value as `this`.
Value call_entry(NativeCall& c, const Value& fn, const std::string& key, const Value& value) {
    if (open_params(fn) == 1) {
        // The value is copied into a local for `this`, and nothing here writes it back, so a
        // callback that assigns to `this` does not change the map entry through this path.
        Value self = value;
        return c.call_fn_with_this(self, fn, {Value::from_string(key)});
    }
    return call_with_extra(c, fn, {Value::from_string(key), value}, {});
}

// drain(f) removes the entries f accepts, retain(f) keeps them; both answer the removed entries.
Value partition(NativeCall& c, Value& target, const Value& fn, bool remove_matching) {
    // The loop walks its own Value instead of target, because fn runs script code between two
    // steps of the iteration and target is replaced once the loop is done.
    Value map = target;
    Map kept, removed;
    for (const auto& [key, value] : map.as_map()) {
        // With remove_matching true (drain) an accepted entry goes to removed; with it false
        // (retain) a rejected one does. The comparison of the two flags covers both cases.
        bool match = is_true(call_entry(c, fn, key, value));
        (match == remove_matching ? removed : kept).emplace(key, value);
    }
    // Assigned only after the last callback has returned. If a callback throws, control leaves
    // before this line and the half-built maps are dropped.
    target = Value::from_map(std::move(kept));
    return Value::from_map(std::move(removed));
}

void install_access(Engine& e) {
    def(e, "is_empty", {P::Map}, [](NativeCall&, Args a) { return Value::from_bool(a[0].as_map().empty()); });
    def(e, "keys", {P::Map}, [](NativeCall&, Args a) {
        Array out;
        for (const auto& entry : a[0].as_map()) out.push_back(Value::from_string(entry.first));
        return Value::from_array(std::move(out));
    });
    def(e, "values", {P::Map}, [](NativeCall&, Args a) {
        Array out;
        for (const auto& entry : a[0].as_map()) out.push_back(entry.second);
        return Value::from_array(std::move(out));
    });
    def(e, "contains", {P::Map, P::String},
        [](NativeCall&, Args a) { return Value::from_bool(a[0].as_map().count(a[1].as_string()) > 0); });
    def(e, "get", {P::Map, P::String}, [](NativeCall&, Args a) {
        // A missing key answers a default Value, which looks the same as an entry that holds one;
        // use contains to tell them apart.
        auto it = a[0].as_map().find(a[1].as_string());
        return it == a[0].as_map().end() ? Value() : it->second;
    });
    def(e, "to_json", {P::Map}, [](NativeCall&, Args a) { return Value::from_string(to_json_text(a[0])); });
}

void install_changes(Engine& e) {
    def_mut(e, "set", {P::Map, P::String, P::Any}, [](NativeCall& c, Args a) {
        // The subscript inserts a new key or overwrites an old one. The size check has to follow,
        // since it measures the map with the new value in it.
        a[0].map_mut()[std::string(a[1].as_string())] = a[2];
        c.check_size(a[0]);
        return Value();
    });
    def_mut(e, "remove", {P::Map, P::String}, [](NativeCall&, Args a) {
        // Looks the key up through the read-only view first, so a missing key returns before
        // map_mut is called. The second find is needed because erase wants an iterator that
        // belongs to m.
        auto it = a[0].as_map().find(a[1].as_string());
        if (it == a[0].as_map().end()) return Value();
        Map& m = a[0].map_mut();
        auto own = m.find(a[1].as_string());
        // The value is moved out before erase destroys the entry that holds it.
        Value removed = std::move(own->second);
        m.erase(own);
        return removed;
    });
    def_mut(e, "clear", {P::Map}, [](NativeCall&, Args a) {
        a[0] = Value::from_map({});
        return Value();
    });
    // Merging {a: 2, b: 3} into {a: 1} gives {a: 2, b: 3} with mixin and {a: 1, b: 3} with
    // fill_with, because emplace leaves an existing key alone.
    for (bool overwrite : {true, false}) {
        def_mut(e, overwrite ? "mixin" : "fill_with", {P::Map, P::Map}, [overwrite](NativeCall& c, Args a) {
            // Held in a Value of its own before a[0] is opened for writing, so that the loop does
            // not read its source through the argument slots.
            Value extra = a[1];
            Map& m = a[0].map_mut();
            for (const auto& [key, value] : extra.as_map()) {
                if (overwrite) m[key] = value;
                else m.emplace(key, value);
            }
            c.check_size(a[0]);
            return Value();
        });
    }
}

void install_callbacks(Engine& e) {
    // The last argument is false here and for map, which leave a[0] as it is, and true for drain
    // and retain, where partition assigns a[0].
    def_callback(e, "filter", {P::Map, P::FnPtr}, [](NativeCall& c, Args a) {
        Value map = a[0];
        Map out;
        for (const auto& [key, value] : map.as_map())
            if (is_true(call_entry(c, a[1], key, value))) out.emplace(key, value);
        return Value::from_map(std::move(out));
    }, false);
    def_callback(e, "map", {P::Map, P::FnPtr}, [](NativeCall& c, Args a) {
        Value map = a[0];
        Map out;
        // Each key is kept and paired with the callback's answer, so the result has as many
        // entries as the source.
        for (const auto& [key, value] : map.as_map()) out.emplace(key, call_entry(c, a[1], key, value));
        return Value::from_map(std::move(out));
    }, false);
    def_callback(e, "drain", {P::Map, P::FnPtr}, [](NativeCall& c, Args a) { return partition(c, a[0], a[1], true); },
                 true);
    def_callback(e, "retain", {P::Map, P::FnPtr},
                 [](NativeCall& c, Args a) { return partition(c, a[0], a[1], false); }, true);
}

}  // namespace

void install_map_package(Engine& e) {
    install_access(e);
    install_changes(e);
    install_callbacks(e);
}

}  // namespace rhai
