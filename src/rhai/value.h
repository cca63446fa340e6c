#pragma once
// Script values of the Rhai interpreter.
//
// A Value is 16 bytes: a type byte, a small integer tag and an 8-byte payload. Scalars live in the payload;
// strings, arrays, maps, blobs, ranges, function pointers and shared cells are reference-counted objects.
// Containers have value semantics through copy-on-write: copying a Value only bumps a counter, and the
// *_mut() accessors clone the object first when it is not uniquely held. Reference counts are not atomic:
// an engine and the values it produces belong to one thread at a time.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rhai {

enum class Type : uint8_t {
    Unit,
    Bool,
    Int,
    Float,
    Char,
    Timestamp,       // steady-clock instant in nanoseconds
    // the types from here on are reference-counted objects
    String,
    Array,
    Map,
    Blob,
    FnPtr,
    Range,           // a..b
    RangeInclusive,  // a..=b
    Iterator,        // iterable produced by library functions (chars(), bits(), stepped ranges)
    Shared,          // a variable captured by a closure: a cell shared by all holders
};

class Value;
struct SizeCache;
using Array = std::vector<Value>;
class Map;  // entries in the byte order of their UTF-8 keys (object_map.h)
using Blob = std::vector<uint8_t>;

struct Object {
    uint32_t refs = 1;
    // Keeps the object in memory without holding it: a container whose element a call has taken out is pinned
    // until the element goes back (changes to the container still happen in place).
    uint32_t pins = 0;
    Object() = default;
    Object(const Object&) : refs(1) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;
};

struct FnDef;  // a script function of a compiled script (defined by the evaluator)

// Frees an object whose last reference went away. Objects freed while another one is being freed are
// queued rather than freed recursively, so deeply nested containers cannot exhaust the stack.
void destroy_object(Object* o) noexcept;
// Frees an object that holds no values (a string, blob or range) at once: nothing can nest below it.
void destroy_leaf(Object* o) noexcept;

// Walks over nested values (text forms, comparisons, size checks) stop at this depth with an error.
inline constexpr int kMaxNesting = 2000;
[[noreturn]] void nesting_too_deep();

class Value {
public:
    Value() noexcept { u_.i = 0; }
    Value(const Value& o) noexcept : type_(o.type_), tag_(o.tag_), u_(o.u_) {
        if (is_object_type(type_)) ++u_.o->refs;
    }
    Value(Value&& o) noexcept : type_(o.type_), tag_(o.tag_), u_(o.u_) {
        o.type_ = Type::Unit;
        o.u_.i = 0;
    }
    Value& operator=(const Value& o) noexcept {
        if (this != &o) {
            if (is_object_type(o.type_)) ++o.u_.o->refs;
            release();
            type_ = o.type_;
            tag_ = o.tag_;
            u_ = o.u_;
        }
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            release();
            type_ = o.type_;
            tag_ = o.tag_;
            u_ = o.u_;
            o.type_ = Type::Unit;
            o.u_.i = 0;
        }
        return *this;
    }
    ~Value() { release(); }

    // Construction
    static Value unit() { return Value(); }
    static Value from_bool(bool b) { Value v; v.type_ = Type::Bool; v.u_.b = b; return v; }
    static Value from_int(int64_t i) { Value v; v.type_ = Type::Int; v.u_.i = i; return v; }
    static Value from_float(double f) { Value v; v.type_ = Type::Float; v.u_.f = f; return v; }
    static Value from_char(char32_t c) { Value v; v.type_ = Type::Char; v.u_.c = c; return v; }
    static Value from_string(std::string s);  // keeps the string
    static Value from_string(std::string_view s);  // one block holding the object and a copy of the text
    static Value from_string(const char* s) { return from_string(std::string_view(s)); }
    static Value from_array(Array a);
    static Value from_map(Map m);
    static Value from_blob(Blob b);
    static Value from_range(int64_t start, int64_t end, bool inclusive);
    static Value from_timestamp(int64_t nanoseconds);  // steady-clock instant
    static Value from_object(Type t, Object* o) { Value v; v.type_ = t; v.u_.o = o; return v; }  // takes the reference

    // Queries
    Type type() const { return type_; }
    bool is_unit() const { return type_ == Type::Unit; }
    bool is_bool() const { return type_ == Type::Bool; }
    bool is_int() const { return type_ == Type::Int; }
    bool is_float() const { return type_ == Type::Float; }
    bool is_char() const { return type_ == Type::Char; }
    bool is_string() const { return type_ == Type::String; }
    bool is_array() const { return type_ == Type::Array; }
    bool is_map() const { return type_ == Type::Map; }
    bool is_blob() const { return type_ == Type::Blob; }
    bool is_fnptr() const { return type_ == Type::FnPtr; }
    bool is_range() const { return type_ == Type::Range || type_ == Type::RangeInclusive; }
    bool is_timestamp() const { return type_ == Type::Timestamp; }
    bool is_shared() const { return type_ == Type::Shared; }

    bool as_bool() const { return u_.b; }
    int64_t as_int() const { return u_.i; }
    double as_float() const { return u_.f; }
    char32_t as_char() const { return u_.c; }
    int64_t as_timestamp() const { return u_.i; }
    std::string_view as_string() const;
    const Array& as_array() const;
    const Map& as_map() const;
    const Blob& as_blob() const;
    int64_t range_start() const;
    int64_t range_end() const;  // exclusive or inclusive end as written
    Object* object() const { return is_object_type(type_) ? u_.o : nullptr; }
    const struct FnPtrObj& as_fnptr() const;          // only for Type::FnPtr
    const struct IteratorObj& as_iterator() const;    // only for Type::Iterator

    // Copy-on-write access: the object is cloned first when another Value holds it too.
    std::string& string_mut();
    Array& array_mut();
    Map& map_mut();
    SizeCache* size_cache() const;  // arrays and maps only, else null
    Blob& blob_mut();

    // Shared cells (variables captured by closures)
    static Value make_shared(Value inner);
    Value& shared_target() const;                 // only for Type::Shared
    const Value& deref() const { return type_ == Type::Shared ? shared_target() : *this; }
    Value& deref_mut() { return type_ == Type::Shared ? shared_target() : *this; }
    Value flatten() const { return deref(); }     // a plain copy of what the value holds

    // The small integer tag carried with every value (copied with it).
    int32_t tag() const { return tag_; }
    void set_tag(int32_t t) { tag_ = t; }

    // The name type_of gives: "i64", "f64", "string", "array", "map", "()", "Fn", ...
    std::string_view type_name() const;

    bool is_unique() const { return !is_object_type(type_) || u_.o->refs == 1; }

