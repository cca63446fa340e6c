#pragma once
// The tree-walking evaluator. One Interpreter serves one run of Engine::eval.
#include "rhai/ast.h"
#include "rhai/functions.h"
#include "rhai/scope.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rhai {

enum class Flow : uint8_t { Normal, Break, Continue, Return };

// break/continue/return leaving an expression (`x ?? break`, a loop inside `let v = if …`).
struct ControlSignal {
    Flow flow;
    Value value;
};

// exit(): ends the whole evaluation with a value.
struct ExitSignal {
    Value value;
};

// Puts a value that was moved into an argument list back where it came from, also on errors.
struct MoveBack {
    Value& home;
    Value& moved;
    ~MoveBack() { home = std::move(moved); }
};

// The place of an element a method call works on: its container, pinned, and where in it the element was. The
// element is taken out for the call and put back afterwards. A closure that changes the container meanwhile
// (through a captured variable) may move its entries; then the element goes back under its key (a map) or at
// its index (an array), found afresh, and is dropped when the container is gone or lacks that place.
class ElementPlace {
public:
    // `key`: a map's key, read now (before the call can change the map).
    ElementPlace(Object* container, bool in_map, size_t index, std::string_view key, Value* slot)
        : container_(container), in_map_(in_map), index_(index), slot_(slot), element_(std::move(*slot)) {
        ++container_->pins;
        if (in_map_) remember_map_place(key);
    }
    ~ElementPlace() {
        if (in_map_ && container_->refs > 0 && static_cast<MapObj*>(container_)->entries.layout_changes() == layout_) {
            *slot_ = std::move(element_);
            static_cast<MapObj*>(container_)->size_cache.valid = false;
        } else {
            put_back_found_afresh();
        }
        if (table_ && --table_->refs == 0) delete table_;
        if (--container_->pins == 0 && container_->refs == 0) destroy_object(container_);
    }
    ElementPlace(const ElementPlace&) = delete;
    ElementPlace& operator=(const ElementPlace&) = delete;
    Value& element() { return element_; }

private:
    void remember_map_place(std::string_view key);
    void put_back_found_afresh() noexcept;

    Object* container_;
    bool in_map_;
    size_t index_;                   // an array's index; a map's place among the keys of `table_`
    Value* slot_;                    // a map's value, good while its layout count stays `layout_`
    uint32_t layout_ = 0;
    MapKeyTable* table_ = nullptr;   // the map's key table (held, so the key stays readable)
    std::string tree_key_;           // the key, for a map in tree form
    Value element_;
};

struct Frame {
    size_t base = 0;            // slot 0 of this function's variables
    size_t visible_base = 0;    // lowest entry a by-name search may see
    size_t global_end = 0;      // entries [0, global_end) are the script's global level (global::NAME)
    Value* this_ptr = nullptr;
    bool this_const = false;    // `this` is a copy of a constant: assigning to it is an error
    const CompiledScript* lib = nullptr;
    bool dynamic = false;       // eval() added variables: slots are not trustworthy
    bool is_root = false;
    const struct ModuleData* module = nullptr;  // set while a module's function runs
};

struct ModuleData {
    std::string name;
    std::shared_ptr<CompiledScript> script;
    Map vars;  // exported variables
    std::unordered_map<std::string, std::shared_ptr<ModuleData>> submodules;
};

class Interpreter {
public:
    Interpreter(Engine& engine, NameTable& names);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;
    Value run(const std::shared_ptr<CompiledScript>& script);

    Engine& engine() { return engine_; }
    // The script whose function is running (the main script at top level); null outside a run.
    const CompiledScript* current_script() const { return frame_ ? frame_->lib : nullptr; }
    Value call_fnptr(const Value& fnptr, std::span<Value> args, Value* this_ptr, Position pos, bool caller_scope = false);
    Value call_named(std::string_view name, std::span<Value> args, Position pos);
    void check_size(const Value& v, Position pos);
    void check_limits(const DataSizes& sizes, Position pos);
    // Growth of an array by one value (or by the items of an array, `added_is_items`): with the sizes the
    // array had before, the check walks only what was added.
    std::optional<DataSizes> sizes_before_growth(const Value& target) const;
    void check_growth(Value& target, const std::optional<DataSizes>& before, const Value& added, bool added_is_items,
                      Position pos);
    // An item of an array or a map entry replaced (or a map entry added) by assignment: with the container's
    // sizes from before and the old item's, the check walks only the new item, so a loop of index
    // assignments costs what its assignments cost.
    struct ItemReplacement {
        std::optional<DataSizes> container;
        DataSizes old_item;
        bool new_entry = false;  // a map key that was not there
        bool usable = false;
    };
    ItemReplacement sizes_before_replacement(const Value& container, const Value* old_item) const;
    // `wait`: a map grown past a limit by assignment is refused where it is next handed to a call, as the
    // language does (the refusal waits like a too large literal's; while one waits, later ones add nothing).
    void check_replacement(Value& container, const ItemReplacement& before, const Value& new_item, Position pos,
                           bool wait = false);
    void check_limits_later(const DataSizes& sizes, Position pos);
    // Refuses a string concatenation whose result would exceed the string limit before it is built.
    void check_concat(BinOp op, const Value& a, const Value& b, Position pos);
    // The value, after the size limits were checked on it.
    Value sized(Value v, Position pos) {
        if (check_sizes_) check_size(v, pos);
        return v;
    }
    // An array or map literal whose contents add up past a limit is refused where the value is next handed
    // to a call (the call's position), as the language does; one such value at a time may wait for that,
    // a second is refused where it is built, so no chain of literals can grow it further.
    Value sized_literal(Value v, Position pos);
    void check_waiting_literal(std::span<Value> args, const Value* this_ptr, Position pos) {
        if (waiting_literal_) check_call_arguments(args, this_ptr, pos);
    }
    void check_call_arguments(std::span<Value> args, const Value* this_ptr, Position pos);

