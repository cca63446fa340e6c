#pragma once
// Syntax tree of a compiled script. Variables carry the slot the parser resolved them to (relative to the
// frame of their function); the evaluator checks the slot's name and falls back to a search by name when the
// scope was changed dynamically (eval, f!() calls, captured variables).
#include "rhai/rhai.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rhai {

struct NativeOverload;
struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

enum class ExprKind : uint8_t {
    Const,
    Interp,
    ArrayLit,
    MapLit,
    Var,
    This,
    GlobalVar,   // global::NAME
    ModuleVar,   // m::NAME
    Unary,
    Binary,
    And,
    Or,
    Coalesce,
    Index,
    Property,
    Call,
    MethodCall,
    Closure,
    // expressions that may carry break/continue/return out of them
    Block,
    If,
    Switch,
    While,
    Loop,
    Do,
    For,
    // a statement in expression position: `v ?? break`, `x ?? return 1`
    FlowStmt,
};

enum class BinOp : uint8_t {
    Add, Sub, Mul, Div, Mod, Pow, Shl, Shr, BitAnd, BitOr, BitXor,
    Eq, Ne, Lt, Le, Gt, Ge, In, NotIn, Range, RangeIncl,
};
enum class UnOp : uint8_t { Neg, Plus, Not };
const char* binop_text(BinOp op);

// Names that only the evaluator implements (calls are special-cased).
enum class Special : uint8_t { None, Print, Debug, TypeOf, FnCtor, Call, Curry, IsDefVar, IsDefFn, IsShared, Eval };
Special special_of(std::string_view name);

struct Expr {
    ExprKind kind;
    Position pos;
    Expr(ExprKind k, Position p) : kind(k), pos(p) {}
    virtual ~Expr() = default;
};

struct ConstExpr : Expr {
    Value value;
    ConstExpr(Position p, Value v) : Expr(ExprKind::Const, p), value(std::move(v)) {}
};
struct InterpExpr : Expr {
    std::vector<ExprPtr> parts;
    explicit InterpExpr(Position p) : Expr(ExprKind::Interp, p) {}
};
struct ArrayExpr : Expr {
    std::vector<ExprPtr> items;
    explicit ArrayExpr(Position p) : Expr(ExprKind::ArrayLit, p) {}
};
struct MapExpr : Expr {
    std::vector<std::pair<std::string, ExprPtr>> items;
    // The literal's keys in byte order, shared by every map it makes, and each item's place among them.
    MapKeys keys;
    std::vector<uint32_t> slots;
    explicit MapExpr(Position p) : Expr(ExprKind::MapLit, p) {}
};
struct VarExpr : Expr {
    uint32_t name;
    int32_t slot;  // -1: not resolved at compile time
    std::string text;
    VarExpr(ExprKind k, Position p, uint32_t n, int32_t s, std::string t)
        : Expr(k, p), name(n), slot(s), text(std::move(t)) {}
};
struct ModuleVarExpr : Expr {
    uint32_t module;  // interned alias
    std::string module_text, name;
    std::vector<std::string> submodules;  // a::b::c: "b" (modules the module imported)
    ModuleVarExpr(Position p, uint32_t m, std::string mt, std::string n)
        : Expr(ExprKind::ModuleVar, p), module(m), module_text(std::move(mt)), name(std::move(n)) {}
};
struct UnaryExpr : Expr {
    UnOp op;
    ExprPtr operand;
    UnaryExpr(Position p, UnOp o, ExprPtr e) : Expr(ExprKind::Unary, p), op(o), operand(std::move(e)) {}
};
struct BinaryExpr : Expr {
    BinOp op;
    ExprPtr lhs, rhs;
    BinaryExpr(ExprKind k, Position p, BinOp o, ExprPtr l, ExprPtr r)
        : Expr(k, p), op(o), lhs(std::move(l)), rhs(std::move(r)) {}
};
struct IndexExpr : Expr {  // also Property (index unused, name set)
    ExprPtr base;
    ExprPtr index;
    std::string name;
    bool elvis = false;  // ?[ or ?.
    bool getter_resolved = false;  // Property: the "get$name" forms, looked up once
    const std::vector<NativeOverload>* getter = nullptr;
    IndexExpr(ExprKind k, Position p, ExprPtr b) : Expr(k, p), base(std::move(b)) {}
};

// Call-site cache: the native forms of the name, looked up once.
struct FnDef;
struct CompiledScript;
struct CallCache {
    const std::vector<NativeOverload>* natives = nullptr;
    bool natives_resolved = false;
    const CompiledScript* lib = nullptr;  // the library `fn` was looked up in
    const FnDef* fn = nullptr;
    // method calls: the library and module count for which no script function of the name exists
    const CompiledScript* no_method_lib = nullptr;
    size_t no_method_modules = 0;
};

struct CallExpr : Expr {
    std::string name;
    std::vector<ExprPtr> args;
    ExprPtr receiver;          // MethodCall only
    uint32_t module = 0;       // m::f(...) when module_text is not empty
    std::string module_text;   // the whole path ("a" or "a::b")
    std::vector<std::string> submodules;
    bool bang = false;         // f!(...): run in the caller's scope
    bool elvis = false;        // x?.f()
    uint8_t special = 0;       // keyword functions (print, debug, ...), see Special in the evaluator
    CallCache cache;
    CallExpr(ExprKind k, Position p, std::string n) : Expr(k, p), name(std::move(n)) {}
};

