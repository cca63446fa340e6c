/*
 * Declares a recursive-descent parser whose one public step, parse_script, hands back the compiled
 * script. The private methods split the grammar by construct, mostly returning an owned statement
 * or expression node, and take the nesting depth as a parameter. They share the current token in
 * cur_, a queue of further tokens in ahead_, and fs_, which points at the state of a function and
 * from there to its parents. Because this state lives in the object, one Parser belongs to one
 * source text.
 */
#pragma once
// Parser: Rhai source text to a CompiledScript. Errors are thrown as rhai::Error of kind Parsing.
#include "rhai/ast.h"
#include "rhai/lexer.h"

#include <deque>
#include <memory>
#include <string_view>

namespace rhai {

// The depth defaults match those in Limits, and the size defaults are 0, which Limits uses for no
// limit.
struct ParseOptions {
    uint32_t max_expr_depth = 64;
    uint32_t max_function_expr_depth = 32;
    size_t max_string_size = 0;
    size_t max_array_size = 0;
    size_t max_map_size = 0;
    bool allow_functions = true;   // false for eval(): statements only
    bool dynamic_scope = false;    // eval(): variables resolve by name only
    std::string source;            // module name for positions in errors
};

ParseOptions parse_options_for(const Limits& limits);

class Parser {
public:
    Parser(std::string_view src, NameTable& names, ParseOptions options);
    std::shared_ptr<CompiledScript> parse_script();

private:
    struct FnState {
        // A raw link that owns nothing, so the enclosing state must outlive the nested one.
        FnState* parent = nullptr;
        std::vector<uint32_t> vars;
        std::vector<bool> consts;
        std::vector<uint32_t> externals;
        std::vector<Position> external_positions;  // where each external is first used (unknown: not a variable)
        int loop_depth = 0;
        int block_depth = 0;
        bool is_closure = false;
        bool is_global = false;
        uint32_t max_depth = 0;
        int32_t resolve(uint32_t name, Position use = {});
    };

    // tokens
    const Token& cur() const { return cur_; }
    const Token& peek_tok(size_t n = 0);
    // Answers by value, so the caller keeps its token after cur_ has been replaced; a reference
    // from cur() instead shows whatever cur_ holds later.
    Token take();
    bool at(std::string_view punct) const { return cur_.is(punct); }
    bool at_word(std::string_view w) const { return cur_.is_ident(w); }
    void expect(std::string_view punct, const std::string& message);
    [[noreturn]] void fail(const std::string& msg, Position pos) const;
    [[noreturn]] void fail_unexpected(const Token& t) const;

    // statements
    StmtPtr parse_stmt(int depth);
    bool stmt_needs_semicolon(const Stmt& s) const;
    void parse_statements_until(std::vector<StmtPtr>& out, std::string_view closer, int depth);
    BlockPtr parse_block(int depth);
    StmtPtr parse_let(int depth, bool is_const, bool exported);
    void parse_fn_def(bool is_private, Position fn_pos);
    StmtPtr parse_try(int depth);
    StmtPtr parse_import(int depth);
    StmtPtr parse_export(int depth);
    StmtPtr parse_flow_stmt(int depth);

    // expressions
    ExprPtr parse_expr(int depth);
    // Unlike its neighbours it takes depth by reference, so a change made inside is seen by the
    // caller; pass a variable, not a temporary.
    ExprPtr parse_binary(int min_prec, int& depth);
    ExprPtr parse_unary(int depth);
    ExprPtr parse_postfix(ExprPtr e, int depth);
    ExprPtr parse_primary(int depth);
    ExprPtr parse_identifier_expr(int depth);
    ExprPtr parse_call(Token name, int depth, bool bang);
    void parse_call_args(CallExpr& call, int depth);
    template <class ParseItem>
    void parse_list(std::string_view closer, const char* unclosed, ParseItem parse_item);
    ExprPtr parse_array(int depth);
    ExprPtr parse_map(int depth);
    ExprPtr parse_if(int depth);
    ExprPtr parse_switch(int depth);
    ExprPtr parse_case_body(int depth);
    ExprPtr parse_loop(int depth);
    ExprPtr parse_for(int depth);
    ExprPtr parse_closure(int depth);
    ExprPtr parse_interpolated(const Token& t, int depth);
    ExprPtr parse_block_like(int depth);
    void check_depth(int depth, Position pos) const;
    void check_variable_name(const Token& t) const;
    void check_bool_literal(const Expr& e) const;
    void check_assign_target(const Expr& e) const;
    ExprPtr make_var(Position pos, const std::string& name);
    void declare(uint32_t name, bool is_const);
    bool is_block_like_start() const;

    // Only a view: the characters handed to the constructor must stay alive and unchanged while
    // the parser uses them. names_ is likewise a borrowed reference.
    std::string_view src_;
    NameTable& names_;
    ParseOptions opt_;
    Lexer lex_;
    Token cur_;
    std::deque<Token> ahead_;
    FnState* fs_ = nullptr;
    // Closures nested in closures: each body counts its expression depth
    // afresh, so their nesting is bounded on its own (by max_expr_depth).
    uint32_t closure_nesting_ = 0;
    std::shared_ptr<CompiledScript> script_;
};


}  // namespace rhai
