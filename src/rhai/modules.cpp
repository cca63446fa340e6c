// import/export: modules are script files, run once per evaluation and cached.
#include "rhai/interpreter.h"
#include "rhai/parser.h"

#include <fstream>
#include <sstream>

namespace rhai {

// Without an alias the module is still loaded, and run if it was not cached, but no name is bound
// to it.
void Interpreter::exec_import(ImportStmt& st) {
    Value path = eval(*st.path);
    if (!path.is_string()) throw mismatch_error(path.type_name(), "string", st.path->pos);
    auto mod = load_module(std::string(path.as_string()), st.path->pos);
    if (!st.has_alias) return;
    loaded_modules_.push_back(mod);
    // The alias entry holds an index into loaded_modules_, not the module: the third one pushed is
    // stored as 2. The list must therefore never be reordered or shortened while such entries
    // live.
    scope_.push(st.alias, Value::from_int(static_cast<int64_t>(loaded_modules_.size() - 1)),
                Entry::kConst | Entry::kModule);
}

// Looks in the visible scope, then for a frame that is not root in the entries below global_end,
// and last among the submodules of the frame's own module. A visible entry that is no module hides
// a global alias of the same name.
const ModuleData* Interpreter::find_module(uint32_t alias, const std::string& text, Position pos) {
    Entry* e = find_entry(alias, frame_->visible_base);
    if (!e && !frame_->is_root) {
        // Goes backwards so that the latest entry of that name wins.
        for (size_t i = frame_->global_end; i-- > 0;)
            if (scope_[i].name == alias) {
                e = &scope_[i];
                break;
            }
    }
    if (!e || !(e->flags & Entry::kModule)) {
        if (frame_->module) {
            auto it = frame_->module->submodules.find(text);
            if (it != frame_->module->submodules.end()) return it->second.get();
        }
        Error err(ErrorKind::ModuleNotFound, "Module not found: " + text, pos);
        err.detail = text;
        throw err;
    }
    return loaded_modules_[static_cast<size_t>(e->value.as_int())].get();
}

// a::b::c — the module `a` names, then the modules it imported as b, ...
const ModuleData* Interpreter::find_module_path(uint32_t alias, const std::string& path_text,
                                                const std::vector<std::string>& submodules, Position pos) {
    std::string first = path_text.substr(0, path_text.find("::"));
    const ModuleData* mod = find_module(alias, first, pos);
    std::string walked = first;
    for (const auto& name : submodules) {
        // Grows with each step, so the error names the path only up to the part that failed.
        walked += "::" + name;
        auto it = mod->submodules.find(name);
        if (it == mod->submodules.end()) {
            Error err(ErrorKind::ModuleNotFound, "Module not found: " + walked, pos);
            err.detail = walked;
            throw err;
        }
        mod = it->second.get();
    }
    return mod;
}

std::shared_ptr<ModuleData> Interpreter::load_module(const std::string& path, Position pos) {
    if (auto it = module_cache_.find(path); it != module_cache_.end()) return it->second;
    std::optional<std::string> found;
    // A resolver, when set, replaces the file lookup altogether; there is no fallback to the
    // ".rhai" file.
    if (const auto& resolver = engine_.module_resolver()) {
        found = resolver(path);
    } else if (std::ifstream in(path + ".rhai", std::ios::binary); in) {
        std::stringstream buf;
        buf << in.rdbuf();
        found = buf.str();
    }
    if (!found) {
        Error err(ErrorKind::ModuleNotFound, "Module not found: " + path, pos);
        err.detail = path;
        throw err;
    }
    std::string text = std::move(*found);
    ParseOptions opt = parse_options_for(limits_);
    opt.source = path;
    auto script = Parser(text, names_, opt).parse_script();
    keep_alive_.push_back(script);

    auto mod = std::make_shared<ModuleData>();
    mod->name = path;
    mod->script = script;
    Frame mf;
    // The module's entries start at the current top of scope_, above the importer's, so cutting
    // back to `saved` removes just them.
    mf.base = mf.visible_base = scope_.size();
    mf.lib = script.get();
    mf.is_root = true;
    Frame* saved_frame = frame_;
    auto* saved_exports = exports_;
    std::vector<std::pair<std::string, std::string>> exports;
    exports_ = &exports;
    frame_ = &mf;
    size_t saved = scope_.size();
    // frame_ and exports_ point at locals of this call, so they must be put back on every way out,
    // exceptions included.
    struct Restore {
        Interpreter& in;
        Frame* frame;
        std::vector<std::pair<std::string, std::string>>* exports;
        ~Restore() {
            in.frame_ = frame;
            in.exports_ = exports;
        }
    } restore{*this, saved_frame, saved_exports};
    Value ignored;
    try {
        // A top-level return ends the module early but is no failure: what it exported so far is
        // still collected.
        for (auto& s : script->stmts)
            if (exec(*s, ignored) == Flow::Return) break;
    } catch (Error& e) {
        scope_.truncate(saved);
        // Only filled in when empty, so an error from a nested import keeps the innermost module's
        // path.
        if (e.source.empty()) e.source = path;
        throw;
    }
    // Read after the whole script has run, so an exported variable has its final value. This and
    // the next loop need the module's entries and must come before the truncate.
    for (const auto& [name, alias] : exports) {
        uint32_t id = names_.intern(name);
        if (Entry* e = find_entry(id, saved)) mod->vars[alias] = e->value.flatten();
    }
    for (size_t i = saved; i < scope_.size(); ++i) {
        Entry& e = scope_[i];
        // The module's own imports become its submodules, keyed by the interned name without its
        // first two characters.
        if (e.flags & Entry::kModule)
            mod->submodules[names_.text(e.name).substr(2)] = loaded_modules_[static_cast<size_t>(e.value.as_int())];
    }
    scope_.truncate(saved);
    // Stored only after success, so a module that threw is loaded and run again at the next
    // import.
    module_cache_[path] = mod;
    script_modules_[script.get()] = mod.get();
    return mod;
}

Value Interpreter::eval_module_call(CallExpr& c, std::span<Value> args) {
    const ModuleData* mod = find_module_path(c.module, c.module_text, c.submodules, c.pos);
    const FnDef* d = mod->script->find_fn(c.name, args.size());
    // A private function is reported just like a missing one.
    if (!d || d->is_private) not_found(c.module_text + "::" + c.name, args, c.pos);
    return call_script(*d, args, nullptr, c.pos, false);
}

}  // namespace rhai
