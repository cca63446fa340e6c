// get_fn_metadata_list: the script functions of the running script, as maps.
#include "rhai/interpreter.h"
#include "rhai/std_packages.h"
#include "rhai/std_support.h"

#include <algorithm>

namespace rhai {

namespace {

using namespace stdlib;

// Builds one entry of the list. The this_type key is left out when the function has none, so
// scripts should test for it before they read it.
Value describe(const FnDef& f) {
    Map m;
    m["name"] = Value::from_string(f.name);
    m["access"] = Value::from_string(f.is_private ? "private" : "public");
    m["is_anonymous"] = Value::from_bool(f.is_anonymous);
    Array params;
    for (const auto& p : f.param_names) params.push_back(Value::from_string(p));
    m["params"] = Value::from_array(std::move(params));
    if (!f.this_type.empty()) m["this_type"] = Value::from_string(f.this_type);
    return Value::from_map(std::move(m));
}

// Functions sorted by name and parameter count; `name` empty for all, `params` negative for any count.
Value metadata(NativeCall& c, std::string_view name, int64_t params) {
    // May be null when no script is current; the answer is then an empty array.
    const CompiledScript* script = c.interpreter().current_script();
    // Holds pointers into the script's own definitions, so sorting moves pointers and copies no
    // function. They are used only within this call.
    std::vector<const FnDef*> found;
    auto consider = [&](const FnDef& f) {
        if ((name.empty() || f.name == name) && (params < 0 || static_cast<int64_t>(f.params.size()) == params))
            found.push_back(&f);
    };
    if (script) {
        for (const auto& [n, defs] : script->functions)
            for (const auto& d : defs) consider(*d);
        for (const auto& d : script->anonymous) consider(*d);
    }
    // Makes the order independent of how the script stores its functions. Two that agree in name
    // and parameter count have no fixed order between them, since std::sort is not stable.
    std::sort(found.begin(), found.end(), [](const FnDef* a, const FnDef* b) {
        return a->name != b->name ? a->name < b->name : a->params.size() < b->params.size();
    });
    Array out;
    for (const FnDef* f : found) out.push_back(describe(*f));
    return Value::from_array(std::move(out));
}

}  // namespace

void install_metadata_package(Engine& e) {
    def(e, "get_fn_metadata_list", {}, [](NativeCall& c, Args) { return metadata(c, "", -1); });
    def(e, "get_fn_metadata_list", {P::String}, [](NativeCall& c, Args a) {
        // An empty name means "all functions" to metadata. Coming from a script it is a name that
        // matches nothing, so it is answered before it gets there.
        if (a[0].as_string().empty()) return Value::from_array({});
        return metadata(c, a[0].as_string(), -1);
    });
    def(e, "get_fn_metadata_list", {P::String, P::Int}, [](NativeCall& c, Args a) {
        // A negative count would likewise be read as "any count", so it also gives an empty list.
        if (a[0].as_string().empty() || a[1].as_int() < 0) return Value::from_array({});
        return metadata(c, a[0].as_string(), a[1].as_int());
    });
}

}  // namespace rhai
