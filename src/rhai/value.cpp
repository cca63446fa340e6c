/*
 * Builds the heap objects behind script values, frees them, and turns values into text and
 * compares them. The from_* functions wrap a new object in a Value with its type tag; when objects
 * die, a per-thread queue keeps deeply nested data from recursing through destructors. The text
 * forms and the comparisons walk arrays and maps recursively, pass a depth down and give up beyond
 * kMaxNesting. They look through shared values to the target. The UTF-8 functions and the two
 * float formats lie underneath the text forms, while the float comparisons use a relative
 * tolerance.
 */
#include "rhai/value.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace rhai {

namespace {
// Non-null exactly while destroy_object is at work on this thread; it then points to the queue on
// the stack of the outermost call.
thread_local std::vector<Object*>* g_pending_frees = nullptr;
}

// Deleting a container can release the objects inside it and so lead back here. Such a nested call
// only queues its object, and the outermost call deletes the queue in a loop, so the stack depth
// does not grow with the nesting of the data.
void destroy_object(Object* o) noexcept {
    if (g_pending_frees) {
        g_pending_frees->push_back(o);
        return;
    }
    std::vector<Object*> pending;
    g_pending_frees = &pending;
    delete o;
    while (!pending.empty()) {
        Object* next = pending.back();
        // Taken off the queue before the delete, because that delete may append to the same
        // vector.
        pending.pop_back();
        delete next;
    }
    // Must be cleared before `pending` goes out of scope, or the next call would append to a dead
    // vector.
    g_pending_frees = nullptr;
}

Map map_with_room(size_t entries) {
    Map m;
    m.reserve(entries);
    return m;
}

// Deletes directly and never looks at the queue, so it suits objects that hold no other values.
void destroy_leaf(Object* o) noexcept { delete o; }

namespace {
// From this many entries a map asks for the memory its freeing will touch before taking itself apart.
constexpr size_t kPrefetchMinEntries = 8;

}  // namespace

// Taking a map apart touches, for each entry, the value's object and the heap block of every text it frees,
// one after the other. When the map has been out of the cache for a while (a list of maps built before a loop
// walked it), each of those is a miss of its own. Announcing them first, the values' own block first, then
// the objects, then the text blocks they point to, lets the misses overlap; what is freed stays the same.
MapObj::~MapObj() {
    if (entries.size() < kPrefetchMinEntries) return;
    entries.prefetch_values();
    for (const auto& [key, value] : entries)
        if (Object* o = value.object()) __builtin_prefetch(o, 1);
    // A text block is freed only if this map holds the last reference, so shared strings are
    // passed over. This loop reads the string objects themselves, which is why it comes after the
    // one that announced them.
    for (const auto& [key, value] : entries)
        if (value.is_string() && value.object()->refs == 1)
            if (const char* block = static_cast<const StringObj*>(value.object())->separate_block())
                __builtin_prefetch(block, 1);
}

// Puts the object and its text into one allocation, with the bytes starting right behind the
// object at `o + 1`. No terminating zero is stored, so the length has to come from the object.
StringObj* StringObj::make_inline(std::string_view text) {
    void* block = ::operator new(sizeof(StringObj) + text.size());
    auto* o = ::new (block) StringObj(InlineTag{}, text.size());
    // An empty view may carry a null pointer, which memcpy must not be given.
    if (!text.empty()) std::memcpy(reinterpret_cast<char*>(o + 1), text.data(), text.size());
    return o;
}

// Null means there is no second block: the text is either inline behind the object or short enough
// for std::string to keep it within itself.
const char* StringObj::separate_block() const {
    if (inline_size_ != kOwned) return nullptr;
    const char* data = owned_.data();
    const char* self = reinterpret_cast<const char*>(&owned_);
    // A data pointer that falls inside the std::string object belongs to its built-in short
    // buffer.
    return data >= self && data < self + sizeof(std::string) ? nullptr : data;
}