    // evaluation
    Value eval(Expr& e);
    Flow exec(Stmt& s, Value& out);
    Flow exec_block(BlockExpr& b, Value& out);
    Flow flow_expr(Expr& e, Value& out);

private:
    friend class NativeCall;

    void tick(Position pos) {
        if (++ops_ >= ops_check_) ops_slow(pos);
    }
    void ops_slow(Position pos);

    // variables
    Entry* find_entry(uint32_t name, size_t low) ;
    Entry& var_entry(const VarExpr& v);
    Value read_var(const VarExpr& v);
    // The place an assignable expression names; for an element of an array or map, element_holder_ is then
    // that container, and element_index_ an array's index or element_key_ a map's key (good until it changes).
    Value* lvalue_ptr(Expr& e, bool create, bool* is_const = nullptr);
    Value* map_entry_ptr(Value& map, std::string_view key, bool create);
    Object* element_holder_ = nullptr;
    bool element_in_map_ = false;
    size_t element_index_ = 0;
    std::string_view element_key_;
    void assign(Expr& target, Value v);
    void assign_index(IndexExpr& ix, Value v);
    void compound_assign(AssignStmt& st);
    void compound_assign_at(AssignStmt& st);

    // expressions
    Value eval_binary(BinaryExpr& b);
    Value eval_unary(UnaryExpr& u);
    // `pos`: the index's position; `bracket`: the `[`, where a value without an indexer is refused.
    Value index_value(const Value& base, const Value& idx, Position pos, Position bracket);
    Value eval_link(Expr& e, bool& cut);
    Value property_value(Value& base, IndexExpr& ix);
    Value binary_result(BinOp op, const Value& a, const Value& b, Position pos);
    Value eval_interp(InterpExpr& e);
    Value eval_array(ArrayExpr& e);
    Value eval_map(MapExpr& e);
    Value eval_closure(ClosureExpr& e);
    Flow eval_if(IfExpr& e, Value& out);
    Flow eval_switch(SwitchExpr& e, Value& out);
    Flow eval_loop(LoopExpr& e, Value& out);
    Flow eval_for(ForExpr& e, Value& out);
    Flow run_body(BlockExpr& body, Value& out);
    bool loop_round(BlockExpr& body, Value& out, Flow& result);
    bool eval_condition(Expr& e);

    // calls
    Value eval_call(CallExpr& c);
    Value eval_method(CallExpr& c, bool& cut);
    Value eval_special(CallExpr& c, Special sp);
    Value call_script(const FnDef& def, std::span<Value> args, Value* this_ptr, Position pos, bool caller_scope,
                      const std::vector<std::pair<uint32_t, Value>>* captured = nullptr, bool this_const = false);
    Value call_native(const NativeOverload& fn, std::span<Value> args, Position pos, std::string_view name);
    Value call_function(std::string_view name, std::span<Value> args, Position pos, CallCache* cache,
                        const CompiledScript* lib);
    bool has_script_function(const std::string& name) const;
    const FnDef* find_method(const CompiledScript* lib, std::string_view name, size_t arity, const Value& receiver);
    Value eval_module_call(CallExpr& c, std::span<Value> args);
    Value do_eval_text(std::string_view text, Position pos);
    [[noreturn]] void not_found(std::string_view name, std::span<const Value> args, Position pos);

    // statements
    Flow exec_try(TryStmt& t, Value& out);
    void exec_import(ImportStmt& st);
    const ModuleData* find_module(uint32_t alias, const std::string& text, Position pos);
    const ModuleData* find_module_path(uint32_t alias, const std::string& path_text,
                                       const std::vector<std::string>& submodules, Position pos);
    std::shared_ptr<ModuleData> load_module(const std::string& path, Position pos);
    Value catch_value(const Error& e);

    Engine& engine_;
    NameTable& names_;
    FunctionRegistry& registry_;
    const Limits& limits_;
    ScopeStack scope_;
    Frame* frame_ = nullptr;
    uint64_t ops_ = 0;
    uint64_t ops_check_ = 0;
    uint32_t call_depth_ = 0;
    bool check_sizes_ = false;
    // The refusal of a literal too large for the limits, kept until a call it is handed to refuses it.
    std::optional<Error> waiting_literal_;
    std::vector<const Error*> catching_;
    std::unordered_map<std::string, std::shared_ptr<ModuleData>> module_cache_;
    std::vector<std::shared_ptr<ModuleData>> loaded_modules_;  // indexed by the module entries' values
    std::vector<std::shared_ptr<CompiledScript>> keep_alive_;
    // Every cell a closure capture created: emptied when the run ends, so that a closure stored in a
    // variable it captured (a reference cycle) is freed too.
    std::vector<Value> shared_cells_;
    std::vector<std::pair<std::string, std::string>>* exports_ = nullptr;  // while a module's body runs
    std::unordered_map<const CompiledScript*, const ModuleData*> script_modules_;
};

// Error builders shared by the evaluator and the core functions.
Error make_error(ErrorKind kind, std::string message, Position pos = {});
Error mismatch_error(std::string_view actual, std::string_view expected, Position pos);

}  // namespace rhai
