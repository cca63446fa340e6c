// Statements, control flow and the expression dispatcher of the evaluator.
#include "rhai/interpreter.h"

#include "rhai/operators.h"
#include "rhai/parser.h"

#include <cstdio>
#include <limits>

namespace rhai {

namespace {
// Operations between two visits to ops_slow. It bounds how late a cancel request is noticed, while
// an ordinary tick stays one increment and one comparison.
constexpr uint64_t kCheckEvery = 1024;
}

Interpreter::Interpreter(Engine& engine, NameTable& names)
    : engine_(engine), names_(names), registry_(engine.registry()), limits_(engine.limits()) {
    // A limit of 0 means no limit. When all three are 0, check_size, check_growth and
    // check_replacement return at once and no value is ever walked.
    check_sizes_ = limits_.max_string_size || limits_.max_array_size || limits_.max_map_size;
    // The first slow visit must not come later than the first forbidden operation: with
    // max_operations 100 it is due at 101, with 5000 at 1024.
    ops_check_ = limits_.max_operations ? std::min<uint64_t>(kCheckEvery, limits_.max_operations + 1) : kCheckEvery;
}

// The variables go first, then the contents of the cells. shared_cells_ still holds every cell
// during the loop, so emptying one cannot free another that is yet to be visited.
Interpreter::~Interpreter() {
    scope_.truncate(0);
    for (Value& cell : shared_cells_) cell.shared_target() = Value();
}

// Reached from tick when ops_ gets to ops_check_. With a limit of 100, operation 100 still passes
// and operation 101 throws.
void Interpreter::ops_slow(Position pos) {
    if (limits_.max_operations && ops_ > limits_.max_operations)
        throw make_error(ErrorKind::TooManyOperations, "Too many operations", pos);
    if (auto* flag = engine_.cancel_flag(); flag && flag->load(std::memory_order_relaxed))
        throw make_error(ErrorKind::Terminated, "Script terminated", pos);
    // The next visit is 1024 operations on, or earlier if the limit falls inside that stretch: at
    // ops_ 4096 with a limit of 5000, the candidate 5120 is cut to 5001.
    ops_check_ = ops_ + kCheckEvery;
    if (limits_.max_operations) ops_check_ = std::min(ops_check_, limits_.max_operations + 1);
}

// Runs the statements at the root level and returns the value of the last one, or the value
// carried by a return, a ControlSignal or an ExitSignal.
Value Interpreter::run(const std::shared_ptr<CompiledScript>& script) {
    // root.lib is a bare pointer and the statements are used by reference, so the interpreter
    // holds the script for as long as it lives itself.
    keep_alive_.push_back(script);
    Frame root;
    root.lib = script.get();
    root.is_root = true;
    frame_ = &root;
    Value out;
    try {
        for (auto& s : script->stmts)
            if (exec(*s, out) == Flow::Return) break;
    } catch (ControlSignal& s) {
        out = std::move(s.value);
    } catch (ExitSignal& e) {
        out = std::move(e.value);
    }
    frame_ = nullptr;
    // No call took the too large literal: the run still does not end with it.
    if (waiting_literal_) throw *waiting_literal_;
    // The destructor empties the shared cells, so the result has to leave as a plain value and not
    // as a reference to a cell.
    return out.flatten();
}

// ---- Statements ----------------------------------------------------------------------------------------------

Flow Interpreter::exec(Stmt& s, Value& out) {
    tick(s.pos);
    switch (s.kind) {
    case StmtKind::Expr: {
        Expr& e = *static_cast<ExprStmt&>(s).expr;
        // Relies on the order of ExprKind: the control-flow kinds must stand at Block or after it.
        // They hand break, continue and return back as a Flow; through eval the same exits would
        // have to be thrown as ControlSignal.
        if (e.kind >= ExprKind::Block) return flow_expr(e, out);
        out = eval(e);
        return Flow::Normal;
    }
    case StmtKind::Let: {
        auto& l = static_cast<LetStmt&>(s);
        Value v = l.init ? eval(*l.init) : Value();
        // A new variable gets a value of its own. Keeping the shared cell would tie it to the
        // variable the value was read from, and a write to one would show in the other.
        if (v.is_shared()) v = v.flatten();
        scope_.push(l.name, std::move(v), l.is_const ? Entry::kConst : 0);
        // exports_ is set only while a module's body runs, so in a main script an exported let is
        // an ordinary let. The pair is the variable's name and the name it is exported under, here
        // the same.
        if (l.exported && exports_) exports_->emplace_back(l.text, l.text);
        out = Value();
        return Flow::Normal;
    }
    case StmtKind::Assign: {
        auto& a = static_cast<AssignStmt&>(s);
        // In a plain assignment the right side is evaluated in full before assign looks at the
        // target, so index expressions in the target run after it.
        if (a.compound) compound_assign(a);
        else assign(*a.target, eval(*a.value));
        out = Value();
        return Flow::Normal;
    }
    case StmtKind::Return:
    case StmtKind::Break: {
        auto& r = static_cast<ValueStmt&>(s);
        out = r.value ? eval(*r.value) : Value();
        return s.kind == StmtKind::Return ? Flow::Return : Flow::Break;
    }
    case StmtKind::Continue: out = Value(); return Flow::Continue;
    case StmtKind::Throw: {
        auto& t = static_cast<ValueStmt&>(s);
        // A bare throw inside a handler raises the caught error again with its own kind, position
        // and value. It is thrown as a copy, because the original is a local of exec_try that goes
        // away as the stack unwinds.
        if (!t.value && !catching_.empty()) throw *catching_.back();
        Value v = t.value ? eval(*t.value) : Value();
        // Unit and the empty string add nothing to the message: throw 42 gives "Runtime error:
        // 42", while throw () gives just "Runtime error". The value itself is kept in the error
        // either way.
        bool bare = v.is_unit() || (v.is_string() && v.as_string().empty());
        Error e(ErrorKind::Runtime, bare ? "Runtime error" : "Runtime error: " + to_display(v), s.pos);
        e.value = std::move(v);
        throw e;
    }
    case StmtKind::Try: return exec_try(static_cast<TryStmt&>(s), out);
    case StmtKind::Import:
        exec_import(static_cast<ImportStmt&>(s));
        out = Value();
        return Flow::Normal;
    case StmtKind::Export: {
        auto& e = static_cast<ExportStmt&>(s);
        if (exports_) exports_->emplace_back(e.text, e.alias);
        out = Value();
        return Flow::Normal;
    }
    case StmtKind::Nop: out = Value(); return Flow::Normal;
    }
    return Flow::Normal;
}

// The block's value is that of the last statement run, or () for an empty block. If a statement
// throws, the truncation below is skipped; run_body and exec_try make up for it with the scope
// size they saved themselves.
Flow Interpreter::exec_block(BlockExpr& b, Value& out) {
    size_t saved = scope_.size();
    out = Value();
    Flow f = Flow::Normal;
    for (auto& s : b.stmts) {
        f = exec(*s, out);
        if (f != Flow::Normal) break;
    }
    scope_.truncate(saved);
    return f;
}

// Catches only Error, and of those only the ones that are not system errors. ControlSignal and
// ExitSignal pass through the body untouched, so a break inside an expression or an exit() is not
// taken for a failure.
Flow Interpreter::exec_try(TryStmt& t, Value& out) {
    size_t saved = scope_.size();
    Frame* saved_frame = frame_;
    uint32_t saved_depth = call_depth_;
    size_t saved_catching = catching_.size();
    std::optional<Error> caught;
    // The statement's own value is (), but return, break and continue leave it with theirs.
    try {
        Value v;
        Flow f = exec_block(*t.body, v);
        out = f == Flow::Normal ? Value() : std::move(v);
        return f;
    } catch (Error& e) {
        if (e.is_system()) throw;
        caught = std::move(e);
    }
    // The error may come from deep inside nested blocks and calls whose own cleanup was skipped.
    // Variables, frame and call depth must be back at this statement's level before the handler
    // runs, or its names would resolve in the wrong frame.
    scope_.truncate(saved);
    frame_ = saved_frame;
    call_depth_ = saved_depth;
    catching_.resize(saved_catching);
    // Pushed before the handler's block records its own scope size, so the variable outlives that
    // block and is removed by the truncation to `saved`.
    if (t.has_var) scope_.push(t.var, catch_value(*caught));
    // The pointer is good only while `caught` lives, so each way out of the handler has to shrink
    // catching_ again, the throwing one included.
    catching_.push_back(&*caught);
    Value v;
    Flow f;
    try {
        f = exec_block(*t.handler, v);
    } catch (...) {
        catching_.resize(saved_catching);
        scope_.truncate(saved);
        throw;
    }
    catching_.resize(saved_catching);
    scope_.truncate(saved);
    out = f == Flow::Normal ? Value() : std::move(v);
    return f;
}

// ---- Control-flow expressions --------------------------------------------------------------------------------

Flow Interpreter::flow_expr(Expr& e, Value& out) {
    tick(e.pos);
    switch (e.kind) {
    case ExprKind::Block: return exec_block(static_cast<BlockExpr&>(e), out);
    case ExprKind::If: return eval_if(static_cast<IfExpr&>(e), out);
    case ExprKind::Switch: return eval_switch(static_cast<SwitchExpr&>(e), out);
    case ExprKind::While:
    case ExprKind::Loop:
    case ExprKind::Do: return eval_loop(static_cast<LoopExpr&>(e), out);
    case ExprKind::For: return eval_for(static_cast<ForExpr&>(e), out);
    case ExprKind::FlowStmt: return exec(*static_cast<FlowStmtExpr&>(e).stmt, out);
    default: out = eval(e); return Flow::Normal;
    }
}

// There is no truthiness: a condition that gives 0, () or a string is a type error, not false.
bool Interpreter::eval_condition(Expr& c) {
    Value v = eval(c);
    if (!v.is_bool()) throw mismatch_error(v.type_name(), "bool", c.pos);
    return v.as_bool();
}

Flow Interpreter::eval_if(IfExpr& e, Value& out) {
    if (eval_condition(*e.cond)) return exec_block(*e.then_block, out);
    if (e.else_branch) return flow_expr(*e.else_branch, out);
    out = Value();
    return Flow::Normal;
}

// Cases are tried in order and the first one that matches and passes its guard wins. Without any,
// the default body runs, or the value is ().
Flow Interpreter::eval_switch(SwitchExpr& e, Value& out) {
    Value v = eval(*e.subject);
    for (size_t i = 0; i < e.cases.size(); ++i) {
        const SwitchCase& c = e.cases[i];
        bool match;
        if (c.is_range) {
            if (v.is_int()) {
                int64_t x = v.as_int();
                // For the subject 5, the case 1..5 does not match and 1..=5 does. With lo above hi
                // nothing matches.
                match = x >= c.lo && (c.inclusive ? x <= c.hi : x < c.hi);
            } else if (v.is_float()) {
                // A float is compared with the same bounds, so 4.5 lies in 1..5 although no
                // integer of the range equals it.
                double x = v.as_float();
                match = x >= static_cast<double>(c.lo) &&
                        (c.inclusive ? x <= static_cast<double>(c.hi) : x < static_cast<double>(c.hi));
            } else {
                match = false;
            }
        } else {
            match = values_identical(v, c.value);
        }
        if (!match) continue;
        // Entries without a body belong to the nearest earlier entry that has one: for `1 | 2 | 3
        // => f()` a match on 3 walks from index 2 back to 0. The first entry must therefore have a
        // body, or the walk would run below index 0.
        size_t head = i;
        while (!e.cases[head].body) --head;  // alternatives share the first one's guard and body
        // A guard that fails does not end the switch; the search goes on with the entries after i.
        if (e.cases[head].guard && !eval_condition(*e.cases[head].guard)) continue;
        return flow_expr(*e.cases[head].body, out);
    }
    if (e.default_body) return flow_expr(*e.default_body, out);
    out = Value();
    return Flow::Normal;
}

Flow Interpreter::run_body(BlockExpr& body, Value& out) {
    size_t saved = scope_.size();
    try {
        return exec_block(body, out);
    } catch (ControlSignal& s) {
        scope_.truncate(saved);
        out = std::move(s.value);
        return s.flow;
    }
}

// Returns true when the loop must stop. A break is used up here: `loop { break 5 }` leaves 5 in
// out and Normal in result, so the code after the loop goes on. A return stays Return for the
// callers above. After a normal end or continue the round's value is dropped.
bool Interpreter::loop_round(BlockExpr& body, Value& out, Flow& result) {
    Value v;
    Flow f = run_body(body, v);
    if (f != Flow::Break && f != Flow::Return) return false;
    out = std::move(v);
    result = f == Flow::Return ? Flow::Return : Flow::Normal;
    return true;
}

// The loop's value is () unless a break or return supplies one. A continue in a do loop still
// reaches the condition below, since loop_round reports it like a normal end.
Flow Interpreter::eval_loop(LoopExpr& e, Value& out) {
    out = Value();
    Flow result = Flow::Normal;
    for (;;) {
        if (e.kind == ExprKind::While && !eval_condition(*e.cond)) break;
        // Counted even when the body is empty, so that `loop {}` still meets the operation limit
        // and the cancel flag.
        tick(e.body->pos);  // a limit hit here points at the loop body
        if (loop_round(*e.body, out, result)) break;
        if (e.kind == ExprKind::Do) {
            bool c = eval_condition(*e.cond);
            // `do … while c` stops when c is false, `do … until c` when it is true.
            if (e.until ? c : !c) break;
        }
    }
    return result;
}

namespace {

// Walks a value a `for` loop may iterate.
class ValueCursor {
public:
    explicit ValueCursor(Value v) : v_(std::move(v)) {
        switch (v_.type()) {
        case Type::Range:
        case Type::RangeInclusive:
            next_int_ = v_.range_start();
            end_ = v_.range_end();
            inclusive_ = v_.type() == Type::RangeInclusive;
            // Empty and reversed ranges are finished before the first round: 3..3 and 5..=4 give
            // nothing, while 3..=3 gives 3 once.
            done_ = inclusive_ ? next_int_ > end_ : next_int_ >= end_;
            break;
        case Type::Iterator: cursor_ = v_.as_iterator().start(); break;
        // An array nothing else holds (a function's result, a literal) hands its items over one by one:
        // each is freed after its round, while it is still in the cache, unless the body kept it.
        case Type::Array: owned_items_ = v_.is_unique() ? &v_.array_mut() : nullptr; break;
        default: break;
        }
    }
    // To be asked before next, which answers false both for an exhausted value and for a type that
    // cannot be iterated.
    bool iterable() const {
        switch (v_.type()) {
        case Type::Range:
        case Type::RangeInclusive:
        case Type::Array:
        case Type::String:
        case Type::Blob:
        case Type::Iterator: return true;
        default: return false;
        }
    }
    bool next(Value& out) {
        switch (v_.type()) {
        case Type::Range:
        case Type::RangeInclusive:
            if (done_) return false;
            out = Value::from_int(next_int_);
            // The end is detected before the increment. In 1..3 the 2 is handed out and 2 + 1 == 3
            // sets done_; in a range up to and including the largest int64_t, stepping past the
            // last value would overflow.
            if (next_int_ == end_ || (!inclusive_ && next_int_ + 1 == end_)) done_ = true;
            else ++next_int_;
            return true;
        case Type::Array: {
            const Array& items = v_.as_array();
            if (pos_ >= items.size()) return false;
            // The body will read this item and then the next: their memory is asked for a round ahead,
            // the object two items ahead (an array of maps built long before the loop is cold).
            if (pos_ + 2 < items.size()) prefetch_object(items[pos_ + 2]);
            if (pos_ + 1 < items.size()) prefetch_map_values(items[pos_ + 1]);
            // Moving an item out leaves its slot in the array, so the size and the bound check on
            // pos_ stay correct.
            if (owned_items_) out = std::move((*owned_items_)[pos_++]);
            else out = items[pos_++];
            return true;
        }
        case Type::String: {
            char32_t c;
            // pos_ is a byte offset here, moved on by the decoder, so a character of several bytes
            // still takes one round.
            if (!utf8_decode(v_.as_string(), pos_, c)) return false;
            out = Value::from_char(c);
            return true;
        }
        case Type::Blob:
            if (pos_ >= v_.as_blob().size()) return false;
            out = Value::from_int(v_.as_blob()[pos_++]);
            return true;
        case Type::Iterator: return cursor_->next(out);
        default: return false;
        }
    }

private:
    Value v_;
    // Points into the array held by v_, and is set only if v_ was its sole holder at the start.
    // Otherwise items are copied, because other holders must not see them disappear.
    Array* owned_items_ = nullptr;
    size_t pos_ = 0;
    int64_t next_int_ = 0, end_ = 0;
    bool inclusive_ = false, done_ = false;
    std::unique_ptr<Cursor> cursor_;
};

}  // namespace

// The iterable is evaluated once, before the loop variable exists, so in `for x in x` the second x
// is the outer one.
Flow Interpreter::eval_for(ForExpr& e, Value& out) {
    ValueCursor cursor(eval(*e.iterable));
    if (!cursor.iterable()) throw make_error(ErrorKind::For, "For loop expects iterable type", e.iterable->pos);
    size_t saved = scope_.size();
    // An index and not a pointer, because the body pushes further entries on the same stack. The
    // counter, if there is one, always sits right after the variable.
    size_t var_index = saved;
    scope_.push(e.var, Value());
    if (e.has_counter) scope_.push(e.counter, Value());
    out = Value();
    int64_t count = 0;
    Value item;
    Flow result = Flow::Normal;
    while (cursor.next(item)) {
        tick(e.body->pos);
        // One entry serves all rounds. The write goes through deref_mut because a closure in the
        // body may have turned the variable into a shared cell, and that cell has to receive the
        // new item.
        scope_[var_index].value.deref_mut() = std::move(item);
        // Counts rounds from 0. The value is written anew each time, so an assignment to the
        // counter in the body does not affect the next round.
        if (e.has_counter) scope_[var_index + 1].value.deref_mut() = Value::from_int(count++);
        if (loop_round(*e.body, out, result)) break;
    }
    scope_.truncate(saved);
    return result;
}

// ---- Expressions ---------------------------------------------------------------------------------------------

Value Interpreter::eval(Expr& e) {
    switch (e.kind) {
    case ExprKind::Const: tick(e.pos); return static_cast<ConstExpr&>(e).value;
    case ExprKind::Var: tick(e.pos); return read_var(static_cast<VarExpr&>(e));
    case ExprKind::Binary: return eval_binary(static_cast<BinaryExpr&>(e));
    case ExprKind::Call: return eval_call(static_cast<CallExpr&>(e));
    case ExprKind::Index:
    case ExprKind::Property:
    case ExprKind::MethodCall: {
        bool cut = false;
        return eval_link(e, cut);
    }
    case ExprKind::This:
        tick(e.pos);
        if (!frame_->this_ptr) throw make_error(ErrorKind::UnboundThis, "'this' not bound", e.pos);
        return *frame_->this_ptr;
    case ExprKind::GlobalVar: {
        tick(e.pos);
        auto& v = static_cast<VarExpr&>(e);
        // A module's function sees the module's exported variables first and only then the
        // constants on the scope stack.
        if (frame_->module) {
            auto it = frame_->module->vars.find(v.text);
            if (it != frame_->module->vars.end()) return it->second;
        }
        // At the root everything declared so far is searched; inside a function only the entries
        // below global_end, which keeps the callers' local variables out.
        size_t end = frame_->is_root ? scope_.size() : frame_->global_end;
        // Searched from the newest entry down, so of several constants with one name the latest
        // counts. Variables that are not constant are passed over even when the name fits.
        for (size_t i = end; i-- > 0;) {
            Entry& en = scope_[i];
            if (en.name == v.name && (en.flags & Entry::kConst)) return en.value.deref();
        }
        Error err(ErrorKind::VariableNotFound, "Variable not found: global::" + v.text, e.pos);
        err.detail = "global::" + v.text;
        throw err;
    }
    case ExprKind::ModuleVar: {
        tick(e.pos);
        auto& m = static_cast<ModuleVarExpr&>(e);
        const ModuleData* mod = find_module_path(m.module, m.module_text, m.submodules, e.pos);
        auto it = mod->vars.find(m.name);
        if (it == mod->vars.end()) {
            Error err(ErrorKind::VariableNotFound, "Variable not found: " + m.module_text + "::" + m.name, e.pos);
            err.detail = m.module_text + "::" + m.name;
            throw err;
        }
        return it->second;
    }
    case ExprKind::Unary: return eval_unary(static_cast<UnaryExpr&>(e));
    case ExprKind::And:
    case ExprKind::Or: {
        tick(e.pos);
        auto& b = static_cast<BinaryExpr&>(e);
        Value l = eval(*b.lhs);
        if (!l.is_bool()) throw mismatch_error(l.type_name(), "bool", b.lhs->pos);
        // One test serves both operators: `true || f()` has true == true and returns without
        // calling f, while `true && f()` has true == false and goes on to the right side.
        if (l.as_bool() == (e.kind == ExprKind::Or)) return l;
        Value r = eval(*b.rhs);
        if (!r.is_bool()) throw mismatch_error(r.type_name(), "bool", b.rhs->pos);
        return r;
    }
    case ExprKind::Coalesce: {
        tick(e.pos);
        auto& b = static_cast<BinaryExpr&>(e);
        Value l = eval(*b.lhs);
        // Only () selects the right side; false, 0 and empty strings are kept as values.
        if (!l.is_unit()) return l;
        return eval(*b.rhs);
    }
    case ExprKind::Interp: return eval_interp(static_cast<InterpExpr&>(e));
    case ExprKind::ArrayLit: return eval_array(static_cast<ArrayExpr&>(e));
    case ExprKind::MapLit: return eval_map(static_cast<MapExpr&>(e));
    case ExprKind::Closure: tick(e.pos); return eval_closure(static_cast<ClosureExpr&>(e));
    case ExprKind::Block:
    case ExprKind::If:
    case ExprKind::Switch:
    case ExprKind::While:
    case ExprKind::Loop:
    case ExprKind::Do:
    case ExprKind::For:
    case ExprKind::FlowStmt: {
        Value out;
        Flow f = flow_expr(e, out);
        // A Value has no room for a Flow, so a break, continue or return inside an expression
        // travels as an exception past the half-evaluated operands. Within a loop, run_body turns
        // it back into a Flow.
        if (f != Flow::Normal) throw ControlSignal{f, std::move(out)};
        return out;
    }
    }
    return Value();
}

// The general path for a binary operator: built-in types first, then native functions registered
// under the operator's text. It ends in not_found, which does not return.
Value Interpreter::binary_result(BinOp op, const Value& a, const Value& b, Position pos) {
    if (op == BinOp::In || op == BinOp::NotIn) {
        std::optional<bool> r = builtin_contains(b, a);
        // `a in b` asks the right operand, so the arguments are swapped here and in the fallback
        // call to contains. A fallback result that is not a bool counts as not contained.
        if (!r) {
            Value args[2] = {b, a};
            Value v = call_function("contains", args, pos, nullptr, frame_->lib);
            r = v.is_bool() && v.as_bool();
        }
        return Value::from_bool(op == BinOp::In ? *r : !*r);
    }
    // Strings are measured before they are joined, so an oversized result is never built. The
    // result of any other built-in operation is measured after it exists.
    if (check_sizes_) check_concat(op, a, b, pos);
    std::optional<Value> r = builtin_binary(op, a, b);
    if (r) {
        if (check_sizes_) check_size(*r, pos);
        return std::move(*r);
    }
    Value args[2] = {a, b};
    const char* name = binop_text(op);
    if (const auto* forms = registry_.forms(name))
        if (const auto* f = FunctionRegistry::match(*forms, args)) return call_native(*f, args, pos, name);
    not_found(name, args, pos);
}

// Both operands are evaluated left to right, then pairs of integers are settled here without a
// function lookup. Cases this path cannot answer, such as overflow or division by zero, break out
// of the switch and are left to binary_result.
Value Interpreter::eval_binary(BinaryExpr& b) {
    tick(b.pos);
    Value l = eval(*b.lhs);
    Value r = eval(*b.rhs);
    if (l.is_int() && r.is_int()) {
        int64_t x = l.as_int(), y = r.as_int(), z;
        switch (b.op) {
        case BinOp::Add:
            if (!__builtin_add_overflow(x, y, &z)) return Value::from_int(z);
            break;
        case BinOp::Sub:
            if (!__builtin_sub_overflow(x, y, &z)) return Value::from_int(z);
            break;
        case BinOp::Mul:
            if (!__builtin_mul_overflow(x, y, &z)) return Value::from_int(z);
            break;
        case BinOp::Div:
            // Besides zero, the smallest int64_t divided by -1 is kept out: the quotient does not
            // fit, and in C++ both / and % are undefined for that pair.
            if (y != 0 && !(y == -1 && x == std::numeric_limits<int64_t>::min())) return Value::from_int(x / y);
            break;
        case BinOp::Mod:
            if (y != 0 && !(y == -1 && x == std::numeric_limits<int64_t>::min())) return Value::from_int(x % y);
            break;
        case BinOp::Lt: return Value::from_bool(x < y);
        case BinOp::Le: return Value::from_bool(x <= y);
        case BinOp::Gt: return Value::from_bool(x > y);
        case BinOp::Ge: return Value::from_bool(x >= y);
        case BinOp::Eq: return Value::from_bool(x == y);
        case BinOp::Ne: return Value::from_bool(x != y);
        default: break;
        }
    }
    return binary_result(b.op, l, r, b.pos);
}

Value Interpreter::eval_unary(UnaryExpr& u) {
    tick(u.pos);
    Value v = eval(*u.operand);
    // The built-in operation gets the first chance; an empty result means it has none for this
    // type, and a registered native function is looked for.
    if (auto r = builtin_unary(u.op, v)) return std::move(*r);
    const char* name = u.op == UnOp::Neg ? "-" : u.op == UnOp::Plus ? "+" : "!";
    Value args[1] = {v};
    if (const auto* forms = registry_.forms(name))
        if (const auto* f = FunctionRegistry::match(*forms, args)) return call_native(*f, args, u.pos, name);
    not_found(name, args, u.pos);
}

Value Interpreter::eval_interp(InterpExpr& e) {
    tick(e.pos);
    std::string out;
    for (auto& part : e.parts) {
        // Constant parts are the literal text between the placeholders and must hold strings. Any
        // other part must be a block, as the cast below takes it for one.
        if (part->kind == ExprKind::Const) {
            out += static_cast<ConstExpr&>(*part).value.as_string();
            continue;
        }
        Value v;
        Flow f = exec_block(static_cast<BlockExpr&>(*part), v);
        if (f != Flow::Normal) throw ControlSignal{f, std::move(v)};
        if (v.is_string()) out += v.as_string();
        else out += to_display(v);
    }
    return sized(Value::from_string(std::move(out)), e.pos);
}

Value Interpreter::eval_array(ArrayExpr& e) {
    tick(e.pos);
    Array a;
    a.reserve(e.items.size());
    for (auto& item : e.items) a.push_back(eval(*item));
    return sized_literal(Value::from_array(std::move(a)), e.pos);
}

Value Interpreter::eval_map(MapExpr& e) {
    tick(e.pos);
    Map m(e.keys);
    // The map starts out with its full set of keys, and slots[i] tells where the i-th value
    // belongs. Values are evaluated in source order; if two items share a slot, the later one
    // stays.
    for (size_t i = 0; i < e.items.size(); ++i) m.value_at(e.slots[i]) = eval(*e.items[i].second);
    return sized_literal(Value::from_map(std::move(m)), e.pos);
}

// Adds up strings, array and blob items and map entries over the whole nested value. `[[1, 2],
// "abc"]` gives arrays 2 + 2 = 4 and strings 3. `cacheable` is set to false, never to true, when a
// shared cell was met on the way.
DataSizes data_sizes(const Value& v, bool& cacheable, int depth) {
    // Bounds the recursion, also where shared cells lead back to themselves.
    if (depth > kMaxNesting) nesting_too_deep();
    DataSizes s;
    switch (v.type()) {
    case Type::String: s.strings = v.as_string().size(); break;
    case Type::Blob: s.arrays = v.as_blob().size(); break;
    case Type::Array:
    case Type::Map: {
        SizeCache* cache = v.size_cache();
        if (cache->valid) return cache->sizes;
        bool mine = true;
        if (v.is_array()) {
            s.arrays = v.as_array().size();
            for (const auto& e : v.as_array()) s += data_sizes(e, mine, depth + 1);
        } else {
            s.maps = v.as_map().size();
            for (const auto& [k, e] : v.as_map()) s += data_sizes(e, mine, depth + 1);
        }
        // Sums are remembered only if nothing below is shared: a cell can change through another
        // variable without this container noticing, and the stored total would go stale. The
        // parents learn of it through `cacheable` and do not store theirs either.
        if (mine) cache->sizes = s, cache->valid = true;
        else cacheable = false;
        break;
    }
    case Type::Shared:
        cacheable = false;
        s = data_sizes(v.shared_target(), cacheable, depth + 1);
        break;
    default: break;
    }
    return s;
}

DataSizes data_sizes(const Value& v) {
    bool cacheable = true;
    return data_sizes(v, cacheable, 0);
}

// A total equal to the limit still passes. The totals include nested contents, so with an array
// limit of 3 the value `[[1, 2]]` just fits, with 1 + 2 = 3.
void Interpreter::check_limits(const DataSizes& s, Position pos) {
    if (limits_.max_string_size && s.strings > limits_.max_string_size)
        throw make_error(ErrorKind::DataTooLarge, "Length of string too large", pos);
    if (limits_.max_array_size && s.arrays > limits_.max_array_size)
        throw make_error(ErrorKind::DataTooLarge, "Size of array/BLOB too large", pos);
    if (limits_.max_map_size && s.maps > limits_.max_map_size)
        throw make_error(ErrorKind::DataTooLarge, "Size of object map too large", pos);
}

// To be called before the array changes. An empty answer makes check_growth count the whole array
// again.
std::optional<DataSizes> Interpreter::sizes_before_growth(const Value& target) const {
    if (!check_sizes_) return std::nullopt;
    const SizeCache* cache = target.deref().size_cache();
    if (!cache || !cache->valid) return std::nullopt;
    return cache->sizes;
}

void Interpreter::check_growth(Value& target, const std::optional<DataSizes>& before, const Value& added,
                               bool added_is_items, Position pos) {
    if (!check_sizes_) return;
    Value& t = target.deref_mut();
    bool cacheable = true;
    const DataSizes extra = data_sizes(added, cacheable, 0);
    SizeCache* cache = t.size_cache();
    // The shortcut needs known earlier sizes, an addition without shared cells and an array as
    // target. If one is lacking, the full count is used.
    if (!before || !cacheable || !cache || !t.is_array()) {
        check_size(t, pos);
        return;
    }
    // What was there, plus what came in: the check costs what the change cost.
    DataSizes now = *before;
    now += extra;
    // With 4 items counted before, pushing `[7, 8]` as one value gives 4 + 2 + 1 = 7, while
    // appending its two items gives 4 + 2 = 6.
    if (!added_is_items) now.arrays += 1;  // the new item itself; appended items are counted in `extra`
    // Stored before the limits are checked, so the remembered sizes match the array even when the
    // check throws.
    cache->sizes = now;
    cache->valid = true;
    check_limits(now, pos);
}

Interpreter::ItemReplacement Interpreter::sizes_before_replacement(const Value& container, const Value* old_item) const {
    ItemReplacement r;
    r.container = sizes_before_growth(container);
    if (!r.container) return r;
    bool cacheable = true;
    // The old item has to be measured now, because the assignment will overwrite it.
    if (old_item) r.old_item = data_sizes(*old_item, cacheable, 0);
    r.new_entry = !old_item;
    r.usable = cacheable;
    return r;
}

void Interpreter::check_replacement(Value& container, const ItemReplacement& before, const Value& new_item,
                                    Position pos, bool wait) {
    if (!check_sizes_) return;
    Value& t = container.deref_mut();
    bool cacheable = true;
    const DataSizes added = data_sizes(new_item, cacheable, 0);
    SizeCache* cache = t.size_cache();
    // `usable` stays false when the container's sizes were unknown, so this test also protects the
    // access to before.container below.
    if (!before.usable || !cacheable || !cache) {
        if (wait) check_limits_later(data_sizes(t), pos);
        else check_size(t, pos);
        return;
    }
    DataSizes now = *before.container;
    // The old item was part of the container's total, so taking it out cannot go below zero. With
    // `#{a: [1, 2]}`, assigning `[1, 2, 3]` to a gives arrays 2 - 2 + 3 = 3 and leaves maps at 1.
    now.arrays -= before.old_item.arrays;
    now.maps -= before.old_item.maps;
    now.strings -= before.old_item.strings;
    now += added;
    if (before.new_entry) now.maps += 1;
    cache->sizes = now;
    cache->valid = true;
    if (wait) check_limits_later(now, pos);
    else check_limits(now, pos);
}

// Turns the refusal into a stored one. The first error is kept with its position, and later ones
// are dropped while it waits.
void Interpreter::check_limits_later(const DataSizes& sizes, Position pos) {
    try {
        check_limits(sizes, pos);
    } catch (Error& e) {
        if (!waiting_literal_) waiting_literal_ = std::move(e);
    }
}

void Interpreter::check_concat(BinOp op, const Value& a, const Value& b, Position pos) {
    if (op != BinOp::Add || !limits_.max_string_size || !a.is_string() || !b.is_string()) return;
    if (a.as_string().size() + b.as_string().size() > limits_.max_string_size)
        throw make_error(ErrorKind::DataTooLarge, "Length of string too large", pos);
}

Value Interpreter::sized_literal(Value v, Position pos) {
    if (!check_sizes_) return v;
    // With a refusal already waiting, check_size is left to throw at once. Otherwise the oversized
    // value is still returned, and only its error is set aside.
    if (waiting_literal_) {
        check_size(v, pos);
        return v;
    }
    try {
        check_size(v, pos);
    } catch (Error& e) {
        waiting_literal_ = std::move(e);
    }
    return v;
}

// Reached only while a refusal waits. The arguments and `this` are measured afresh and refused at
// the call's position; if all of them fit, the call goes on and the refusal keeps waiting.
void Interpreter::check_call_arguments(std::span<Value> args, const Value* this_ptr, Position pos) {
    for (const Value& a : args) check_size(a, pos);
    if (this_ptr) check_size(*this_ptr, pos);
}

void Interpreter::check_size(const Value& v, Position pos) {
    if (!check_sizes_) return;
    check_limits(data_sizes(v), pos);
}

}  // namespace rhai
