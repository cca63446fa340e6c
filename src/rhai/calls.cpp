// Function calls: script functions, native functions, function pointers, closures and the keyword functions.
#include "rhai/interpreter.h"
#include "rhai/lexer.h"
#include "rhai/parser.h"

#include <cstdio>
#include <optional>

namespace rhai {

namespace {

// Arguments of one call: on the stack for the usual small counts.
class ArgBuffer {
public:
    // Storage is one place or the other, never split: 6 arguments sit in inline_, 7 put all seven
    // in heap_. data() repeats the same test on n_, so the two conditions must stay in step.
    explicit ArgBuffer(size_t n) : n_(n) {
        if (n > kInline) heap_.resize(n);
    }
    Value* data() { return n_ > kInline ? heap_.data() : inline_; }
    std::span<Value> span() { return {data(), n_}; }
    Value& operator[](size_t i) { return data()[i]; }
    size_t size() const { return n_; }

private:
    static constexpr size_t kInline = 6;
    size_t n_;
    Value inline_[kInline];
    std::vector<Value> heap_;
};

// The text starts with a newline because call_script appends it to the text of the error being
// unwound. A failure two calls deep thus reads as the message followed by one line for the inner
// call and one for the outer.
std::string call_frame_text(const FnDef& def) {
    if (def.is_anonymous) return "\nin closure call";
    std::string t = "\nin call to function '" + def.name + "'";
    if (def.script && !def.script->source.empty()) t += " (from '" + def.script->source + "')";
    return t;
}

}  // namespace

// Does not return. The signature is kept apart in detail, without the "Function not found: "
// prefix, and callers end with this call where they have no value to give back.
void Interpreter::not_found(std::string_view name, std::span<const Value> args, Position pos) {
    std::string sig = signature_text(name, args);
    Error e(ErrorKind::FunctionNotFound, "Function not found: " + sig, pos);
    e.detail = sig;
    throw e;
}

// Runs one chosen overload and turns what it throws into script errors. A ScriptError becomes a
// Runtime error carrying its value, and an Error passes on as it is. The handlers for ExitSignal
// and ControlSignal stand before the one for std::exception, so that neither signal can end up as
// a Runtime error.
Value Interpreter::call_native(const NativeOverload& fn, std::span<Value> args, Position pos, std::string_view name) {
    check_waiting_literal(args, nullptr, pos);
    NativeCall ctx(*this, pos, name);
    try {
        Value r = fn.fn(ctx, args);
        if (check_sizes_) check_size(r, pos);
        return r;
    } catch (ScriptError& e) {
        Error err(ErrorKind::Runtime, "Runtime error: " + e.text(), pos);
        err.value = e.value();
        throw err;
    } catch (Error& e) {
        // A position set deeper down is more exact than the call site, so it is only filled in
        // when there is none.
        if (!e.position.known()) e.position = pos;
        throw;
    } catch (ExitSignal&) {
        throw;
    } catch (ControlSignal&) {
        throw;
    } catch (std::exception& e) {
        // a host function failing in an unplanned way still ends only the script
        Error err(ErrorKind::Runtime, "Runtime error: " + std::string(e.what()), pos);
        err.value = Value::from_string(e.what());
        throw err;
    }
}

// Pushes captures and parameters on the shared scope stack, runs the body in a new Frame and
// undoes both on return or error. The arguments are moved out of args, which must hold at least as
// many values as def has parameters; there is no check here, so callers match the arity first.
Value Interpreter::call_script(const FnDef& def, std::span<Value> args, Value* this_ptr, Position pos,
                               bool caller_scope, const std::vector<std::pair<uint32_t, Value>>* captured,
                               bool this_const) {
    // A limit of 0 means no limit. With a limit of 3, a call made while call_depth_ is 3 is
    // refused before anything has been pushed, so there is nothing to undo.
    if (limits_.max_call_levels && call_depth_ >= limits_.max_call_levels)
        throw make_error(ErrorKind::StackOverflow, "Stack overflow", pos);
    tick(pos);
    check_waiting_literal(args, this_ptr, pos);
    // Compares addresses: if `this` is the very cell the closure captured, the body could reach
    // one value under two names, so the call is refused.
    if (captured && this_ptr)
        for (const auto& [name, cell] : *captured)
            if (&cell.shared_target() == this_ptr)
                throw make_error(ErrorKind::DataRace, "Data race detected on variable '" + names_.text(name) + "'");
    Frame f;
    size_t saved = scope_.size();
    // Lookup by name stops at visible_base. Normally that is the current top of the stack, which
    // hides the caller's variables; a caller-scope call keeps the caller's own limit and so sees
    // them. Such a frame is also marked dynamic, since its surroundings are not those the parser
    // resolved slots against.
    f.visible_base = caller_scope ? frame_->visible_base : saved;
    // Called from the root frame, whatever is on the stack now counts as global. Deeper calls
    // inherit that mark, so locals of intermediate functions do not become globals.
    f.global_end = frame_->is_root ? saved : frame_->global_end;
    if (caller_scope) f.dynamic = true;
    if (captured)
        for (const auto& [name, cell] : *captured) scope_.push(name, cell);
    // Taken after the captures are pushed, so that parameters start at base whatever was captured.
    // With 10 entries on the stack and 2 captures, visible_base is 10 and base is 12: captures are
    // found by name, while the first parameter is entry 12.
    f.base = scope_.size();
    for (size_t i = 0; i < def.params.size(); ++i) {
        Value& a = args[i];
        // A shared argument is flattened so that the parameter gets its own value and assigning to
        // it does not write into the caller's cell.
        scope_.push(def.params[i], a.is_shared() ? a.flatten() : std::move(a));
    }
    f.this_ptr = this_ptr;
    f.this_const = this_const;
    f.lib = def.script;
    if (!script_modules_.empty()) {
        auto it = script_modules_.find(def.script);
        f.module = it == script_modules_.end() ? nullptr : it->second;
    }
    Frame* prev = frame_;
    frame_ = &f;
    ++call_depth_;
    Value out;
    try {
        for (auto& s : def.body->stmts)
            if (exec(*s, out) != Flow::Normal) break;
    } catch (ControlSignal& s) {
        // Control flow thrown from inside an expression or from eval'd text ends the body here,
        // and its value becomes the result, as with a plain return statement.
        out = std::move(s.value);
    } catch (Error& e) {
        frame_ = prev;
        --call_depth_;
        scope_.truncate(saved);
        if (e.is_system()) {
            // System errors get no call line. As each enclosing script call overwrites the
            // position in turn, the one finally reported is that of the outermost call.
            e.position = pos;
            throw;
        }
        if (e.source.empty() && def.script && !def.script->source.empty() && e.kind != ErrorKind::InFunctionCall)
            e.source = def.script->source;
        Error w(ErrorKind::InFunctionCall, e.text() + call_frame_text(def), pos);
        w.function = def.name;
        // The thrown value has to survive each wrapping. After `throw 42` two calls deep, the
        // first wrap copies 42 from the Runtime error and marks itself "thrown"; the second sees
        // that mark and copies 42 again.
        if (e.kind == ErrorKind::Runtime || (e.kind == ErrorKind::InFunctionCall && e.detail == "thrown")) {
            w.value = e.value;
            w.detail = "thrown";
        }
        throw w;
    }
    frame_ = prev;
    --call_depth_;
    scope_.truncate(saved);
    // The caller receives a plain value, not a handle on a cell that a closure may still be
    // changing.
    return out.is_shared() ? out.flatten() : out;
}

// Script functions of lib win over native ones of the same name. Passing a null lib skips the
// script lookup altogether.
Value Interpreter::call_function(std::string_view name, std::span<Value> args, Position pos, CallCache* cache,
                                 const CompiledScript* lib) {
    const FnDef* def = nullptr;
    // Name and arity are fixed at a call site, so the library is the only key needed. A null fn is
    // remembered as well, which saves repeating a failed search. The extra test of lib is there
    // because a fresh cache also holds a null lib.
    if (cache && cache->lib == lib && lib) {
        def = cache->fn;
    } else if (lib) {
        def = lib->find_fn(name, args.size());
        if (cache) {
            cache->lib = lib;
            cache->fn = def;
        }
    }
    if (def) return call_script(*def, args, nullptr, pos, false);
    const std::vector<NativeOverload>* forms;
    if (cache) {
        if (!cache->natives_resolved) {
            cache->natives = registry_.forms(name);
            cache->natives_resolved = true;
        }
        forms = cache->natives;
    } else {
        forms = registry_.forms(name);
    }
    // Only the list of forms is cached; the overload is matched on every call, because argument
    // types at one site can differ from call to call.
    if (forms)
        if (const auto* f = FunctionRegistry::match(*forms, args)) return call_native(*f, args, pos, name);
    not_found(name, args, pos);
}

// For callers that have no call site to cache in. Without a current frame only native functions
// can be found.
Value Interpreter::call_named(std::string_view name, std::span<Value> args, Position pos) {
    return call_function(name, args, pos, nullptr, frame_ ? frame_->lib : nullptr);
}

// A definition typed for the receiver beats an untyped one. With both `i64` and untyped forms of a
// method, an i64 receiver returns the typed one at once, while a string receiver falls through to
// the untyped one after the loop.
const FnDef* Interpreter::find_method(const CompiledScript* lib, std::string_view name, size_t arity, const Value& recv) {
    auto search = [&](const CompiledScript* s, bool public_only) -> const FnDef* {
        if (!s) return nullptr;
        auto it = s->functions.find(std::string(name));
        if (it == s->functions.end()) return nullptr;
        const FnDef* untyped = nullptr;
        for (const auto& d : it->second) {
            if (d->params.size() != arity || (public_only && d->is_private)) continue;
            if (d->this_type.empty()) {
                if (!public_only) untyped = d.get();
            } else if (d->this_type == recv.type_name()) {
                return d.get();
            }
        }
        return untyped;
    };
    if (const FnDef* d = search(lib, false)) return d;
    // Modules are searched after the own library and offer less: only typed methods that are not
    // private. An untyped function in a module is not picked up as a method.
    for (const auto& m : loaded_modules_)
        if (const FnDef* d = search(m->script.get(), true)) return d;
    return nullptr;
}

// Looks at the name alone, ignoring arity, receiver type and privacy. A "no" therefore holds for
// any receiver at a call site, which is what lets eval_method remember it.
bool Interpreter::has_script_function(const std::string& name) const {
    if (frame_->lib && frame_->lib->functions.count(name)) return true;
    for (const auto& m : loaded_modules_)
        if (m->script->functions.count(name)) return true;
    return false;
}

// Arguments are evaluated once, left to right, and then the kinds of call are tried in order:
// module path, `f!()`, a native function that changes its first argument, and finally the ordinary
// lookup. Keyword functions branch off earlier and evaluate their own arguments.
Value Interpreter::eval_call(CallExpr& c) {
    tick(c.pos);
    if (c.special) return eval_special(c, static_cast<Special>(c.special));
    ArgBuffer args(c.args.size());
    for (size_t i = 0; i < c.args.size(); ++i) args[i] = eval(*c.args[i]);
    if (!c.module_text.empty()) return eval_module_call(c, args.span());
    if (c.bang) {
        // Only script functions of the current library can run in the caller's scope; native
        // functions are not tried.
        const FnDef* d = frame_->lib ? frame_->lib->find_fn(c.name, args.size()) : nullptr;
        if (!d) not_found(c.name, args.span(), c.pos);
        return call_script(*d, args.span(), nullptr, c.pos, true);
    }
    // A library function that changes its first argument changes the variable
    // given there, as in method style: `push(a, 1)` is `a.push(1)`, `take(x)` empties x.
    if (!args.span().empty() && c.args[0]->kind == ExprKind::Var && !(frame_->lib && frame_->lib->find_fn(c.name, args.size()))) {
        if (const auto* forms = registry_.forms(c.name)) {
            const NativeOverload* f = FunctionRegistry::match(*forms, args.span());
            bool is_const = false;
            // The address is asked for only when the matched overload changes its first argument.
            // Other overloads keep the evaluated value and go through call_function below.
            Value* var = f && f->options.mutates_first ? lvalue_ptr(*c.args[0], false, &is_const) : nullptr;
            if (var) var = &var->deref_mut();  // a captured variable: its shared cell
            if (var) {
                if (is_const)
                    throw make_error(ErrorKind::NonPureMethodCallOnConstant,
                                     "Non-pure method '" + c.name + "' cannot be called on constant", c.pos);
                // The constant check comes before this move, so a refused call leaves the variable
                // untouched. The value moved in replaces the one evaluated earlier, and restore
                // hands it back when the call is left, by return or by exception.
                args[0] = std::move(*var);
                MoveBack restore{*var, args[0]};
                return call_native(*f, args.span(), c.pos, c.name);
            }
        }
    }
    return call_function(c.name, args.span(), c.pos, &c.cache, frame_->lib);
}

// Finds a place for the receiver, then tries keyword methods, function pointers in a map, script
// methods and native methods, in that order. cut is set when `?.` or `?[` meets unit, telling the
// caller to abandon the rest of the chain.
Value Interpreter::eval_method(CallExpr& c, bool& cut) {
    tick(c.pos);
    size_t n = c.args.size();
    // The receiver goes first in the native argument list.
    ArgBuffer args(n + 1);
    Expr& recv_expr = *c.receiver;
    bool recv_addressable = recv_expr.kind == ExprKind::Var || recv_expr.kind == ExprKind::This ||
                            recv_expr.kind == ExprKind::Index || recv_expr.kind == ExprKind::Property;
    Value temp;
    if (!recv_addressable) {
        temp = eval_link(recv_expr, cut);
        if (cut) return Value();
    } else if (recv_expr.kind != ExprKind::Var && recv_expr.kind != ExprKind::This) {
        // an index/property chain: honour ?. and ?[ inside it
        const Expr* b = &recv_expr;
        bool has_elvis = false;
        while (b->kind == ExprKind::Index || b->kind == ExprKind::Property) {
            has_elvis = has_elvis || static_cast<const IndexExpr*>(b)->elvis;
            b = static_cast<const IndexExpr*>(b)->base.get();
        }
        // One elvis link anywhere in the chain, as in `a?.b.c.f()`, means the receiver may be
        // missing. It is then evaluated as a value through eval_link, which can report the cut,
        // instead of being addressed in place.
        if (has_elvis) {
            temp = eval_link(recv_expr, cut);
            if (cut) return Value();
            recv_addressable = false;
        }
    }
    // Done before the receiver's address is taken: an argument may itself push variables or change
    // the container, which could leave an earlier pointer dangling.
    for (size_t i = 0; i < n; ++i) args[i + 1] = eval(*c.args[i]);
    bool is_const = false;
    Value* recv = nullptr;
    if (recv_addressable) recv = lvalue_ptr(recv_expr, false, &is_const);
    // Declared at function level so that it outlives the MoveBack further down. Locals are
    // destroyed in reverse order, so the receiver is back in its element before place goes away.
    std::optional<ElementPlace> place;
    if (recv && !is_const && recv_expr.kind != ExprKind::Var && recv_expr.kind != ExprKind::This) {
        place.emplace(element_holder_, element_in_map_, element_index_, element_key_, recv);
        recv = &place->element();
    }
    if (!recv) {
        // No address could be had, so the method works on a temporary. From here on recv is not
        // null.
        if (recv_addressable) temp = eval(recv_expr);
        recv = &temp;
    }
    Value& r = *recv;
    if (c.elvis && r.is_unit()) {
        cut = true;
        return Value();
    }
    std::span<Value> rest = args.span().subspan(1);
    // A keyword applies only when the argument count and types fit. Otherwise the break leads on
    // to the ordinary method lookup below.
    switch (static_cast<Special>(c.special)) {
    case Special::TypeOf:
        if (n == 0) return Value::from_string(r.type_name());
        break;
    case Special::IsShared:
        if (n == 0) {
            if (recv_expr.kind == ExprKind::Var)
                if (Entry* ent = find_entry(static_cast<VarExpr&>(recv_expr).name, frame_->visible_base))
                    return Value::from_bool(ent->value.is_shared());
            return Value::from_bool(false);
        }
        break;
    case Special::Call:
        if (r.is_fnptr()) {
            Value f = r;
            return call_fnptr(f, rest, nullptr, c.pos);
        }
        // Here the receiver becomes `this`: in `x.call(f, 1, 2)` rest is [f, 1, 2], so f is called
        // with [1, 2] and `this` bound to x. Maps are spared the refusal that follows, since they
        // may hold a property named `call`.
        if (n >= 1 && args[1].is_fnptr()) {
            Value f = args[1];
            return call_fnptr(f, rest.subspan(1), recv, c.pos);
        }
        // Neither side is a function pointer (a name in a string is not called): the argument is refused.
        if (n >= 1 && !r.is_map()) throw mismatch_error(args[1].type_name(), "Fn", c.args[0]->pos);
        break;
    case Special::Curry:
        if (r.is_fnptr()) {
            // Works on a copy of the pointer object, so the original keeps its own list. New
            // values go after those already curried.
            auto* f = new FnPtrObj(r.as_fnptr());
            for (auto& a : rest) f->curried.push_back(std::move(a));
            return Value::from_object(Type::FnPtr, f);
        }
        break;
    default: break;
    }
    // A map property holding a function pointer is called with `this` bound to the map.
    if (r.is_map()) {
        auto it = r.as_map().find(c.name);
        if (it != r.as_map().end() && it->second.is_fnptr()) {
            Value f = it->second;
            return call_fnptr(f, rest, recv, c.pos);
        }
    }
    // The remembered miss counts only for the same library and the same number of loaded modules;
    // an import changes the number and forces a new search.
    bool known_none = c.cache.no_method_lib == frame_->lib && c.cache.no_method_modules == loaded_modules_.size();
    if (const FnDef* d = known_none ? nullptr : find_method(frame_->lib, c.name, n, r)) {
        if (is_const) {
            // The body runs on a copy with this_const set, so nothing it does can reach the
            // constant.
            Value copy = r;
            return call_script(*d, rest, &copy, c.pos, false, nullptr, /*this_const=*/true);
        }
        return call_script(*d, rest, recv, c.pos, false);
    }
    if (!known_none && !has_script_function(c.name)) {
        c.cache.no_method_lib = frame_->lib;
        c.cache.no_method_modules = loaded_modules_.size();
    }
    if (!c.cache.natives_resolved) {
        c.cache.natives = registry_.forms(c.name);
        c.cache.natives_resolved = true;
    }
    // Overloads are matched on the full list, so the receiver has to be moved into slot 0 first.
    // Until restore exists below, each way out by error must put it back by hand.
    args[0] = std::move(r);
    const NativeOverload* f = c.cache.natives ? FunctionRegistry::match(*c.cache.natives, args.span()) : nullptr;
    if (!f) {
        r = std::move(args[0]);
        // The receiver has just gone back to its place, but the error's signature is built from
        // args and still needs a value in slot 0.
        args[0] = r;
        not_found(c.name, args.span(), c.pos);
    }
    if (f->options.mutates_first && is_const) {
        r = std::move(args[0]);
        throw make_error(ErrorKind::NonPureMethodCallOnConstant,
                         "Non-pure method '" + c.name + "' cannot be called on constant", c.pos);
    }
    MoveBack restore{r, args[0]};
    return call_native(*f, args.span(), c.pos, c.name);
}

// A pointer with a def is a closure and runs that very body. One with just a name is looked up at
// call time, in the library of the frame that is calling.
Value Interpreter::call_fnptr(const Value& fnptr, std::span<Value> args, Value* this_ptr, Position pos,
                              bool caller_scope) {
    Value hold = fnptr;  // the pointer stays alive even if the call reassigns its variable
    const auto& f = hold.as_fnptr();
    std::vector<Value> all;
    std::span<Value> full = args;
    // Curried values come first: with [1, 2] curried and [3] passed, the function sees [1, 2, 3]
    // and must take three parameters. full points into `all`, so nothing may be added to it
    // afterwards.
    if (!f.curried.empty()) {
        all.reserve(f.curried.size() + args.size());
        all.insert(all.end(), f.curried.begin(), f.curried.end());
        for (auto& a : args) all.push_back(std::move(a));
        full = all;
    }
    if (f.def) {
        if (f.def->params.size() != full.size()) not_found(f.name, full, pos);
        return call_script(*f.def, full, this_ptr, pos, caller_scope, &f.captured);
    }
    const CompiledScript* lib = frame_ ? frame_->lib : nullptr;
    const FnDef* d = nullptr;
    if (this_ptr) d = find_method(lib, f.name, full.size(), *this_ptr);
    else if (lib) d = lib->find_fn(f.name, full.size());
    if (d) return call_script(*d, full, this_ptr, pos, caller_scope);
    // No script method matched, so native functions are tried with `this` as first argument. The
    // list is complete before restore takes a reference to its first element, as growing the
    // vector later could move it.
    if (this_ptr) {
        std::vector<Value> with_this;
        with_this.push_back(std::move(*this_ptr));
        for (auto& a : full) with_this.push_back(std::move(a));
        MoveBack restore{*this_ptr, with_this[0]};
        if (const auto* forms = registry_.forms(f.name))
            if (const auto* nf = FunctionRegistry::match(*forms, with_this)) return call_native(*nf, with_this, pos, f.name);
        not_found(f.name, with_this, pos);
    }
    // The library is passed as null because script functions were already searched above; only
    // native ones are left.
    return call_function(f.name, full, pos, nullptr, nullptr);
}

Value Interpreter::eval_closure(ClosureExpr& e) {
    const FnDef& def = *e.def;
    auto* f = new FnPtrObj();
    // The object is handed to result before the loop, since the loop can throw.
    Value result = Value::from_object(Type::FnPtr, f);
    f->name = def.name;
    f->def = e.def;
    for (size_t i = 0; i < def.externals.size(); ++i) {
        const uint32_t name = def.externals[i];
        Entry* ent = find_entry(name, frame_->visible_base);
        if (!ent) {
            // A variable the closure names must exist when the closure is made: it is captured now.
            const Position use = def.external_positions[i];
            // Names without a known first use are module names, which have no variable to capture.
            if (!use.known()) continue;
            Error err(ErrorKind::VariableNotFound, "Variable not found: " + def.external_names[i], use);
            err.detail = def.external_names[i];
            throw err;
        }
        // The variable itself is turned into a shared cell, and the closure keeps the same cell,
        // so each sees the other's changes. A variable that is already shared is not wrapped
        // again, so two closures over it use one cell.
        if (!ent->value.is_shared()) {
            ent->value = Value::make_shared(std::move(ent->value));
            shared_cells_.push_back(ent->value);
        }
        f->captured.emplace_back(name, ent->value);
    }
    return result;
}

// Each case checks its own argument count and types. A break means they do not fit and ends in
// not_found, so `print(1, 2)` is reported as a function that does not exist.
Value Interpreter::eval_special(CallExpr& c, Special sp) {
    size_t n = c.args.size();
    // is_shared looks at the variable itself, not at a copy of its value.
    if (sp == Special::IsShared && n == 1 && c.args[0]->kind == ExprKind::Var) {
        Entry* ent = find_entry(static_cast<VarExpr&>(*c.args[0]).name, frame_->visible_base);
        if (ent) return Value::from_bool(ent->value.is_shared());
    }
    ArgBuffer args(n);
    for (size_t i = 0; i < n; ++i) args[i] = eval(*c.args[i]);
    switch (sp) {
    case Special::Print: {
        if (n > 1) break;
        std::string text = n == 0 ? "" : to_display(args[0]);
        if (engine_.print_callback()) engine_.print_callback()(text);
        else std::printf("%s\n", text.c_str());
        return Value();
    }
    case Special::Debug: {
        if (n > 1) break;
        std::string text = n == 0 ? "" : to_debug(args[0]);
        // The conditional yields a temporary string in both cases; binding it to a const reference
        // keeps it alive to the end of the block.
        const std::string& src = frame_->lib ? frame_->lib->source : std::string();
        if (engine_.debug_callback()) engine_.debug_callback()(text, src, c.pos);
        else std::printf("%s%d:%d | %s\n", src.empty() ? "" : (src + " @ ").c_str(), c.pos.line, c.pos.column, text.c_str());
        return Value();
    }
    case Special::TypeOf:
        if (n == 1) return Value::from_string(args[0].type_name());
        break;
    case Special::FnCtor:
        if (n == 1 && args[0].is_string()) {
            std::string name(args[0].as_string());
            // Only the form of the name is checked. Whether such a function exists shows when the
            // pointer is called.
            if (!is_valid_identifier(name) || is_keyword(name)) {
                Error e(ErrorKind::FunctionNotFound, "Function not found: " + name, c.args[0]->pos);
                e.detail = name;
                throw e;
            }
            auto* f = new FnPtrObj();
            f->name = std::move(name);
            return Value::from_object(Type::FnPtr, f);
        }
        break;
    case Special::Call:
        if (n >= 1 && args[0].is_fnptr()) {
            Value f = args[0];
            // `call!(f, ...)` passes its bang on, so the target runs in this caller's scope.
            return call_fnptr(f, args.span().subspan(1), nullptr, c.pos, c.bang);
        }
        break;
    case Special::Curry:
        if (n >= 1 && args[0].is_fnptr()) {
            auto* f = new FnPtrObj(args[0].as_fnptr());
            for (size_t i = 1; i < n; ++i) f->curried.push_back(std::move(args[i]));
            return Value::from_object(Type::FnPtr, f);
        }
        break;
    case Special::IsDefVar:
        if (n == 1 && args[0].is_string())
            return Value::from_bool(find_entry(names_.intern(args[0].as_string()), frame_->visible_base) != nullptr);
        break;
    case Special::IsDefFn:
        if (n == 2 && args[0].is_string() && args[1].is_int()) {
            auto arity = static_cast<size_t>(args[1].as_int());
            return Value::from_bool(frame_->lib && frame_->lib->find_fn(args[0].as_string(), arity) != nullptr);
        }
        if (n == 3 && args[0].is_string() && args[1].is_string() && args[2].is_int()) {
            if (!frame_->lib) return Value::from_bool(false);
            // The form with a type, name and parameter count, such as ("i64", "f", 1). It walks
            // the definitions itself because find_fn takes no type. A negative count turns into a
            // huge size_t and matches nothing.
            auto it = frame_->lib->functions.find(std::string(args[1].as_string()));
            bool found = false;
            if (it != frame_->lib->functions.end())
                for (const auto& d : it->second)
                    found = found || (d->this_type == args[0].as_string() &&
                                      d->params.size() == static_cast<size_t>(args[2].as_int()));
            return Value::from_bool(found);
        }
        break;
    case Special::IsShared:
        if (n == 1) return Value::from_bool(false);
        break;
    case Special::Eval:
        if (n == 1 && args[0].is_string()) return do_eval_text(args[0].as_string(), c.pos);
        break;
    case Special::None: break;
    }
    not_found(c.name, args.span(), c.pos);
}

// Runs text in the current frame. Variables it declares stay on the scope after it returns, as
// there is no truncation here. Functions cannot be defined in it.
Value Interpreter::do_eval_text(std::string_view text, Position pos) {
    ParseOptions opt = parse_options_for(limits_);
    opt.allow_functions = false;
    opt.dynamic_scope = true;
    std::string owned(text);
    size_t before = scope_.size();
    Value out;
    try {
        Parser parser(owned, names_, opt);
        auto script = parser.parse_script();
        // The tree must outlive this call, because a closure made by the text can remain in a
        // variable and be run later.
        keep_alive_.push_back(script);
        for (auto& s : script->stmts) {
            Flow f = exec(*s, out);
            // A return, break or continue at the top level of the text concerns the code around
            // the eval. Thrown as a signal, a `return 5` reaches call_script, which makes 5 the
            // function's result.
            if (f != Flow::Normal) throw ControlSignal{f, out};
        }
    } catch (Error& e) {
        // Slots resolved by the parser no longer fit once the scope has a different size, so the
        // frame switches to lookup by name. All three ways out do this, because text that fails
        // halfway may already have declared variables.
        if (scope_.size() != before) frame_->dynamic = true;
        // Errors of the evaluated text, its syntax errors included, come wrapped as a call of `eval` (and so
        // can be caught); the limits and a stop still end the script.
        if (e.is_system() && e.kind != ErrorKind::Parsing) throw;
        Error w(ErrorKind::InFunctionCall, e.text() + "\nin call to function 'eval'", pos);
        w.function = "eval";
        if (e.kind == ErrorKind::Runtime || (e.kind == ErrorKind::InFunctionCall && e.detail == "thrown")) {
            w.value = e.value;
            w.detail = "thrown";
        }
        throw w;
    } catch (...) {
        if (scope_.size() != before) frame_->dynamic = true;
        throw;
    }
    if (scope_.size() != before) frame_->dynamic = true;
    return out;
}

// ---- What native functions see ---------------------------------------------------------------------------

Engine& NativeCall::engine() { return in_.engine(); }

// A string is accepted as a function name and resolved like an ordinary call. args is taken by
// value since the callee moves the arguments out.
Value NativeCall::call_fn(const Value& fnptr, std::vector<Value> args) {
    if (!fnptr.is_fnptr()) {
        if (fnptr.is_string()) return in_.call_named(fnptr.as_string(), args, pos_);
        throw mismatch_error(fnptr.type_name(), "Fn", pos_);
    }
    return in_.call_fnptr(fnptr, args, nullptr, pos_);
}

// Unlike call_fn, this refuses a string. target is bound as `this`, so a script function can
// change it in place; for a native function it is moved into the argument list and back.
Value NativeCall::call_fn_with_this(Value& target, const Value& fnptr, std::vector<Value> args) {
    if (!fnptr.is_fnptr()) throw mismatch_error(fnptr.type_name(), "Fn", pos_);
    return in_.call_fnptr(fnptr, args, &target, pos_);
}

Value NativeCall::call_by_name(std::string_view name, std::vector<Value> args) { return in_.call_named(name, args, pos_); }

void NativeCall::check_size(const Value& v) { in_.check_size(v, pos_); }
// Take the sizes before changing target, then pass them to check_growth as `before` once the value
// has been added.
std::optional<DataSizes> NativeCall::size_before_growth(const Value& target) { return in_.sizes_before_growth(target); }
void NativeCall::check_growth(Value& target, const std::optional<DataSizes>& before, const Value& added,
                              bool added_is_items) {
    in_.check_growth(target, before, added, added_is_items, pos_);
}

}  // namespace rhai