// This overload takes over the string's buffer, while the string_view one copies the bytes into a
// single inline block.
Value Value::from_string(std::string s) { return from_object(Type::String, new StringObj(std::move(s))); }
Value Value::from_string(std::string_view s) { return from_object(Type::String, StringObj::make_inline(s)); }
Value Value::from_array(Array a) { return from_object(Type::Array, new ArrayObj(std::move(a))); }
Value Value::from_map(Map m) { return from_object(Type::Map, new MapObj(std::move(m))); }
Value Value::from_blob(Blob b) { return from_object(Type::Blob, new BlobObj(std::move(b))); }
// Whether the end is included is recorded only in the type tag; the object holds the same two
// bounds for both kinds.
Value Value::from_range(int64_t start, int64_t end, bool inclusive) {
    return from_object(inclusive ? Type::RangeInclusive : Type::Range, new RangeObj(start, end));
}
Value Value::from_timestamp(int64_t ns) {
    Value v;
    v.type_ = Type::Timestamp;
    // The nanoseconds sit in the value itself, so a timestamp needs no heap object.
    v.u_.i = ns;
    return v;
}
Value Value::make_shared(Value inner) {
    // Wrapping an already shared value again would hide it behind two layers, so it is returned as
    // it is.
    if (inner.is_shared()) return inner;
    return from_object(Type::Shared, new SharedObj(std::move(inner)));
}

std::string_view Value::type_name() const {
    switch (type_) {
    case Type::Unit: return "()";
    case Type::Bool: return "bool";
    case Type::Int: return "i64";
    case Type::Float: return "f64";
    case Type::Char: return "char";
    case Type::String: return "string";
    case Type::Array: return "array";
    case Type::Map: return "map";
    case Type::Blob: return "blob";
    case Type::FnPtr: return "Fn";
    case Type::Range: return "range";
    case Type::RangeInclusive: return "range=";
    case Type::Timestamp: return "timestamp";
    case Type::Iterator: return static_cast<const IteratorObj*>(u_.o)->type_name();
    // Scripts see the type of the content, not the sharing.
    case Type::Shared: return shared_target().type_name();
    }
    return "?";
}

// ---- UTF-8 -------------------------------------------------------------------------------------------------

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // The lead byte carries the high bits and each following byte six more: U+00E9 becomes C3
        // A9, from 0xE9 >> 6 = 3 and 0xE9 & 0x3F = 0x29.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Returns false only at the end of the text and otherwise moves `pos` by at least one byte, so
