#include "rhai/parser.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <numeric>

namespace rhai {

namespace {

struct OpInfo {
    int prec;
    bool right;
    ExprKind kind;
    BinOp op;
};

bool binary_op_of(const Token& t, OpInfo& info) {
    if (t.kind == Tok::Ident) {
        if (t.text == "in") {
            info = {110, false, ExprKind::Binary, BinOp::In};
            return true;
        }
        return false;
    }
    if (t.kind != Tok::Punct) return false;
    static const struct {
        const char* text;
        OpInfo info;
    } table[] = {
        {"||", {30, false, ExprKind::Or, BinOp::Add}},       {"|", {30, false, ExprKind::Binary, BinOp::BitOr}},
        {"^", {30, false, ExprKind::Binary, BinOp::BitXor}}, {"&&", {60, false, ExprKind::And, BinOp::Add}},
        {"&", {60, false, ExprKind::Binary, BinOp::BitAnd}}, {"==", {90, false, ExprKind::Binary, BinOp::Eq}},
        {"!=", {90, false, ExprKind::Binary, BinOp::Ne}},    {"!in", {110, false, ExprKind::Binary, BinOp::NotIn}},
        {"<", {130, false, ExprKind::Binary, BinOp::Lt}},    {"<=", {130, false, ExprKind::Binary, BinOp::Le}},
        {">", {130, false, ExprKind::Binary, BinOp::Gt}},    {">=", {130, false, ExprKind::Binary, BinOp::Ge}},
        {"??", {135, false, ExprKind::Coalesce, BinOp::Add}}, {"..", {140, false, ExprKind::Binary, BinOp::Range}},
        {"..=", {140, false, ExprKind::Binary, BinOp::RangeIncl}}, {"+", {150, false, ExprKind::Binary, BinOp::Add}},
        {"-", {150, false, ExprKind::Binary, BinOp::Sub}},   {"*", {180, false, ExprKind::Binary, BinOp::Mul}},
        {"/", {180, false, ExprKind::Binary, BinOp::Div}},   {"%", {180, false, ExprKind::Binary, BinOp::Mod}},
        {"**", {190, true, ExprKind::Binary, BinOp::Pow}},   {"<<", {210, false, ExprKind::Binary, BinOp::Shl}},
        {">>", {210, false, ExprKind::Binary, BinOp::Shr}},
    };
    for (const auto& e : table)
        if (t.text == e.text) {
            info = e.info;
            return true;
        }
    return false;
}

bool compound_op_of(const Token& t, BinOp& op) {
    if (t.kind != Tok::Punct) return false;
    static const struct {
        const char* text;
        BinOp op;
    } table[] = {{"+=", BinOp::Add},    {"-=", BinOp::Sub},    {"*=", BinOp::Mul},   {"/=", BinOp::Div},
                 {"%=", BinOp::Mod},    {"**=", BinOp::Pow},   {"<<=", BinOp::Shl},  {">>=", BinOp::Shr},
                 {"&=", BinOp::BitAnd}, {"|=", BinOp::BitOr},  {"^=", BinOp::BitXor}};
    for (const auto& e : table)
        if (t.text == e.text) {
            op = e.op;
            return true;
        }
    return false;
}

// "a number", "a string", ... as the parser's literal-type errors say it.
std::string literal_kind(const Value& v) {
    switch (v.type()) {
    case Type::Int:
    case Type::Float: return "a number";
    case Type::String: return "a string";
    case Type::Char: return "a character";
    case Type::Bool: return "a boolean";
    case Type::Array: return "an array";
    case Type::Map: return "an object map";
    case Type::Unit: return "()";
    default: return std::string(v.type_name());
    }
}

const Value* const_value(const Expr& e) {
    return e.kind == ExprKind::Const ? &static_cast<const ConstExpr&>(e).value : nullptr;
}

// A literal usable as a switch case: the value, or nothing.
bool literal_of(const Expr& e, Value& out) {
    if (auto* v = const_value(e)) {
        out = *v;
        return true;
    }
    if (e.kind == ExprKind::ArrayLit) {
        Array a;
        for (const auto& item : static_cast<const ArrayExpr&>(e).items) {
            Value v;
            if (!literal_of(*item, v)) return false;
            a.push_back(std::move(v));
        }
        out = Value::from_array(std::move(a));
        return true;
    }
    if (e.kind == ExprKind::MapLit) {
        Map m;
        for (const auto& [k, item] : static_cast<const MapExpr&>(e).items) {
            Value v;
            if (!literal_of(*item, v)) return false;
            m[k] = std::move(v);
        }
        out = Value::from_map(std::move(m));
        return true;
    }
    return false;
}

// Where a switch case stops being a literal: the first operand or item that is not one, or the operator
// joining literals (`1 + 2` at the `+`).
Position non_literal_at(const Expr& e) {
    if (e.kind == ExprKind::ArrayLit || e.kind == ExprKind::MapLit) {
        Value ignored;
        auto first_bad = [&](const Expr& item) { return !literal_of(item, ignored); };
        if (e.kind == ExprKind::ArrayLit) {
            for (const auto& item : static_cast<const ArrayExpr&>(e).items)
                if (first_bad(*item)) return non_literal_at(*item);
        } else {
            for (const auto& [k, item] : static_cast<const MapExpr&>(e).items)
                if (first_bad(*item)) return non_literal_at(*item);
        }
    }
    if (auto* b = dynamic_cast<const BinaryExpr*>(&e)) {
        Value ignored;
        return literal_of(*b->lhs, ignored) ? b->pos : non_literal_at(*b->lhs);
    }
    return e.pos;
}

std::string anon_name(std::string_view src, size_t offset, Position pos) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t x) {
        h ^= x;
        h *= 1099511628211ull;
    };
    for (char c : src.substr(offset, 64)) mix(static_cast<unsigned char>(c));
    mix(static_cast<uint64_t>(pos.line) << 20 | static_cast<uint64_t>(pos.column));
    mix(offset);
    char buf[32];
    std::snprintf(buf, sizeof buf, "anon$%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace

ParseOptions parse_options_for(const Limits& l) {
    ParseOptions o;
    o.max_expr_depth = l.max_expr_depth;
    o.max_function_expr_depth = l.max_function_expr_depth;
    o.max_string_size = l.max_string_size;
    o.max_array_size = l.max_array_size;
    o.max_map_size = l.max_map_size;
    return o;
}

Special special_of(std::string_view n) {
    if (n == "print") return Special::Print;
    if (n == "debug") return Special::Debug;
    if (n == "type_of") return Special::TypeOf;
    if (n == "Fn") return Special::FnCtor;
    if (n == "call") return Special::Call;
    if (n == "curry") return Special::Curry;
    if (n == "is_def_var") return Special::IsDefVar;
    if (n == "is_def_fn") return Special::IsDefFn;
    if (n == "is_shared") return Special::IsShared;
    if (n == "eval") return Special::Eval;
    return Special::None;
}

int32_t Parser::FnState::resolve(uint32_t name, Position use) {
    for (size_t i = vars.size(); i-- > 0;)
        if (vars[i] == name) return static_cast<int32_t>(i);
    if (is_closure) {
        bool known = false;
        for (uint32_t e : externals) known = known || e == name;
        if (!known) {
            externals.push_back(name);
            external_positions.push_back(use);
        }
    }
    return -1;
}

Parser::Parser(std::string_view src, NameTable& names, ParseOptions options)
    : src_(src), names_(names), opt_(std::move(options)), lex_(src) {
    cur_ = lex_.next();
}

const Token& Parser::peek_tok(size_t n) {
    while (ahead_.size() <= n) ahead_.push_back(lex_.next());
    return ahead_[n];
}

Token Parser::take() {
    Token t = std::move(cur_);
    if (!ahead_.empty()) {
        cur_ = std::move(ahead_.front());
        ahead_.pop_front();
    } else {
        cur_ = lex_.next();
    }
    return t;
}

void Parser::fail(const std::string& msg, Position pos) const {
    throw Error(ErrorKind::Parsing, "Syntax error: " + msg, pos);
}

void Parser::fail_unexpected(const Token& t) const {
    if (t.kind == Tok::End) fail("Script is incomplete", t.pos);
    if (t.kind == Tok::Reserved) fail("'" + t.text + "' is a reserved symbol", t.pos);
    if (t.kind == Tok::Ident && is_reserved_word(t.text)) fail("'" + t.text + "' is a reserved keyword", t.pos);
    std::string text = t.text;
    if (t.kind == Tok::String) text = string_debug(t.text);
    fail("Unexpected '" + text + "'", t.pos);
}

void Parser::expect(std::string_view punct, const std::string& message) {
    if (!at(punct)) {
        if (cur_.kind == Tok::End && message.empty()) fail("Script is incomplete", cur_.pos);
        fail(message, cur_.pos);
    }
    take();
}

void Parser::check_depth(int depth, Position pos) const {
    uint32_t max = fs_ ? fs_->max_depth : 0;
    if (max > 0 && depth > static_cast<int>(max)) fail("Expression exceeds maximum complexity", pos);
}

void Parser::declare(uint32_t name, bool is_const) {
    fs_->vars.push_back(name);
    fs_->consts.push_back(is_const);
}

// ---- Script --------------------------------------------------------------------------------------------------

std::shared_ptr<CompiledScript> Parser::parse_script() {
    script_ = std::make_shared<CompiledScript>();
    script_->source = opt_.source;
    FnState global;
    global.is_global = true;
    global.max_depth = opt_.max_expr_depth;
    fs_ = &global;
    parse_statements_until(script_->stmts, "", 0);
    fs_ = nullptr;
    for (auto& [name, defs] : script_->functions)
        for (auto& d : defs) d->script = script_.get();
    for (auto& d : script_->anonymous) d->script = script_.get();
    return script_;
}

void Parser::parse_statements_until(std::vector<StmtPtr>& out, std::string_view closer, int depth) {
    for (;;) {
        if (closer.empty() ? cur_.kind == Tok::End : at(closer)) return;
        if (cur_.kind == Tok::End) fail("Script is incomplete", cur_.pos);
        if (at(";")) {
            take();
            continue;
        }
        StmtPtr s = parse_stmt(depth + 1);
        bool needs = s && stmt_needs_semicolon(*s);
        if (s) out.push_back(std::move(s));
        if (at(";")) {
            take();
            continue;
        }
        if (closer.empty() ? cur_.kind == Tok::End : at(closer)) return;
        if (needs) fail("Expecting ';' to terminate this statement", cur_.pos);
    }
}

bool Parser::stmt_needs_semicolon(const Stmt& s) const {
    switch (s.kind) {
    case StmtKind::Nop:
    case StmtKind::Try: return false;
    case StmtKind::Expr: {
        auto k = static_cast<const ExprStmt&>(s).expr->kind;
        return !(k == ExprKind::Block || k == ExprKind::If || k == ExprKind::Switch || k == ExprKind::While ||
                 k == ExprKind::Loop || k == ExprKind::For);
    }
    default: return true;
    }
}

BlockPtr Parser::parse_block(int depth) {
    check_depth(depth, cur_.pos);
    if (!at("{")) {
        if (cur_.kind == Tok::End) fail("Script is incomplete", cur_.pos);
        fail("Expecting '{' to start a statement block", cur_.pos);
    }
    auto block = std::make_unique<BlockExpr>(take().pos);
    size_t saved = fs_->vars.size();
    ++fs_->block_depth;
    parse_statements_until(block->stmts, "}", depth);
    --fs_->block_depth;
    fs_->vars.resize(saved);
    fs_->consts.resize(saved);
    take();  // }
    return block;
}

bool Parser::is_block_like_start() const {
    if (at("{")) return true;
    if (cur_.kind != Tok::Ident) return false;
    const auto& w = cur_.text;
    return w == "if" || w == "switch" || w == "while" || w == "loop" || w == "do" || w == "for";
}

StmtPtr Parser::parse_stmt(int depth) {
    check_depth(depth, cur_.pos);
    Position pos = cur_.pos;
    if (cur_.kind == Tok::Ident) {
        const std::string& w = cur_.text;
        if (w == "let" || w == "const") {
            bool c = w == "const";
            take();
            return parse_let(depth, c, false);
        }
        if (w == "fn" || (w == "private" && peek_tok().is_ident("fn"))) {
            if (!fs_->is_global || fs_->block_depth > 0 || !opt_.allow_functions)
                fail("Function definitions must be at global level and cannot be inside a block or another function",
                     pos);
            bool priv = w == "private";
            if (priv) take();
            take();
            parse_fn_def(priv, pos);
            return std::make_unique<Stmt>(StmtKind::Nop, pos);
        }
        if (w == "return" || w == "throw" || w == "break" || w == "continue") return parse_flow_stmt(depth);
        if (w == "try") return parse_try(depth);
        if (w == "import") return parse_import(depth);
        if (w == "export") return parse_export(depth);
    }
    if (is_block_like_start()) {
        auto e = parse_block_like(depth + 1);
        // A block-like statement may still be followed by postfix/binary parts only when parenthesised.
        return std::make_unique<ExprStmt>(pos, std::move(e));
    }
    ExprPtr lhs = parse_expr(depth + 1);
    BinOp op;
    if (at("=") || compound_op_of(cur_, op)) {
        bool compound = !at("=");
        Token optok = take();
        check_assign_target(*lhs);
        auto st = std::make_unique<AssignStmt>(optok.pos);
        st->compound = compound;
        if (compound) compound_op_of(optok, st->op);
        st->target = std::move(lhs);
        st->value = parse_expr(depth + 1);
        return st;
    }
    return std::make_unique<ExprStmt>(pos, std::move(lhs));
}

void Parser::check_assign_target(const Expr& e) const {
    const Expr* root = &e;
    while (root->kind == ExprKind::Index || root->kind == ExprKind::Property)
        root = static_cast<const IndexExpr*>(root)->base.get();
    if (root->kind == ExprKind::This) return;
    if (root->kind == ExprKind::ModuleVar) return;  // refused at run time: module variables are constants
    if (root->kind != ExprKind::Var) fail("Expecting a variable or property access as the target of assignment", e.pos);
    // Only the constant itself is refused here; a change to a part of it is refused when it runs.
    auto& v = static_cast<const VarExpr&>(*root);
    if (root == &e && v.slot >= 0 && fs_->consts[static_cast<size_t>(v.slot)])
        fail("Cannot assign to constant " + v.text, v.pos);
}

void Parser::check_variable_name(const Token& t) const {
    if (t.kind != Tok::Ident) {
        if (t.kind == Tok::End) fail("Script is incomplete", t.pos);
        fail("Expecting name of a variable", t.pos);
    }
    if (is_keyword(t.text) || is_reserved_word(t.text)) fail("'" + t.text + "' is a reserved keyword", t.pos);
    if (!is_valid_identifier(t.text)) fail("Variable name is not proper: '" + t.text + "'", t.pos);
}

StmtPtr Parser::parse_let(int depth, bool is_const, bool exported) {
    Token name = take();
    check_variable_name(name);
    uint32_t id = names_.intern(name.text);
    auto st = std::make_unique<LetStmt>(name.pos, id, name.text);
    st->is_const = is_const;
    st->exported = exported;
    if (at("=")) {
        take();
        st->init = parse_expr(depth + 1);
    }
    declare(id, is_const);
    return st;
}

void Parser::parse_fn_def(bool is_private, Position fn_pos) {
    auto def = std::make_shared<FnDef>();
    def->is_private = is_private;
    Token name = take();
    if ((name.kind == Tok::Ident || name.kind == Tok::String) && at(".")) {
        std::string t = name.text;
        def->this_type = t == "int" ? "i64" : t == "float" ? "f64" : t;
        take();
        name = take();
    }
    if (name.kind != Tok::Ident) fail("Expecting function name in function declaration", name.pos);
    if (is_keyword(name.text) || is_reserved_word(name.text)) fail("'" + name.text + "' is a reserved keyword", name.pos);
    if (!is_valid_identifier(name.text)) fail("Expecting function name in function declaration", name.pos);
    def->name = name.text;
    def->pos = fn_pos;
    expect("(", "Expecting '(' after the function name '" + name.text + "'");
    FnState st;
    st.parent = nullptr;
    st.max_depth = opt_.max_function_expr_depth;
    while (!at(")")) {
        Token p = take();
        if (p.kind != Tok::Ident || is_keyword(p.text) || !is_valid_identifier(p.text)) {
            if (p.kind == Tok::End) fail("Script is incomplete", p.pos);
            fail("Expecting a parameter name for function '" + def->name + "'", p.pos);
        }
        uint32_t id = names_.intern(p.text);
        for (uint32_t q : def->params)
            if (q == id) fail("Duplicated parameter " + p.text + " for function " + def->name, p.pos);
        def->params.push_back(id);
        def->param_names.push_back(p.text);
        st.vars.push_back(id);
        st.consts.push_back(false);
        if (at(",")) take();
        else if (!at(")")) fail("Expecting ',' to separate the parameters of function '" + def->name + "'", cur_.pos);
    }
    take();
    FnState* saved = fs_;
    fs_ = &st;
    def->body = parse_block(2);
    fs_ = saved;
    auto& defs = script_->functions[def->name];
    for (auto& d : defs)
        if (d->params.size() == def->params.size() && d->this_type == def->this_type) {
            size_t n = def->params.size();
            fail("Function " + def->name + " with " + std::to_string(n) + (n == 1 ? " parameter" : " parameters") +
                     " already exists",
                 fn_pos);
        }
    defs.push_back(std::move(def));
}

StmtPtr Parser::parse_flow_stmt(int depth) {
    Token kw = take();
    StmtKind kind = kw.text == "return"  ? StmtKind::Return
                    : kw.text == "throw" ? StmtKind::Throw
                    : kw.text == "break" ? StmtKind::Break
                                         : StmtKind::Continue;
    if ((kind == StmtKind::Break || kind == StmtKind::Continue) && fs_->loop_depth == 0)
        fail(std::string(kind == StmtKind::Break ? "Break" : "Continue") + " statement should only be used inside a loop",
             kw.pos);
    ExprPtr value;
    bool ends = at(";") || at("}") || at(",") || at(")") || cur_.kind == Tok::End;
    if (kind != StmtKind::Continue && !ends) value = parse_expr(depth + 1);
    return std::make_unique<ValueStmt>(kind, kw.pos, std::move(value));
}

StmtPtr Parser::parse_try(int depth) {
    Position pos = take().pos;
    auto st = std::make_unique<TryStmt>(pos);
    st->body = parse_block(depth + 1);
    if (!at_word("catch")) fail("Expecting 'catch' after a try block", cur_.pos);
    take();
    size_t saved = fs_->vars.size();
    if (at("(")) {
        take();
        Token v = take();
        check_variable_name(v);
        st->has_var = true;
        st->var = names_.intern(v.text);
        expect(")", "Expecting ')' to close the catch variable");
        declare(st->var, false);
    }
    st->handler = parse_block(depth + 1);
    fs_->vars.resize(saved);
    fs_->consts.resize(saved);
    return st;
}

StmtPtr Parser::parse_import(int depth) {
    Position pos = take().pos;
    auto st = std::make_unique<ImportStmt>(pos);
    st->path = parse_expr(depth + 1);
    if (at_word("as")) {
        take();
        Token a = take();
        check_variable_name(a);
        st->has_alias = true;
        st->alias_text = a.text;
        st->alias = names_.intern("::" + a.text);
        declare(st->alias, true);
    }
    return st;
}

StmtPtr Parser::parse_export(int depth) {
    Position pos = take().pos;
    if (!fs_->is_global || fs_->block_depth > 0) fail("Export statement can only appear at global level", pos);
    if (at_word("let") || at_word("const")) {
        bool c = cur_.text == "const";
        take();
        return parse_let(depth, c, true);
    }
    Token name = take();
    check_variable_name(name);
    std::string alias = name.text;
    if (at_word("as")) {
        take();
        Token a = take();
        check_variable_name(a);
        alias = a.text;
    }
    return std::make_unique<ExportStmt>(pos, names_.intern(name.text), name.text, alias);
}

// ---- Expressions -------------------------------------------------------------------------------------------

ExprPtr Parser::parse_expr(int depth) {
    check_depth(depth, cur_.pos);
    int d = depth;
    return parse_binary(0, d);
}

void Parser::check_bool_literal(const Expr& e) const {
    if (auto* v = const_value(e); v && !v->is_bool())
        fail("Expecting a boolean expression, not " + literal_kind(*v), e.pos);
}

ExprPtr Parser::parse_binary(int min_prec, int& depth) {
    ExprPtr lhs = parse_unary(depth);
    OpInfo info;
    while (binary_op_of(cur_, info) && info.prec >= min_prec) {
        Token op = take();
        ++depth;
        check_depth(depth, cur_.pos);
        ExprPtr rhs;
        if (info.kind == ExprKind::Coalesce && cur_.kind == Tok::Ident &&
            (cur_.text == "break" || cur_.text == "continue" || cur_.text == "return" || cur_.text == "throw")) {
            auto flow = std::make_unique<FlowStmtExpr>(cur_.pos);
            flow->stmt = parse_flow_stmt(depth);
            rhs = std::move(flow);
        } else {
            int next_min = info.right ? info.prec : info.prec + 1;
            rhs = parse_binary(next_min, depth);
        }
        if (info.kind == ExprKind::And || info.kind == ExprKind::Or) {
            check_bool_literal(*lhs);
            check_bool_literal(*rhs);
        }
        lhs = std::make_unique<BinaryExpr>(info.kind, op.pos, info.op, std::move(lhs), std::move(rhs));
    }
    if (cur_.kind == Tok::Reserved) fail("Unknown operator: '" + cur_.text + "'", cur_.pos);
    return lhs;
}

ExprPtr Parser::parse_unary(int depth) {
    check_depth(depth, cur_.pos);
    if (at("-") || at("+") || at("!")) {
        Token op = take();
        if (op.text == "-" && cur_.kind == Tok::Float && cur_.int_overflow && cur_.text == "9223372036854775808") {
            const Token& after = peek_tok();
            if (!after.is(".") && !after.is("[") && !after.is("?.") && !after.is("?[")) {
                take();
                return std::make_unique<ConstExpr>(op.pos, Value::from_int(std::numeric_limits<int64_t>::min()));
            }
        }
        ExprPtr operand = parse_unary(depth + 1);
        if (auto* v = const_value(*operand); v && op.text != "!") {
            if (v->is_int() && (op.text == "+" || v->as_int() != std::numeric_limits<int64_t>::min()))
                return std::make_unique<ConstExpr>(op.pos, Value::from_int(op.text == "-" ? -v->as_int() : v->as_int()));
            if (v->is_float())
                return std::make_unique<ConstExpr>(op.pos, Value::from_float(op.text == "-" ? -v->as_float() : v->as_float()));
        }
        UnOp u = op.text == "-" ? UnOp::Neg : op.text == "+" ? UnOp::Plus : UnOp::Not;
        return std::make_unique<UnaryExpr>(op.pos, u, std::move(operand));
    }
    ExprPtr e = parse_primary(depth);
    return parse_postfix(std::move(e), depth);
}

ExprPtr Parser::parse_postfix(ExprPtr e, int depth) {
    for (;;) {
        if (at(".") || at("?.")) {
            bool elvis = at("?.");
            take();
            Token name = take();
            if (name.kind != Tok::Ident) {
                if (name.kind == Tok::End) fail("Script is incomplete", name.pos);
                fail("Expecting name of a property", name.pos);
            }
            Special sp = special_of(name.text);
            if (at("(")) {
                if (sp == Special::Print || sp == Special::Debug || sp == Special::Eval || sp == Special::FnCtor ||
                    sp == Special::IsDefVar || sp == Special::IsDefFn)
                    fail("'" + name.text + "' is a reserved keyword", name.pos);
                auto call = std::make_unique<CallExpr>(ExprKind::MethodCall, name.pos, name.text);
                call->receiver = std::move(e);
                call->elvis = elvis;
                call->special = static_cast<uint8_t>(sp);
                take();
                parse_call_args(*call, depth);
                e = std::move(call);
                continue;
            }
            if (sp != Special::None || is_reserved_word(name.text)) fail("'" + name.text + "' is a reserved keyword", name.pos);
            auto prop = std::make_unique<IndexExpr>(ExprKind::Property, name.pos, std::move(e));
            prop->name = name.text;
            prop->elvis = elvis;
            e = std::move(prop);
            continue;
        }
        if (at("[") || at("?[")) {
            bool elvis = at("?[");
            Position pos = take().pos;
            auto idx = std::make_unique<IndexExpr>(ExprKind::Index, pos, std::move(e));
            idx->elvis = elvis;
            idx->index = parse_expr(depth + 1);
            if (!at("]")) fail("Expecting ']' for a matching [ in this index expression", cur_.pos);
            take();
            e = std::move(idx);
            continue;
        }
        return e;
    }
}

ExprPtr Parser::make_var(Position pos, const std::string& name) {
    uint32_t id = names_.intern(name);
    int32_t slot = opt_.dynamic_scope ? -1 : fs_->resolve(id, pos);
    return std::make_unique<VarExpr>(ExprKind::Var, pos, id, slot, name);
}

ExprPtr Parser::parse_primary(int depth) {
    check_depth(depth, cur_.pos);
    const Token& t = cur_;
    switch (t.kind) {
    case Tok::Int: {
        Token k = take();
        return std::make_unique<ConstExpr>(k.pos, Value::from_int(k.ival));
    }
    case Tok::Float: {
        Token k = take();
        return std::make_unique<ConstExpr>(k.pos, Value::from_float(k.fval));
    }
    case Tok::String: {
        Token k = take();
        if (opt_.max_string_size && k.text.size() > opt_.max_string_size)
            fail("Length of string exceeds the maximum limit (" + std::to_string(opt_.max_string_size) + ")", k.pos);
        return std::make_unique<ConstExpr>(k.pos, Value::from_string(std::move(k.text)));
    }
    case Tok::Char: {
        Token k = take();
        return std::make_unique<ConstExpr>(k.pos, Value::from_char(k.cval));
    }
    case Tok::Backtick: {
        Token k = take();
        return parse_interpolated(k, depth);
    }
    case Tok::Ident: return parse_identifier_expr(depth);
    case Tok::Punct: break;
    case Tok::End: fail("Script is incomplete", t.pos);
    case Tok::Reserved: fail("'" + t.text + "' is a reserved symbol", t.pos);
    }
    if (at("(")) {
        Position pos = take().pos;
        if (at(")")) {
            take();
            return std::make_unique<ConstExpr>(pos, Value());
        }
        // Too deep a nesting is reported at the parenthesis that goes beyond the limit.
        check_depth(depth + 2, pos);
        ExprPtr inner = parse_expr(depth + 2);
        if (!at(")")) fail("Expecting ')' for a matching ( in this expression", cur_.pos);
        take();
        return inner;
    }
    if (at("[")) return parse_array(depth);
    if (at("#{")) return parse_map(depth);
    if (at("{")) return parse_block(depth);
    if (at("|") || at("||")) return parse_closure(depth);
    fail_unexpected(t);
}

ExprPtr Parser::parse_block_like(int depth) {
    const auto& w = cur_.text;
    if (at("{")) return parse_block(depth);
    if (w == "if") return parse_if(depth);
    if (w == "switch") return parse_switch(depth);
    if (w == "for") return parse_for(depth);
    return parse_loop(depth);
}

ExprPtr Parser::parse_identifier_expr(int depth) {
    const std::string& w = cur_.text;
    if (w == "true" || w == "false") {
        Token k = take();
        return std::make_unique<ConstExpr>(k.pos, Value::from_bool(k.text == "true"));
    }
    if (is_block_like_start()) return parse_block_like(depth);
    if (w == "this") {
        Token k = take();
        return std::make_unique<VarExpr>(ExprKind::This, k.pos, 0, -1, "this");
    }
    if (w == "fn" || w == "private")
        fail("Function definitions must be at global level and cannot be inside a block or another function", cur_.pos);
    if (w == "global" && peek_tok().is("::")) {
        Position pos = take().pos;
        take();
        Token n = take();
        if (n.kind != Tok::Ident) fail("Expecting name of a variable", n.pos);
        return std::make_unique<VarExpr>(ExprKind::GlobalVar, pos, names_.intern(n.text), -1, n.text);
    }
    if (is_reserved_word(w)) fail("'" + w + "' is a reserved keyword", cur_.pos);
    Token name = take();
    if (at("::")) {
        take();
        Token member = take();
        std::vector<std::string> path;
        std::string path_text = name.text;
        while (member.kind == Tok::Ident && at("::")) {
            take();
            path.push_back(member.text);
            path_text += "::" + member.text;
            member = take();
        }
        if (member.kind != Tok::Ident) fail("Expecting name of a variable", member.pos);
        uint32_t mod = names_.intern("::" + name.text);
        if (!opt_.dynamic_scope) fs_->resolve(mod);
        if (at("(")) {
            auto call = std::make_unique<CallExpr>(ExprKind::Call, member.pos, member.text);
            call->module = mod;
            call->module_text = path_text;
            call->submodules = std::move(path);
            take();
            parse_call_args(*call, depth);
            return call;
        }
        auto var = std::make_unique<ModuleVarExpr>(name.pos, mod, path_text, member.text);
        var->submodules = std::move(path);
        return var;
    }
    if (at("(")) return parse_call(std::move(name), depth, false);
    if (at("!") && peek_tok().is("(")) {
        take();
        return parse_call(std::move(name), depth, true);
    }
    if (is_keyword(name.text)) {
        if (special_of(name.text) != Special::None) fail("Expecting '(' after '" + name.text + "'", cur_.pos);
        fail_unexpected(name);
    }
    if (!is_valid_identifier(name.text)) fail("Variable name is not proper: '" + name.text + "'", name.pos);
    return make_var(name.pos, name.text);
}

ExprPtr Parser::parse_call(Token name, int depth, bool bang) {
    auto call = std::make_unique<CallExpr>(ExprKind::Call, name.pos, name.text);
    call->bang = bang;
    call->special = static_cast<uint8_t>(special_of(name.text));
    take();  // (
    parse_call_args(*call, depth);
    return call;
}

void Parser::parse_call_args(CallExpr& call, int depth) {
    while (!at(")")) {
        if (cur_.kind == Tok::End) fail("Script is incomplete", cur_.pos);
        call.args.push_back(parse_expr(depth + 1));
        if (at(",")) take();
        else if (cur_.kind == Tok::End) fail("Script is incomplete", cur_.pos);
        else if (!at(")"))
            fail("Expecting ')' to close the arguments list of this function call '" + call.name + "'", cur_.pos);
    }
    take();
}

// Items separated by commas (a trailing one allowed) up to `closer`, which is consumed.
template <class ParseItem>
void Parser::parse_list(std::string_view closer, const char* unclosed, ParseItem parse_item) {
    while (!at(closer)) {
        if (cur_.kind == Tok::End) fail("Script is incomplete", cur_.pos);
        parse_item();
        if (at(",")) take();
        else if (!at(closer)) fail(unclosed, cur_.pos);
    }
    take();
}

ExprPtr Parser::parse_array(int depth) {
    auto arr = std::make_unique<ArrayExpr>(take().pos);
    while (!at("]")) {
        if (cur_.kind == Tok::End) fail("Script is incomplete", cur_.pos);
        // The first item beyond the size limit is the one reported.
        if (opt_.max_array_size && arr->items.size() == opt_.max_array_size)
            fail("Size of array literal exceeds the maximum limit (" + std::to_string(opt_.max_array_size) + ")", cur_.pos);
        arr->items.push_back(parse_expr(depth + 3));
        if (at(",")) take();
        else if (cur_.kind == Tok::End) fail("Expecting ']' to end this array literal", cur_.pos);
        else if (!at("]")) fail("Expecting ',' to separate the items of this array literal", cur_.pos);
    }
    take();
    return arr;
}

ExprPtr Parser::parse_map(int depth) {
    auto map = std::make_unique<MapExpr>(take().pos);
    parse_list("}", "Expecting '}' to end this object map literal", [&] {
        if (opt_.max_map_size && map->items.size() == opt_.max_map_size)
            fail("Number of properties in object map literal exceeds the maximum limit (" +
                     std::to_string(opt_.max_map_size) + ")",
                 cur_.pos);
        Token key = take();
        if (key.kind != Tok::Ident && key.kind != Tok::String) {
            if (key.kind == Tok::End) fail("Script is incomplete", key.pos);
            fail("Expecting name of a property", key.pos);
        }
        for (const auto& [k, v] : map->items)
            if (k == key.text) fail("Duplicated property for object map literal: " + key.text, key.pos);
        if (!at(":")) fail("Expecting ':' to follow the property '" + key.text + "'", cur_.pos);
        take();
        map->items.emplace_back(key.text, parse_expr(depth + 3));
    });
    std::vector<uint32_t> order(map->items.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return map->items[a].first < map->items[b].first; });
    std::vector<std::string> names;
    map->slots.resize(order.size());
    for (uint32_t place = 0; place < order.size(); ++place) {
        names.push_back(map->items[order[place]].first);
        map->slots[order[place]] = place;
    }
    map->keys = MapKeys(std::move(names));
    return map;
}

ExprPtr Parser::parse_if(int depth) {
    auto e = std::make_unique<IfExpr>(take().pos);
    e->cond = parse_expr(depth + 1);
    check_bool_literal(*e->cond);
    e->then_block = parse_block(depth + 1);
    if (at_word("else")) {
        take();
        if (at_word("if")) e->else_branch = parse_if(depth + 1);
        else e->else_branch = parse_block(depth + 1);
    }
    return e;
}

ExprPtr Parser::parse_switch(int depth) {
    auto sw = std::make_unique<SwitchExpr>(take().pos);
    sw->subject = parse_expr(depth + 1);
    expect("{", "Expecting '{' after the switch expression");
    bool seen_range = false;
    Position default_pos;
    while (!at("}")) {
        bool block_body = false;  // a case whose body is a block needs no comma after it
        if (cur_.kind == Tok::End) fail("Script is incomplete", cur_.pos);
        if (sw->default_body) fail("Default switch case must be the last", default_pos);
        if (cur_.is_ident("_")) {
            default_pos = take().pos;
            if (at_word("if")) fail("This switch case cannot have a condition", cur_.pos);
            expect("=>", "Expecting '=>' after a switch case");
            sw->default_body = parse_case_body(depth + 2);
        } else {
            std::vector<SwitchCase> alts;
            for (;;) {
                Position cpos = cur_.pos;
                int d = depth + 2;
                ExprPtr v = parse_binary(31, d);
                SwitchCase c;
                if (v->kind == ExprKind::Binary &&
                    (static_cast<BinaryExpr&>(*v).op == BinOp::Range || static_cast<BinaryExpr&>(*v).op == BinOp::RangeIncl)) {
                    auto& b = static_cast<BinaryExpr&>(*v);
                    auto* lo = const_value(*b.lhs);
                    auto* hi = const_value(*b.rhs);
                    if (!lo || !hi || !lo->is_int() || !hi->is_int()) fail("Expecting a literal expression", cpos);
                    c.is_range = true;
                    c.lo = lo->as_int();
                    c.hi = hi->as_int();
                    c.inclusive = b.op == BinOp::RangeIncl;
                    seen_range = true;
                } else {
                    if (!literal_of(*v, c.value)) fail("Expecting a literal expression", non_literal_at(*v));
                    if (seen_range && (c.value.is_int() || c.value.is_float()))
                        fail("Numeric switch case cannot follow a range case", cpos);
                }
                alts.push_back(std::move(c));
                if (!at("|")) break;
                take();
            }
            ExprPtr guard;
            if (at_word("if")) {
                take();
                guard = parse_expr(depth + 2);
            }
            expect("=>", "Expecting '=>' after a switch case");
            ExprPtr body = parse_case_body(depth + 2);
            block_body = body->kind == ExprKind::Block;
            // Alternatives share the body: keep it in the first, later ones refer back by an empty body.
            for (size_t i = 0; i < alts.size(); ++i) {
                if (i == 0) {
                    alts[i].body = std::move(body);
                    alts[i].guard = std::move(guard);
                }
                sw->cases.push_back(std::move(alts[i]));
            }
        }
        if (sw->default_body) block_body = sw->default_body->kind == ExprKind::Block;
        if (at(",")) take();
        else if (!at("}") && !block_body) fail("Expecting ',' to separate the items of this switch block", cur_.pos);
    }
    take();
    return sw;
}

// A switch case's body: an expression, or a return/break/continue/throw statement.
ExprPtr Parser::parse_case_body(int depth) {
    if (cur_.kind == Tok::Ident &&
        (cur_.text == "return" || cur_.text == "throw" || cur_.text == "break" || cur_.text == "continue")) {
        auto flow = std::make_unique<FlowStmtExpr>(cur_.pos);
        flow->stmt = parse_flow_stmt(depth);
        return flow;
    }
    return parse_expr(depth);
}

ExprPtr Parser::parse_loop(int depth) {
    Token kw = take();
    ExprKind kind = kw.text == "while" ? ExprKind::While : kw.text == "loop" ? ExprKind::Loop : ExprKind::Do;
    auto e = std::make_unique<LoopExpr>(kind, kw.pos);
    if (kind == ExprKind::While) {
        e->cond = parse_expr(depth + 1);
        check_bool_literal(*e->cond);
    }
    ++fs_->loop_depth;
    e->body = parse_block(depth + 1);
    --fs_->loop_depth;
    if (kind == ExprKind::Do) {
        if (at_word("while") || at_word("until")) {
            e->until = take().text == "until";
        } else {
            fail("Expecting 'while' or 'until' after the do block", cur_.pos);
        }
        e->cond = parse_expr(depth + 1);
        check_bool_literal(*e->cond);
    }
    return e;
}

ExprPtr Parser::parse_for(int depth) {
    auto e = std::make_unique<ForExpr>(take().pos);
    Token var, counter;
    bool paren = at("(");
    if (paren) take();
    var = take();
    check_variable_name(var);
    if (paren) {
        expect(",", "Expecting ',' to separate the loop variable and the counter");
        counter = take();
        check_variable_name(counter);
        expect(")", "Expecting ')' to close the loop variables");
        e->has_counter = true;
    }
    if (!at_word("in")) fail("Expecting 'in' after the loop variable", cur_.pos);
    take();
    e->iterable = parse_expr(depth + 1);
    if (auto* v = const_value(*e->iterable); v && !v->is_string())
        fail("Expecting an iterable value, not " + literal_kind(*v), e->iterable->pos);
    if (e->iterable->kind == ExprKind::MapLit) fail("Expecting an iterable value, not an object map", e->iterable->pos);
    size_t saved = fs_->vars.size();
    e->var = names_.intern(var.text);
    declare(e->var, false);
    if (e->has_counter) {
        e->counter = names_.intern(counter.text);
        declare(e->counter, false);
    }
    ++fs_->loop_depth;
    e->body = parse_block(depth + 1);
    --fs_->loop_depth;
    fs_->vars.resize(saved);
    fs_->consts.resize(saved);
    return e;
}

ExprPtr Parser::parse_closure(int depth) {
    Position pos = cur_.pos;
    size_t offset = lex_.offset();
    auto def = std::make_shared<FnDef>();
    def->is_anonymous = true;
    def->pos = pos;
    FnState st;
    st.parent = fs_;
    st.is_closure = true;
    st.max_depth = opt_.max_function_expr_depth;
    if (take().text == "|") {
        while (!at("|")) {
            Token p = take();
            if (p.kind != Tok::Ident || is_keyword(p.text) || !is_valid_identifier(p.text)) {
                if (p.kind == Tok::End) fail("Script is incomplete", p.pos);
                fail("Expecting a parameter name for anonymous function", p.pos);
            }
            uint32_t id = names_.intern(p.text);
            def->params.push_back(id);
            def->param_names.push_back(p.text);
            st.vars.push_back(id);
            st.consts.push_back(false);
            if (at(",")) take();
            else if (!at("|")) fail("Expecting ',' to separate the parameters of anonymous function", cur_.pos);
        }
        take();
    }
    def->name = anon_name(src_, offset, pos);
    if (opt_.max_expr_depth > 0 && closure_nesting_ >= opt_.max_expr_depth)
        fail("Expression exceeds maximum complexity", pos);
    ++closure_nesting_;
    FnState* saved = fs_;
    fs_ = &st;
    (void)depth;
    if (at("{")) {
        def->body = parse_block(2);
    } else {
        // The body is one statement, so `|i| this += i` assigns.
        Position bpos = cur_.pos;
        auto body = std::make_unique<BlockExpr>(bpos);
        body->stmts.push_back(parse_stmt(3));
        def->body = std::move(body);
    }
    --closure_nesting_;
    fs_ = saved;
    for (size_t i = 0; i < st.externals.size(); ++i) {
        const uint32_t ext = st.externals[i];
        if (!opt_.dynamic_scope || fs_->is_closure) fs_->resolve(ext, st.external_positions[i]);
        def->externals.push_back(ext);
        def->external_names.push_back(names_.text(ext));
        def->external_positions.push_back(st.external_positions[i]);
    }
    script_->anonymous.push_back(def);
    auto e = std::make_unique<ClosureExpr>(pos);
    e->def = def;
    return e;
}

ExprPtr Parser::parse_interpolated(const Token& t, int depth) {
    auto e = std::make_unique<InterpExpr>(t.pos);
    for (const auto& part : t.parts) {
        if (!part.is_code) {
            e->parts.push_back(std::make_unique<ConstExpr>(t.pos, Value::from_string(part.text)));
            continue;
        }
        // Parse the embedded block with a lexer positioned inside the string.
        Lexer saved_lex = lex_;
        Token saved_cur = std::move(cur_);
        std::deque<Token> saved_ahead = std::move(ahead_);
        ahead_.clear();
        lex_ = Lexer(src_, part.offset, part.pos);
        cur_ = lex_.next();
        auto block = std::make_unique<BlockExpr>(part.pos);
        size_t saved_vars = fs_->vars.size();
        ++fs_->block_depth;
        parse_statements_until(block->stmts, "}", depth + 1);
        --fs_->block_depth;
        fs_->vars.resize(saved_vars);
        fs_->consts.resize(saved_vars);
        lex_ = saved_lex;
        cur_ = std::move(saved_cur);
        ahead_ = std::move(saved_ahead);
        e->parts.push_back(std::move(block));
    }
    return e;
}

// ---- Names ---------------------------------------------------------------------------------------------------

uint32_t NameTable::intern(std::string_view name) {
    auto it = ids_.find(std::string(name));
    if (it != ids_.end()) return it->second;
    auto id = static_cast<uint32_t>(names_.size());
    names_.emplace_back(name);
    ids_.emplace(std::string(name), id);
    return id;
}

const FnDef* CompiledScript::find_fn(std::string_view name, size_t arity, bool want_method) const {
    auto it = functions.find(std::string(name));
    if (it == functions.end()) return nullptr;
    const FnDef* untyped = nullptr;
    for (const auto& d : it->second) {
        if (d->params.size() != arity) continue;
        if (d->this_type.empty()) untyped = d.get();
        else if (want_method) return d.get();
    }
    return untyped;
}

}  // namespace rhai