private:
    static bool is_object_type(Type t) { return t >= Type::String; }
    void release() noexcept {
        if (is_object_type(type_) && --u_.o->refs == 0 && u_.o->pins == 0) {
            if (type_ == Type::String || type_ == Type::Blob || is_range()) destroy_leaf(u_.o);
            else destroy_object(u_.o);
        }
    }
    template <class Obj>
    Obj& unique_object();

    Type type_ = Type::Unit;
    int32_t tag_ = 0;
    union Payload {
        bool b;
        int64_t i;
        double f;
        char32_t c;
        Object* o;
    } u_;
};

static_assert(sizeof(Value) == 16, "Value stays two words");

}  // namespace rhai

#include "rhai/object_map.h"

namespace rhai {

// A string's text. Made from a finished text (a copy of bytes read elsewhere, a literal) it lives right behind
// the object, in the same heap block; made from a std::string it keeps that string. The first change through
// string_mut() moves an inline text into a std::string of its own, so changing a text never reallocates the
// object that values point to.
struct StringObj : Object {
    // Frees the whole block, the inline text with it (the object may be larger than sizeof(StringObj)).
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void* p) { ::operator delete(p); }

    explicit StringObj(std::string t) : owned_(std::move(t)) {}
    StringObj(const StringObj& o) : Object(o), owned_(o.view()) {}
    // One heap block holding the object and a copy of `text`.
    static StringObj* make_inline(std::string_view text);

    std::string_view view() const {
        return inline_size_ == kOwned ? std::string_view(owned_) : std::string_view(inline_text(), inline_size_);
    }
    // The text as a std::string that may be changed (an inline text moves into one first).
    std::string& owned() {
        if (inline_size_ != kOwned) {
            owned_.assign(inline_text(), inline_size_);
            inline_size_ = kOwned;
        }
        return owned_;
    }
    // The text's heap block apart from the object, or null (inline, or short enough for the string itself).
    const char* separate_block() const;

private:
    struct InlineTag {};
    StringObj(InlineTag, size_t size) : inline_size_(size) {}
    const char* inline_text() const { return reinterpret_cast<const char*>(this + 1); }

    static constexpr size_t kOwned = ~size_t{0};  // the text is owned_
    std::string owned_;
    size_t inline_size_ = kOwned;
};
// The recursive data sizes of an array or map (items of arrays and blobs, map entries, string bytes), kept
// with the container so that a size check need not walk it again. Any change through array_mut()/map_mut()
// drops it; containers holding a shared cell never keep one (the cell changes behind their back).
struct DataSizes {
    size_t arrays = 0, maps = 0, strings = 0;
    DataSizes& operator+=(const DataSizes& o) {
        arrays += o.arrays, maps += o.maps, strings += o.strings;
        return *this;
    }
};
struct SizeCache {
    DataSizes sizes;
    bool valid = false;
};
struct ArrayObj : Object {
    Array items;
    mutable SizeCache size_cache;
    explicit ArrayObj(Array a) : items(std::move(a)) {}
};
// An empty map with room for `entries` entries, for a map whose size is known before it is filled.
Map map_with_room(size_t entries);