// loops built on it end. The bytes are expected to be UTF-8: the sequence length is read from the
// lead byte, and following bytes are not checked.
bool utf8_decode(std::string_view s, size_t& pos, char32_t& out) {
    if (pos >= s.size()) return false;
    auto b = static_cast<unsigned char>(s[pos]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    ++pos;
    // A sequence cut off by the end of the text stops there instead of reading past it.
    for (int i = 0; i < extra && pos < s.size(); ++i, ++pos) c = (c << 6) | (static_cast<unsigned char>(s[pos]) & 0x3F);
    out = c;
    return true;
}

size_t utf8_length(std::string_view s) {
    size_t n = 0;
    // Counts every byte that is not a continuation byte (10xxxxxx). For well-formed text this
    // equals the number of utf8_decode steps, which character positions and byte_offset rely on.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// ---- Float forms -------------------------------------------------------------------------------------------

namespace {

// Shortest round-trip digits of |d| and the decimal exponent of the first digit.
void shortest_digits(double d, std::string& digits, int& exponent) {
    char buf[64];
    // Scientific form puts one digit before the point: 1250.0 is written as "1.25e+03", which
    // leaves the digits "125" and the exponent 3.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
    std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    auto e = text.find('e');
    digits.clear();
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// The point appears only when more than one digit is left, so 1e20 is "1e20" and 1.5e-7 is
// "1.5e-7".
std::string exponent_form(double d) {
    std::string digits;
    int exp;
    shortest_digits(d, digits, exp);
    std::string out = std::signbit(d) ? "-" : "";
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(exp);
    return out;
}

std::string plain_form(double d) {
    std::string digits;
    int exp;
    shortest_digits(d, digits, exp);
    std::string out = std::signbit(d) ? "-" : "";
    // 0.00125 has the digits "125" and exponent -3, so two zeros go between the point and the
    // digits.
    if (exp < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exp - 1), '0');
        out += digits;
    } else if (static_cast<size_t>(exp) + 1 >= digits.size()) {
        // All digits lie before the point: 1200 has "12" and exponent 3, is filled up to four
        // digits and gets ".0" to stay recognisable as a float.
        out += digits;
        out.append(static_cast<size_t>(exp) + 1 - digits.size(), '0');
        out += ".0";
    } else {
        // The point falls within the digits: 12.5 has "125" and exponent 1, so two digits go in
        // front of it.
        out += digits.substr(0, static_cast<size_t>(exp) + 1);
        out += '.';
        out += digits.substr(static_cast<size_t>(exp) + 1);
    }
    return out;
}

std::string non_finite(double d) {
    if (std::isnan(d)) return "NaN";
    return d > 0 ? "inf" : "-inf";
}

}  // namespace

std::string float_display(double d) {
    if (!std::isfinite(d)) return non_finite(d);
    // Catches negative zero as well, so its sign is not displayed; float_debug keeps it.
    if (d == 0.0) return "0.0";
    // The limits are single-precision constants widened to double, so they are slightly off the
    // round numbers. The upper one is 9999999827968, which makes 1e13 itself come out as "1e13".
    static const double kMax = static_cast<double>(10000000000000.0f);
    static const double kMin = static_cast<double>(0.0000000000001f);
    double a = std::fabs(d);
    if (a > kMax || a < kMin) return exponent_form(d);
    return plain_form(d);
}

std::string float_debug(double d) {
    if (!std::isfinite(d)) return non_finite(d);
    if (d == 0.0) return std::signbit(d) ? "-0.0" : "0.0";
    double a = std::fabs(d);
    // The debug form switches at other limits than the display form: 1e15 is still written out,
    // 1e16 is "1e16", and 0.0001 stays plain while 0.00001 becomes "1e-5".
    if (a >= 1e16 || a < 1e-4) return exponent_form(d);
    return plain_form(d);
}

// ---- Text forms --------------------------------------------------------------------------------------------

namespace {

// Characters the debug form writes as `\u{…}`: controls, combining marks and other grapheme extenders,
// and the characters that print nothing (format characters such as a zero-width space, separators other
// than the blank, surrogates, private use and unassigned code points).
bool escaped_in_debug(char32_t c) {
    // ASCII has to be settled first, because the ordinary blank is a space separator and would be
    // escaped by the switch below.
    if (c < 0x80) return c < 0x20 || c == 0x7F;
    auto u = static_cast<UChar32>(c);
    // Combining marks need this test of their own, since their general categories are not among
    // the cases below.
    if (u_hasBinaryProperty(u, UCHAR_GRAPHEME_EXTEND)) return true;
    switch (u_charType(u)) {
    case U_UNASSIGNED:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR: return true;
    default: return false;
    }
}

}  // namespace

std::string string_debug(std::string_view s) {
    std::string out = "\"";
    size_t pos = 0;
    char32_t c;
    while (utf8_decode(s, pos, c)) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case 0: out += "\\0"; break;
        default:
            if (escaped_in_debug(c)) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
                out += buf;
            } else {
                append_utf8(out, c);
            }
        }
    }
    out += '"';
    return out;
}