struct FnDef;
struct ClosureExpr : Expr {
    std::shared_ptr<FnDef> def;
    explicit ClosureExpr(Position p) : Expr(ExprKind::Closure, p) {}
};

struct BlockExpr : Expr {
    std::vector<StmtPtr> stmts;
    explicit BlockExpr(Position p) : Expr(ExprKind::Block, p) {}
};
using BlockPtr = std::unique_ptr<BlockExpr>;

struct IfExpr : Expr {
    ExprPtr cond;
    BlockPtr then_block;
    ExprPtr else_branch;  // BlockExpr or IfExpr, may be null
    explicit IfExpr(Position p) : Expr(ExprKind::If, p) {}
};

struct SwitchCase {
    Value value;           // literal case value
    bool is_range = false;
    int64_t lo = 0, hi = 0;
    bool inclusive = false;
    ExprPtr guard;
    ExprPtr body;
};
struct SwitchExpr : Expr {
    ExprPtr subject;
    std::vector<SwitchCase> cases;
    ExprPtr default_body;
    explicit SwitchExpr(Position p) : Expr(ExprKind::Switch, p) {}
};

struct LoopExpr : Expr {  // While, Loop, Do (until: negate)
    ExprPtr cond;
    BlockPtr body;
    bool until = false;
    LoopExpr(ExprKind k, Position p) : Expr(k, p) {}
};

struct ForExpr : Expr {
    uint32_t var = 0, counter = 0;
    bool has_counter = false;
    ExprPtr iterable;
    BlockPtr body;
    explicit ForExpr(Position p) : Expr(ExprKind::For, p) {}
};

struct FlowStmtExpr : Expr {
    StmtPtr stmt;
    explicit FlowStmtExpr(Position p) : Expr(ExprKind::FlowStmt, p) {}
};

// ---- Statements --------------------------------------------------------------------------------------------

enum class StmtKind : uint8_t { Expr, Let, Assign, Return, Break, Continue, Throw, Try, Import, Export, Nop };

struct Stmt {
    StmtKind kind;
    Position pos;
    Stmt(StmtKind k, Position p) : kind(k), pos(p) {}
    virtual ~Stmt() = default;
};
struct ExprStmt : Stmt {
    ExprPtr expr;
    ExprStmt(Position p, ExprPtr e) : Stmt(StmtKind::Expr, p), expr(std::move(e)) {}
};
struct LetStmt : Stmt {
    uint32_t name;
    std::string text;
    ExprPtr init;
    bool is_const = false;
    bool exported = false;
    LetStmt(Position p, uint32_t n, std::string t) : Stmt(StmtKind::Let, p), name(n), text(std::move(t)) {}
};
struct AssignStmt : Stmt {
    ExprPtr target, value;
    bool compound = false;
    BinOp op = BinOp::Add;
    AssignStmt(Position p) : Stmt(StmtKind::Assign, p) {}
};
struct ValueStmt : Stmt {  // Return, Break, Throw (value may be null)
    ExprPtr value;
    ValueStmt(StmtKind k, Position p, ExprPtr v) : Stmt(k, p), value(std::move(v)) {}
};
struct TryStmt : Stmt {
    BlockPtr body, handler;
    bool has_var = false;
    uint32_t var = 0;
    TryStmt(Position p) : Stmt(StmtKind::Try, p) {}
};
struct ImportStmt : Stmt {
    ExprPtr path;
    bool has_alias = false;
    uint32_t alias = 0;
    std::string alias_text;
    ImportStmt(Position p) : Stmt(StmtKind::Import, p) {}
};
struct ExportStmt : Stmt {
    uint32_t name;
    std::string text, alias;
    ExportStmt(Position p, uint32_t n, std::string t, std::string a)
        : Stmt(StmtKind::Export, p), name(n), text(std::move(t)), alias(std::move(a)) {}
};

// ---- Functions and scripts ---------------------------------------------------------------------------------

struct CompiledScript;

struct FnDef {
    std::string name;
    std::vector<uint32_t> params;
    std::vector<std::string> param_names;
    BlockPtr body;
    bool is_private = false;
    bool is_anonymous = false;
    std::string this_type;              // typed method: "i64", "string", ... (empty: any receiver)
    std::vector<uint32_t> externals;    // closures: variables to capture when created
    std::vector<std::string> external_names;
    std::vector<Position> external_positions;  // first use of each; unknown for module names
    Position pos;
    const CompiledScript* script = nullptr;  // the library this function belongs to
};

struct CompiledScript {
    std::vector<StmtPtr> stmts;
    std::unordered_map<std::string, std::vector<std::shared_ptr<FnDef>>> functions;
    std::vector<std::shared_ptr<FnDef>> anonymous;
    std::string source;  // module name, empty for the main script
    const FnDef* find_fn(std::string_view name, size_t arity, bool want_method = false) const;
};

// Interned names: variables compare by id.
class NameTable {
public:
    uint32_t intern(std::string_view name);
    const std::string& text(uint32_t id) const { return names_[id]; }

private:
    std::unordered_map<std::string, uint32_t> ids_;
    std::vector<std::string> names_;
};

}  // namespace rhai