struct MapObj : Object {
    Map entries;
    mutable SizeCache size_cache;
    explicit MapObj(Map m) : entries(std::move(m)) {}
    MapObj(const MapObj& o) = default;
    ~MapObj() override;
};
// Hints for a walk over many maps that have been out of the cache for a while: ask for a value's object now,
// and (once that has arrived) for the values of a map. Neither reads or changes anything.
inline void prefetch_object(const Value& v) {
    if (Object* o = v.object()) __builtin_prefetch(o);
}
inline void prefetch_map_values(const Value& v) {
    if (v.is_map()) v.as_map().prefetch_values();
}

struct BlobObj : Object {
    Blob bytes;
    explicit BlobObj(Blob b) : bytes(std::move(b)) {}
};
struct RangeObj : Object {
    int64_t start, end;
    RangeObj(int64_t s, int64_t e) : start(s), end(e) {}
};
struct SharedObj : Object {
    Value value;
    explicit SharedObj(Value v) : value(std::move(v)) {}
};

// A function pointer: a name, arguments fixed by curry, and for anonymous functions their definition and
// the variables they captured (shared cells, with the interned names they are bound to inside the body).
struct FnPtrObj : Object {
    std::string name;
    std::vector<Value> curried;
    std::shared_ptr<const FnDef> def;                   // set for anonymous functions and closures
    std::vector<std::pair<uint32_t, Value>> captured;   // name id and shared cell
};

// Something a `for` loop can walk. Library packages derive from it for their iterators.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual bool next(Value& out) = 0;  // false at the end
};
struct IteratorObj : Object {
    virtual std::unique_ptr<Cursor> start() const = 0;
    virtual std::string_view type_name() const { return "range"; }
};

inline std::string_view Value::as_string() const { return static_cast<const StringObj*>(u_.o)->view(); }
inline const Array& Value::as_array() const { return static_cast<const ArrayObj*>(u_.o)->items; }
inline const Map& Value::as_map() const { return static_cast<const MapObj*>(u_.o)->entries; }
inline const Blob& Value::as_blob() const { return static_cast<const BlobObj*>(u_.o)->bytes; }
inline int64_t Value::range_start() const { return static_cast<const RangeObj*>(u_.o)->start; }
inline int64_t Value::range_end() const { return static_cast<const RangeObj*>(u_.o)->end; }
inline const FnPtrObj& Value::as_fnptr() const { return *static_cast<const FnPtrObj*>(u_.o); }
inline const IteratorObj& Value::as_iterator() const { return *static_cast<const IteratorObj*>(u_.o); }
inline Value& Value::shared_target() const { return static_cast<SharedObj*>(u_.o)->value; }

template <class Obj>
Obj& Value::unique_object() {
    auto* o = static_cast<Obj*>(u_.o);
    if (o->refs != 1) {
        auto* copy = new Obj(*o);
        --o->refs;
        u_.o = copy;
        o = copy;
    }
    return *o;
}
inline std::string& Value::string_mut() { return unique_object<StringObj>().owned(); }
inline Array& Value::array_mut() {
    auto& o = unique_object<ArrayObj>();
    o.size_cache.valid = false;
    return o.items;
}
inline Map& Value::map_mut() {
    auto& o = unique_object<MapObj>();
    o.size_cache.valid = false;
    return o.entries;
}
inline SizeCache* Value::size_cache() const {
    if (type_ == Type::Array) return &static_cast<const ArrayObj*>(u_.o)->size_cache;
    if (type_ == Type::Map) return &static_cast<const MapObj*>(u_.o)->size_cache;
    return nullptr;
}
inline Blob& Value::blob_mut() { return unique_object<BlobObj>().bytes; }

// ---- Text forms --------------------------------------------------------------------------------------------
// Values nested deeper than kMaxNesting make these throw rhai::Error "Data nested too deeply".

std::string to_display(const Value& v);  // print, to_string, string +, interpolation
std::string to_debug(const Value& v);    // debug, to_debug, elements inside arrays and maps
std::string float_display(double d);
std::string float_debug(double d);
std::string string_debug(std::string_view s);  // quoted, with escapes
void append_utf8(std::string& out, char32_t c);

// ---- Comparisons -------------------------------------------------------------------------------------------

// Results of comparing two values with the script operators. NotComparable means the engine has no operator
// for the pair (it reports "Function not found"); any other pair of different types is simply unequal.
enum class Cmp { False, True, NotComparable };
Cmp values_equal(const Value& a, const Value& b);  // ==
Cmp values_less(const Value& a, const Value& b);   // a < b
Cmp compare_values(std::string_view op, const Value& a, const Value& b);  // one of == != < <= > >=

// The relative-epsilon comparisons used whenever a float takes part.
bool float_eq(double x, double y);
bool float_gt(double x, double y);
bool float_ge(double x, double y);

// Exact equality of type and value, as switch cases match.
bool values_identical(const Value& a, const Value& b);

// UTF-8 helpers
size_t utf8_length(std::string_view s);
bool utf8_decode(std::string_view s, size_t& pos, char32_t& out);  // false at end

}  // namespace rhai