namespace {

void append_text(std::string& out, const Value& v, bool debug, int depth);

void append_container(std::string& out, const Value& v, int depth) {
    // Also ends the walk of a container that reaches itself through a shared value.
    if (depth > kMaxNesting) nesting_too_deep();
    if (v.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& e : v.as_array()) {
            if (!first) out += ", ";
            first = false;
            // Elements use the debug form even when the container is only displayed, so strings
            // inside an array keep their quotes.
            append_text(out, e, true, depth + 1);
        }
        out += ']';
        return;
    }
    out += "#{";
    bool first = true;
    for (const auto& [k, e] : v.as_map()) {
        if (!first) out += ", ";
        first = false;
        out += string_debug(k);
        out += ": ";
        append_text(out, e, true, depth + 1);
    }
    out += '}';
}

void append_text(std::string& out, const Value& v, bool debug, int depth) {
    switch (v.type()) {
    case Type::Unit:
        // A displayed unit value is empty text; only the debug form, and so a container element,
        // shows the parentheses.
        if (debug) out += "()";
        return;
    case Type::Bool: out += v.as_bool() ? "true" : "false"; return;
    case Type::Int: out += std::to_string(v.as_int()); return;
    case Type::Float: out += debug ? float_debug(v.as_float()) : float_display(v.as_float()); return;
    case Type::Char: append_utf8(out, v.as_char()); return;
    case Type::String:
        if (debug) out += string_debug(v.as_string());
        else out += v.as_string();
        return;
    case Type::Array:
    case Type::Map: append_container(out, v, depth); return;
    case Type::Blob: {
        out += '[';
        static const char* hex = "0123456789abcdef";
        // Two hex digits per byte without separators: the bytes 1 and 255 give [01ff].
        for (uint8_t b : v.as_blob()) {
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        out += ']';
        return;
    }
    case Type::FnPtr: {
        auto* f = static_cast<const FnPtrObj*>(v.object());
        out += "Fn(";
        out += f->name;
        out += ')';
        return;
    }
    case Type::Range:
    case Type::RangeInclusive:
        out += std::to_string(v.range_start());
        out += v.type() == Type::Range ? ".." : "..=";
        out += std::to_string(v.range_end());
        return;
    case Type::Timestamp: out += "<timestamp>"; return;
    case Type::Iterator: out += "<iterator>"; return;
    // The depth stays the same because the wrapper adds no visible level of nesting.
    case Type::Shared: append_text(out, v.shared_target(), debug, depth); return;
    }
}

}  // namespace

std::string to_display(const Value& v) {
    std::string out;
    append_text(out, v, false, 0);
    return out;
}

std::string to_debug(const Value& v) {
    std::string out;
    append_text(out, v, true, 0);
    return out;
}

// ---- Comparisons -------------------------------------------------------------------------------------------

namespace {
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Differences are measured relative to the larger magnitude. With a zero on either side the
// divisor is 1, which makes the test absolute and avoids dividing by zero for two zeros.
double scale(double x, double y) { return (x == 0.0 || y == 0.0) ? 1.0 : std::max(std::fabs(x), std::fabs(y)); }
Cmp to_cmp(bool b) { return b ? Cmp::True : Cmp::False; }
bool is_number(const Value& v) { return v.is_int() || v.is_float(); }
double number_of(const Value& v) { return v.is_int() ? static_cast<double>(v.as_int()) : v.as_float(); }
bool is_text(const Value& v) { return v.is_string() || v.is_char(); }
std::string text_of(const Value& v) {
    if (v.is_string()) return std::string(v.as_string());
    std::string s;
    append_utf8(s, v.as_char());
    return s;
}
}  // namespace

// 0.1 + 0.2 and 0.3 differ by about 5.6e-17, relatively 1.9e-16, which is below the epsilon of
// 2.2e-16, so they are equal. With NaN on either side the comparison is false.
bool float_eq(double x, double y) { return std::fabs(x - y) / scale(x, y) <= kEpsilon; }
bool float_gt(double x, double y) { return (x - y) / scale(x, y) > kEpsilon; }
// Accepts an `x` slightly below `y` as long as it is within the tolerance, in line with float_eq.
bool float_ge(double x, double y) { return (x - y) / scale(x, y) > -kEpsilon; }

