// Variables, indexing, properties and assignment.
#include "rhai/interpreter.h"
#include "rhai/operators.h"

#include <limits>

namespace rhai {

namespace {

[[noreturn]] void variable_not_found(const std::string& name, Position pos) {
    Error e(ErrorKind::VariableNotFound, "Variable not found: " + name, pos);
    e.detail = name;
    throw e;
}

std::string plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Index i of a sequence of `len` items, negative counting from the end; -1 when out of range.
int64_t normalize_index(int64_t i, size_t len) {
    // With three items, -1 becomes 2 and -3 becomes 0, while -4 and 3 both give -1. Callers
    // therefore test for a negative result and report the index as the script wrote it.
    auto n = static_cast<int64_t>(len);
    if (i < 0) i += n;
    return (i < 0 || i >= n) ? -1 : i;
}

[[noreturn]] void array_bounds(int64_t i, size_t len, Position pos) {
    std::string tail = len == 0 ? "array is empty" : "only " + plural(len, "element", "elements") + " in array";
    Error e = make_error(ErrorKind::ArrayBounds, "Array index " + std::to_string(i) + " out of bounds: " + tail, pos);
    e.value = Value::from_array({Value::from_int(i), Value::from_int(static_cast<int64_t>(len))});  // for `catch`
    throw e;
}

[[noreturn]] void string_bounds(int64_t i, size_t len, Position pos) {
    std::string tail = len == 0 ? "string is empty" : "only " + plural(len, "character", "characters") + " in string";
    Error e = make_error(ErrorKind::StringBounds, "String index " + std::to_string(i) + " out of bounds: " + tail, pos);
    e.value = Value::from_array({Value::from_int(i), Value::from_int(static_cast<int64_t>(len))});  // for `catch`
    throw e;
}

[[noreturn]] void bit_bounds(int64_t i, Position pos) {
    throw make_error(ErrorKind::ArrayBounds,
                     "Bit-field index " + std::to_string(i) + " out of bounds: only 64 bits in bit-field", pos);
}

[[noreturn]] void indexer_unavailable(const Value& base, const Value& idx, Position pos) {
    throw make_error(ErrorKind::IndexingType,
                     "Indexer unavailable: " + std::string(signature_type_name(base)) + " [" +
                         std::string(signature_type_name(idx)) + "]",
                     pos);
}

// Byte offsets of character positions [from, to) in s, clamped.
std::pair<size_t, size_t> char_span(std::string_view s, int64_t from, int64_t to) {
    // Positions count characters, the result counts bytes: in "äbc" the span from 1 to 2 is bytes
    // 2 to 3, because "ä" takes two bytes. Negative positions count from the end, and positions
    // beyond the text are pulled back, so 5 to 9 in "abc" gives the empty span at byte 3 instead
    // of an error.
    auto n = static_cast<int64_t>(utf8_length(s));
    if (from < 0) from = std::max<int64_t>(0, from + n);
    if (to < 0) to = std::max<int64_t>(0, to + n);
    from = std::min(from, n);
    to = std::min(to, n);
    if (to < from) to = from;
    size_t pos = 0, begin = s.size(), end = s.size();
    int64_t k = 0;
    char32_t c;
    for (;;) {
        if (k == from) begin = pos;
        if (k == to) {
            end = pos;
            break;
        }
        if (!utf8_decode(s, pos, c)) break;
        ++k;
    }
    if (begin > end) begin = end;
    return {begin, end};
}

// [from, to) of a range value, the inclusive end made exclusive.
std::pair<int64_t, int64_t> range_bounds(const Value& r) {
    int64_t to = r.range_end();
    // 2..=4 becomes 2 to 5. The largest integer is left as it is, since adding one would overflow.
    if (r.type() == Type::RangeInclusive) to = to == std::numeric_limits<int64_t>::max() ? to : to + 1;
    return {r.range_start(), to};
}

int64_t bit_index(int64_t i, Position pos) {
    // Bit -1 is bit 63, the sign bit, and -64 is bit 0. The error names the index before this
    // shift.
    int64_t b = i < 0 ? i + 64 : i;
    if (b < 0 || b >= 64) bit_bounds(i, pos);
    return b;
}

}  // namespace

Entry* Interpreter::find_entry(uint32_t name, size_t low) {
    // Searches from the newest entry down to and including low, so an inner variable hides an
    // outer one of the same name. With five entries and low 2 it visits 4, 3 and 2.
    for (size_t i = scope_.size(); i-- > low;) {
        Entry& e = scope_[i];
        if (e.name == name) return &e;
    }
    return nullptr;
}

Entry& Interpreter::var_entry(const VarExpr& v) {
    // The slot is a shortcut to the variable's place in the frame. It is trusted only while the
    // frame is not dynamic and the entry found there carries the expected name; otherwise the
    // search by name decides.
    if (v.slot >= 0 && !frame_->dynamic) {
        size_t idx = frame_->base + static_cast<size_t>(v.slot);
        if (idx < scope_.size()) {
            Entry& e = scope_[idx];
            if (e.name == v.name) return e;
        }
    }
    if (Entry* e = find_entry(v.name, frame_->visible_base)) return *e;
    variable_not_found(v.text, v.pos);
}

// Takes the same shortcut and search as var_entry, but hands out the dereferenced value. Variables
// are tried before script functions, so a variable hides a function of the same name.
Value Interpreter::read_var(const VarExpr& v) {
    if (v.slot >= 0 && !frame_->dynamic) {
        size_t idx = frame_->base + static_cast<size_t>(v.slot);
        if (idx < scope_.size()) {
            Entry& e = scope_[idx];
            if (e.name == v.name) return e.value.deref();
        }
    }
    if (Entry* e = find_entry(v.name, frame_->visible_base)) return e->value.deref();
    // The bare name of a script function is a pointer to it.
    if (frame_->lib && frame_->lib->functions.count(v.text)) {
        auto* f = new FnPtrObj();
        f->name = v.text;
        return Value::from_object(Type::FnPtr, f);
    }
    variable_not_found(v.text, v.pos);
}

Value* Interpreter::map_entry_ptr(Value& map, std::string_view key, bool create) {
    // A probing caller must not change the map, so a missing key ends here before map_mut is asked
    // for. With create set, a missing key is added with a unit value, while an existing entry
    // keeps its value because emplace does not overwrite.
    if (!create && !map.as_map().count(key)) return nullptr;
    auto [entry, added] = map.map_mut().emplace(key, Value());
    // Notes which map object and key the returned pointer belongs to. This is read after map_mut,
    // so that it names the object that really holds the entry.
    element_holder_ = map.object();
    element_in_map_ = true;
    element_key_ = (*entry).first;
    return &(*entry).second;
}

void ElementPlace::remember_map_place(std::string_view key) {
    // Expects container_ to be a map and slot_ to point into it. A map with a key table is
    // remembered by index, and the extra reference keeps the table's names readable later even if
    // the map lets go of it. Without a table the key text is copied, since the view may not last.
    const Map& m = static_cast<MapObj*>(container_)->entries;
    layout_ = m.layout_changes();
    index_ = m.index_of(slot_);
    table_ = m.key_table_of_flat_form();
    if (table_) ++table_->refs;
    else tree_key_ = std::string(key);
}

void ElementPlace::put_back_found_afresh() noexcept {
    if (container_->refs == 0) return;  // the container is gone: so is the place
    // Looks the place up again by key or index instead of using the old slot. A key that has been
    // removed or an index past the end is not recreated: the element is then dropped. The cached
    // size is cleared in either case because the content may have changed.
    if (in_map_) {
        auto& o = *static_cast<MapObj*>(container_);
        auto it = o.entries.find(table_ ? std::string_view(table_->names[index_]) : std::string_view(tree_key_));
        if (it != o.entries.end()) it->second = std::move(element_);
        o.size_cache.valid = false;
    } else {
        auto& o = *static_cast<ArrayObj*>(container_);
        if (index_ < o.items.size()) o.items[index_] = std::move(element_);
        o.size_cache.valid = false;
    }
}

namespace {

// Changing a part of a constant (`A[0] = 5`, `A.x += 1`) is refused when it runs, at the constant's name.
[[noreturn]] void constant_modified(const Expr& target) {
    // Walks from the changed part to the start of the chain, so for A.b[0] the error names A and
    // points at it. If the chain does not start with a variable, the name stays empty.
    const Expr* root = &target;
    while (root->kind == ExprKind::Index || root->kind == ExprKind::Property)
        root = static_cast<const IndexExpr*>(root)->base.get();
    std::string name = root->kind == ExprKind::Var ? static_cast<const VarExpr*>(root)->text : std::string();
    throw make_error(ErrorKind::AssignmentToConstant, "Cannot modify constant " + name, root->pos);
}

}  // namespace

// Finds the storage behind an expression so that it can be changed in place. With create set,
// unknown variables and bad array indexes throw and missing map keys are added; without it they
// give null. Null with create set means the target has no storage of its own, such as a character
// of a string, and the caller must take another way. is_const reports whether the chain starts at
// a constant, and the caller has to refuse the change.
Value* Interpreter::lvalue_ptr(Expr& e, bool create, bool* is_const) {
    switch (e.kind) {
    case ExprKind::Var: {
        auto& v = static_cast<VarExpr&>(e);
        Entry* ent = nullptr;
        if (create) {
            ent = &var_entry(v);
        } else {
            if (v.slot >= 0 && !frame_->dynamic) {
                size_t idx = frame_->base + static_cast<size_t>(v.slot);
                if (idx < scope_.size() && scope_[idx].name == v.name) ent = &scope_[idx];
            }
            if (!ent) ent = find_entry(v.name, frame_->visible_base);
            if (!ent) return nullptr;
        }
        if (is_const) *is_const = (ent->flags & Entry::kConst) != 0;
        return &ent->value.deref_mut();
    }
    case ExprKind::This:
        if (!frame_->this_ptr) throw make_error(ErrorKind::UnboundThis, "'this' not bound", e.pos);
        // A caller that passes is_const gets the flag and raises its own error; one that does not,
        // but wants to write, is refused here.
        if (frame_->this_const) {
            if (is_const) *is_const = true;
            else if (create) throw make_error(ErrorKind::AssignmentToConstant, "Cannot modify constant ", e.pos);
        }
        return frame_->this_ptr;
    case ExprKind::ModuleVar:
        if (!create) return nullptr;
        throw make_error(ErrorKind::AssignmentToConstant,
                         "Cannot modify constant " + static_cast<ModuleVarExpr&>(e).name, e.pos);
    case ExprKind::Index: {
        auto& ix = static_cast<IndexExpr&>(e);
        // The index is evaluated before the base is resolved, so no script code runs while a
        // pointer into the base is held; it could move or free the storage. For a[i()][j()] this
        // means j() runs before i().
        Value idx = eval(*ix.index);
        Value* bp = lvalue_ptr(*ix.base, create, is_const);
        if (!bp) return nullptr;
        Value& b = *bp;
        if (b.is_array() && idx.is_int()) {
            int64_t i = normalize_index(idx.as_int(), b.as_array().size());
            if (i < 0) {
                if (!create) return nullptr;
                array_bounds(idx.as_int(), b.as_array().size(), ix.index->pos);
            }
            // Creating never extends an array: an index out of range has already thrown or
            // returned null. The holder and index are noted after array_mut, as map_entry_ptr does
            // for maps.
            Value* item = &b.array_mut()[static_cast<size_t>(i)];
            element_holder_ = b.object();
            element_in_map_ = false;
            element_index_ = static_cast<size_t>(i);
            return item;
        }
        if (b.is_map() && idx.is_string()) return map_entry_ptr(b, idx.as_string(), create);
        return nullptr;
    }
    case ExprKind::Property: {
        auto& ix = static_cast<IndexExpr&>(e);
        Value* bp = lvalue_ptr(*ix.base, create, is_const);
        if (!bp || !bp->is_map()) return nullptr;
        return map_entry_ptr(*bp, ix.name, create);
    }
    default: return nullptr;
    }
}

// Stores an already evaluated value in a variable, in this, or through an index or property.
// Constants are refused before anything is written, and a target that is none of these is an
// error.
void Interpreter::assign(Expr& target, Value v) {
    switch (target.kind) {
    case ExprKind::Var: {
        Entry& ent = var_entry(static_cast<VarExpr&>(target));
        if (ent.flags & Entry::kConst)
            throw make_error(ErrorKind::AssignmentToConstant, "Cannot modify constant " + static_cast<VarExpr&>(target).text,
                             target.pos);
        // A shared value on the right is flattened, so the variable takes its content and does not
        // become tied to the other variable. deref_mut then writes through the target's own
        // sharing, if it has one.
        if (v.is_shared()) v = v.flatten();
        ent.value.deref_mut() = std::move(v);
        return;
    }
    case ExprKind::This:
        if (!frame_->this_ptr) throw make_error(ErrorKind::UnboundThis, "'this' not bound", target.pos);
        if (frame_->this_const) throw make_error(ErrorKind::AssignmentToConstant, "Cannot modify constant ", target.pos);
        *frame_->this_ptr = std::move(v);
        return;
    // With create set, lvalue_ptr throws for a module variable, so the return is not reached.
    case ExprKind::ModuleVar: lvalue_ptr(target, true); return;
    case ExprKind::Index: assign_index(static_cast<IndexExpr&>(target), std::move(v)); return;
    case ExprKind::Property: {
        auto& ix = static_cast<IndexExpr&>(target);
        bool is_const = false;
        Value* bp = lvalue_ptr(*ix.base, true, &is_const);
        if (!bp) throw make_error(ErrorKind::DotExpr, "Cannot assign to this expression", target.pos);
        if (is_const) constant_modified(target);
        Value& b = *bp;
        // For a?.x = 1 with a unit base the assignment is dropped without an error. The right side
        // has been evaluated by then all the same.
        if (b.is_unit() && ix.elvis) return;
        if (b.is_map()) {
            auto old = b.as_map().find(ix.name);
            // The sizes must be taken while the old entry is still there, and before map_mut,
            // which may add the key. A null pointer stands for a key that is new.
            const auto before = sizes_before_replacement(b, old == b.as_map().end() ? nullptr : &old->second);
            Value& entry = b.map_mut()[ix.name];
            entry = std::move(v);
            check_replacement(b, before, entry, target.pos, true);
            return;
        }
        std::string setter = "set$" + ix.name;
        // The object is moved into the arguments, not copied, so it has to return to its place on
        // both paths: by hand when no setter matches, before the error text reads its type, and
        // through restore around the call.
        Value args[2] = {std::move(b), std::move(v)};
        const NativeOverload* f = nullptr;
        if (const auto* forms = registry_.forms(setter)) f = FunctionRegistry::match(*forms, args);
        if (!f) {
            b = std::move(args[0]);
            Error e(ErrorKind::DotExpr,
                    "No writable property '" + ix.name + "' - a setter is not registered for type '" +
                        std::string(b.type_name()) + "' to handle '" + std::string(args[1].type_name()) + "'",
                    target.pos);
            e.detail = ix.name;
            throw e;
        }
        MoveBack restore{b, args[0]};
        call_native(*f, args, target.pos, setter);
        return;
    }
    default: throw make_error(ErrorKind::DotExpr, "Cannot assign to this expression", target.pos);
    }
}

void Interpreter::assign_index(IndexExpr& ix, Value v) {
    // The index runs first, as in lvalue_ptr, so that its script code cannot invalidate the
    // pointer taken next.
    Value idx = eval(*ix.index);
    bool is_const = false;
    Value* bp = lvalue_ptr(*ix.base, true, &is_const);
    if (!bp) throw make_error(ErrorKind::DotExpr, "Cannot assign to this expression", ix.pos);
    if (is_const) constant_modified(ix);
    Value& b = *bp;
    if (v.is_shared()) v = v.flatten();
    Position ipos = ix.index->pos;
    // Arrays and maps compare the sizes before and after the replacement and return from their own
    // case. Strings, integers and blobs leave the switch and go through the plain size check at
    // the end.
    switch (b.type()) {
    case Type::Unit:
        if (ix.elvis) return;
        indexer_unavailable(b, idx, ix.pos);
    case Type::Array: {
        if (!idx.is_int()) throw mismatch_error(idx.type_name(), "i64", ipos);
        int64_t i = normalize_index(idx.as_int(), b.as_array().size());
        if (i < 0) array_bounds(idx.as_int(), b.as_array().size(), ipos);
        const auto before = sizes_before_replacement(b, &b.as_array()[static_cast<size_t>(i)]);
        Value& item = b.array_mut()[static_cast<size_t>(i)];
        item = std::move(v);
        check_replacement(b, before, item, ix.pos);
        return;
    }
    case Type::Map: {
        if (!idx.is_string()) throw mismatch_error(idx.type_name(), "string", ipos);
        auto old = b.as_map().find(idx.as_string());
        const auto before = sizes_before_replacement(b, old == b.as_map().end() ? nullptr : &old->second);
        Value& entry = b.map_mut()[std::string(idx.as_string())];
        entry = std::move(v);
        check_replacement(b, before, entry, ix.pos, true);
        return;
    }
    case Type::String: {
        std::string_view s = b.as_string();
        // The span holds byte offsets and not pointers, so it stays valid when string_mut gives
        // access to the text. One position accepts only a character and must exist; a range is
        // clamped and takes the display text of any value, which may differ in length: "abcd" with
        // 1..3 set to "X" becomes "aXd".
        std::pair<size_t, size_t> span;
        if (idx.is_int()) {
            if (!v.is_char()) throw mismatch_error(v.type_name(), "char", ipos);
            size_t n = utf8_length(s);
            int64_t i = normalize_index(idx.as_int(), n);
            if (i < 0) string_bounds(idx.as_int(), n, ipos);
            span = char_span(s, i, i + 1);
        } else if (idx.is_range()) {
            auto [from, to] = range_bounds(idx);
            span = char_span(s, from, to);
        } else {
            throw mismatch_error(idx.type_name(), "i64", ipos);
        }
        std::string text = to_display(v);
        b.string_mut().replace(span.first, span.second - span.first, text);
        break;
    }
    case Type::Int: {
        if (!idx.is_int()) throw mismatch_error(idx.type_name(), "i64", ipos);
        if (!v.is_bool()) throw mismatch_error(v.type_name(), "bool", ipos);
        int64_t bit = bit_index(idx.as_int(), ipos);
        auto u = static_cast<uint64_t>(b.as_int());
        // Works on the unsigned form, so bit 63 can be shifted and set like the others. Setting
        // bit 1 of 5 gives 7, and clearing bit 0 of 5 gives 4.
        u = v.as_bool() ? (u | (uint64_t{1} << bit)) : (u & ~(uint64_t{1} << bit));
        b = Value::from_int(static_cast<int64_t>(u));
        break;
    }
    case Type::Blob: {
        if (!idx.is_int()) throw mismatch_error(idx.type_name(), "i64", ipos);
        if (!v.is_int()) throw mismatch_error(v.type_name(), "i64", ipos);
        int64_t i = normalize_index(idx.as_int(), b.as_blob().size());
        if (i < 0) array_bounds(idx.as_int(), b.as_blob().size(), ipos);
        // Only the low eight bits are kept: 258 is stored as 2 and -1 as 255.
        b.blob_mut()[static_cast<size_t>(i)] = static_cast<uint8_t>(v.as_int());
        break;
    }
    default: indexer_unavailable(b, idx, ix.pos);
    }
    if (check_sizes_) check_size(b, ix.pos);
}

void Interpreter::compound_assign(AssignStmt& st) {
    // An arithmetic error of the operation carries the operator's position, also at top level.
    try {
        compound_assign_at(st);
    } catch (Error& e) {
        if (e.kind == ErrorKind::Arithmetic && !e.position.known()) e.position = st.pos;
        throw;
    }
}

void Interpreter::compound_assign_at(AssignStmt& st) {
    // The right side is evaluated before the target is resolved, because its script code could
    // move the storage that p points to.
    Value v = eval(*st.value);
    bool is_const = false;
    Value* p = lvalue_ptr(*st.target, true, &is_const);
    if (p) {
        if (is_const) constant_modified(*st.target);
        Value& cur = *p;
        // Plain integers are handled first, without size checks, as an integer cannot grow. If
        // builtin_binary gives no result, the general way below takes over.
        if (cur.is_int() && v.is_int() && st.op != BinOp::Pow) {
            if (auto r = builtin_binary(st.op, cur, v)) {
                cur = std::move(*r);
                return;
            }
        }
        if (check_sizes_) check_concat(st.op, cur, v, st.pos);
        // An append may change the array in place, so its sizes have to be read before the
        // operator runs. Other operators and types leave this empty and get the full size check
        // afterwards, if checks are on.
        const auto before = cur.is_array() && st.op == BinOp::Add ? sizes_before_growth(cur) : std::nullopt;
        // When the operator cannot work in place, cur is still needed as the left operand; the new
        // value replaces it only once the result is complete.
        if (!compound_in_place(st.op, cur, v)) cur = binary_result(st.op, cur, v, st.pos);
        if (before && cur.is_array()) check_growth(cur, before, v, v.is_array(), st.pos);
        else if (check_sizes_) check_size(cur, st.pos);
        return;
    }
    // Targets without storage of their own, such as a bit of an integer or a property behind a
    // getter, are read, combined and written back through assign.
    Value cur = eval(*st.target);
    assign(*st.target, binary_result(st.op, cur, v, st.pos));
}

// ---- Reading through chains ----------------------------------------------------------------------------------

Value Interpreter::eval_link(Expr& e, bool& cut) {
    // Each link evaluates its base first and then its own index, from left to right. For a?.b.c
    // with a unit base, the inner link sets cut and the outer one returns at once, so .c is not
    // looked up on unit and no error arises. Indexes in the part that was cut off are not
    // evaluated either.
    if (e.kind == ExprKind::MethodCall) return eval_method(static_cast<CallExpr&>(e), cut);
    if (e.kind != ExprKind::Index && e.kind != ExprKind::Property) return eval(e);
    tick(e.pos);
    auto& ix = static_cast<IndexExpr&>(e);
    Value base = eval_link(*ix.base, cut);
    if (cut) return Value();
    if (ix.elvis && base.is_unit()) {
        cut = true;
        return Value();
    }
    if (e.kind == ExprKind::Property) return property_value(base, ix);
    Value idx = eval(*ix.index);
    return index_value(base, idx, ix.index->pos, ix.pos);
}

Value Interpreter::index_value(const Value& b, const Value& idx, Position pos, Position bracket) {
    switch (b.type()) {
    case Type::Array: {
        if (!idx.is_int()) throw mismatch_error(idx.type_name(), "i64", pos);
        int64_t i = normalize_index(idx.as_int(), b.as_array().size());
        if (i < 0) array_bounds(idx.as_int(), b.as_array().size(), pos);
        return b.as_array()[static_cast<size_t>(i)];
    }
    case Type::Map: {
        if (!idx.is_string()) throw mismatch_error(idx.type_name(), "string", pos);
        auto it = b.as_map().find(idx.as_string());
        // A missing key reads as unit, whereas an array index out of range throws.
        return it == b.as_map().end() ? Value() : it->second;
    }
    case Type::String: {
        std::string_view s = b.as_string();
        if (idx.is_int()) {
            size_t n = utf8_length(s);
            int64_t i = normalize_index(idx.as_int(), n);
            if (i < 0) string_bounds(idx.as_int(), n, pos);
            auto [from, to] = char_span(s, i, i + 1);
            size_t p = from;
            char32_t c = 0;
            // Decoding starts at the character's first byte in a view that ends after its last, so
            // exactly one character is read.
            utf8_decode(s.substr(0, to), p, c);
            return Value::from_char(c);
        }
        if (idx.is_range()) {
            auto [from, to] = range_bounds(idx);
            auto [bf, bt] = char_span(s, from, to);
            return Value::from_string(std::string(s.substr(bf, bt - bf)));
        }
        throw mismatch_error(idx.type_name(), "i64", pos);
    }
    case Type::Int: {
        auto u = static_cast<uint64_t>(b.as_int());
        if (idx.is_int()) return Value::from_bool((u >> bit_index(idx.as_int(), pos)) & 1);
        if (idx.is_range()) {
            auto [from, to] = range_bounds(idx);
            // Bits 2..5 of 52 (binary 110100) give 5: shifting by 2 leaves 1101, and the mask for
            // three bits keeps 101. Negative ends count from 64, and both ends are clamped.
            from = std::clamp<int64_t>(from < 0 ? from + 64 : from, 0, 64);
            to = std::clamp<int64_t>(to < 0 ? to + 64 : to, 0, 64);
            // Besides an empty range this catches a start of 64, so the shift below stays under 64
            // as C++ requires. For the same reason the full width of 64 gets no mask.
            if (to <= from) return Value::from_int(0);
            uint64_t bits = u >> from;
            int64_t width = to - from;
            if (width < 64) bits &= (uint64_t{1} << width) - 1;
            return Value::from_int(static_cast<int64_t>(bits));
        }
        throw mismatch_error(idx.type_name(), "i64", pos);
    }
    case Type::Blob: {
        if (!idx.is_int()) throw mismatch_error(idx.type_name(), "i64", pos);
        int64_t i = normalize_index(idx.as_int(), b.as_blob().size());
        if (i < 0) array_bounds(idx.as_int(), b.as_blob().size(), pos);
        return Value::from_int(b.as_blob()[static_cast<size_t>(i)]);
    }
    default: indexer_unavailable(b, idx, bracket);
    }
}

Value Interpreter::property_value(Value& base, IndexExpr& ix) {
    const std::string& name = ix.name;
    Position pos = ix.pos;
    if (base.is_map()) {
        auto it = base.as_map().find(name);
        return it == base.as_map().end() ? Value() : it->second;
    }
    // The lookup by name is done once per expression, and a failed one is remembered too, so a
    // getter name registered afterwards is not noticed here. The overload is still matched each
    // time, because the same expression can meet values of different types.
    if (!ix.getter_resolved) {
        ix.getter = registry_.forms("get$" + name);
        ix.getter_resolved = true;
    }
    if (ix.getter) {
        Value args[1] = {base};
        if (const auto* f = FunctionRegistry::match(*ix.getter, args)) return call_native(*f, args, pos, name);
    }
    Error e(ErrorKind::DotExpr,
            "Unknown property '" + name + "' - a getter is not registered for type '" + std::string(base.type_name()) + "'",
            pos);
    e.detail = name;
    throw e;
}

}  // namespace rhai