namespace {
Cmp equal_at(const Value& a0, const Value& b0, int depth);
bool identical_at(const Value& a0, const Value& b0, int depth);
}  // namespace

Cmp values_equal(const Value& a, const Value& b) { return equal_at(a, b, 0); }
bool values_identical(const Value& a, const Value& b) { return identical_at(a, b, 0); }

namespace {

Cmp equal_at(const Value& a0, const Value& b0, int depth) {
    if (depth > kMaxNesting) nesting_too_deep();
    // Shared wrappers are removed first, so the type tags compared below are those of the
    // contents.
    const Value& a = a0.deref();
    const Value& b = b0.deref();
    if (a.type() == b.type()) {
        switch (a.type()) {
        case Type::Unit: return Cmp::True;
        case Type::Bool: return to_cmp(a.as_bool() == b.as_bool());
        case Type::Int: return to_cmp(a.as_int() == b.as_int());
        case Type::Float: return to_cmp(float_eq(a.as_float(), b.as_float()));
        case Type::Char: return to_cmp(a.as_char() == b.as_char());
        // The same object needs no comparison of its bytes.
        case Type::String: return to_cmp(a.object() == b.object() || a.as_string() == b.as_string());
        case Type::Timestamp: return to_cmp(a.as_timestamp() == b.as_timestamp());
        case Type::Blob: return to_cmp(a.as_blob() == b.as_blob());
        case Type::Range:
        case Type::RangeInclusive: return to_cmp(a.range_start() == b.range_start() && a.range_end() == b.range_end());
        case Type::Array: {
            const auto& x = a.as_array();
            const auto& y = b.as_array();
            if (x.size() != y.size()) return Cmp::False;
            for (size_t i = 0; i < x.size(); ++i) {
                Cmp c = equal_at(x[i], y[i], depth + 1);
                // The first result other than True decides, and NotComparable is handed up as
                // such: two arrays with function pointers at the same place are not simply
                // unequal.
                if (c != Cmp::True) return c;
            }
            return Cmp::True;
        }
        case Type::Map: {
            const auto& x = a.as_map();
            const auto& y = b.as_map();
            if (x.size() != y.size()) return Cmp::False;
            for (const auto& [k, v] : x) {
                // Looked up by key, so the order of the entries plays no part; with equal sizes,
                // finding every key of `x` in `y` is enough.
                auto it = y.find(k);
                if (it == y.end()) return Cmp::False;
                Cmp c = equal_at(v, it->second, depth + 1);
                if (c != Cmp::True) return c;
            }
            return Cmp::True;
        }
        case Type::FnPtr:
        case Type::Iterator: return Cmp::NotComparable;
        case Type::Shared: break;
        }
        return Cmp::False;
    }
    // Only an integer against a float gets here, so 1 equals 1.0; two integers were compared
    // exactly above.
    if (is_number(a) && is_number(b)) return to_cmp(float_eq(number_of(a), number_of(b)));
    // A character equals the string consisting of just that character.
    if (is_text(a) && is_text(b)) return to_cmp(text_of(a) == text_of(b));
    return Cmp::False;
}

}  // namespace

Cmp values_less(const Value& a0, const Value& b0) {
    const Value& a = a0.deref();
    const Value& b = b0.deref();
    // Kept apart from the mixed case because a double cannot hold every int64_t; 2^53 and 2^53 + 1
    // would become the same number.
    if (a.is_int() && b.is_int()) return to_cmp(a.as_int() < b.as_int());
    // A float counts as less only when the gap exceeds the tolerance, so no pair is both equal and
    // less.
    if (is_number(a) && is_number(b)) return to_cmp(float_gt(number_of(b), number_of(a)));
    // Compares bytes as unsigned values, which for UTF-8 is the order of the code points.
    if (is_text(a) && is_text(b)) return to_cmp(text_of(a) < text_of(b));
    if (a.type() != b.type()) return Cmp::False;
    switch (a.type()) {
    case Type::Unit: return Cmp::False;
    case Type::Bool: return to_cmp(a.as_bool() < b.as_bool());
    case Type::Timestamp: return to_cmp(a.as_timestamp() < b.as_timestamp());
    default: return Cmp::NotComparable;
    }
}

// `op` must be one of the six comparison operators, since whatever is not matched by name is
// treated as ">=".
Cmp compare_values(std::string_view op, const Value& a0, const Value& b0) {
    const Value& a = a0.deref();
    const Value& b = b0.deref();
    if (op == "==") return values_equal(a, b);
    if (op == "!=") {
        Cmp c = values_equal(a, b);
        // Must not be negated: values that cannot be compared are not thereby different.
        if (c == Cmp::NotComparable) return c;
        if (a.is_float() || b.is_float()) {
            // NaN compares false even for != (the relative test is false for NaN)
            if (is_number(a) && is_number(b)) {
                double x = number_of(a), y = number_of(b);
                // Negating the equality result would make NaN != NaN true; this test is false for
                // NaN, just like ==.
                return to_cmp(std::fabs(x - y) / scale(x, y) > kEpsilon);
            }
        }
        return c == Cmp::True ? Cmp::False : Cmp::True;
    }
    // Floats are ordered here and not by negating values_less at the end, which would turn NaN <=
    // 1 into true.
    if ((a.is_float() || b.is_float()) && is_number(a) && is_number(b)) {
        double x = number_of(a), y = number_of(b);
        if (op == "<") return to_cmp(float_gt(y, x));
        if (op == "<=") return to_cmp(float_ge(y, x));
        if (op == ">") return to_cmp(float_gt(x, y));
        return to_cmp(float_ge(x, y));
    }
    if (op == "<") return values_less(a, b);
    if (op == ">") return values_less(b, a);
    // <= and >=: for mismatched types both orderings are false
    bool same_kind = a.type() == b.type() || (is_number(a) && is_number(b)) || (is_text(a) && is_text(b));
    // values_less answers False for mismatched types, and the negation below would turn that into
    // True for something like 1 <= "a".
    if (!same_kind) return Cmp::False;
    // Unit values are never less than each other, so the negation would otherwise report () <= ()
    // as true.
    if (a.is_unit()) return Cmp::False;
    // a <= b is answered as "b is not less than a", and a >= b the other way round.
    Cmp c = op == "<=" ? values_less(b, a) : values_less(a, b);
    if (c == Cmp::NotComparable) return c;
    return c == Cmp::True ? Cmp::False : Cmp::True;
}

namespace {

// Stricter than values_equal: types must match, so 1 and 1.0 differ, and floats must agree without
// tolerance. What cannot be compared, such as a function pointer, is not identical even to itself.
bool identical_at(const Value& a0, const Value& b0, int depth) {
    if (depth > kMaxNesting) nesting_too_deep();
    const Value& a = a0.deref();
    const Value& b = b0.deref();
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case Type::Float: return a.as_float() == b.as_float();
    case Type::Array: {
        const auto& x = a.as_array();
        const auto& y = b.as_array();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!identical_at(x[i], y[i], depth + 1)) return false;
        return true;
    }
    case Type::Map: {
        const auto& x = a.as_map();
        const auto& y = b.as_map();
        if (x.size() != y.size()) return false;
        auto i = x.begin();
        auto j = y.begin();
        // Walks both maps in step, so keys must also match in iteration order. The size check
        // above keeps `j` from running past its end.
        for (; i != x.end(); ++i, ++j)
            if (i->first != j->first || !identical_at(i->second, j->second, depth + 1)) return false;
        return true;
    }
    // No containers get here, so starting again at depth 0 does not get round the nesting limit.
    default: return values_equal(a, b) == Cmp::True;
    }
}

}  // namespace

}  // namespace rhai
