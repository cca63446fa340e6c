// Numbers: signs, rounding, the float functions, min/max and number conversions.
#include "rhai/operators.h"
#include "rhai/std_packages.h"
#include "rhai/std_support.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace rhai {

namespace {

using namespace stdlib;

// Widens an integer for mixed comparisons. A double holds integers exactly up to 2^53, so beyond
// that the result may be a rounded neighbour: 9007199254740993 becomes 9007199254740992.
double num(const Value& v) { return v.is_int() ? static_cast<double>(v.as_int()) : v.as_float(); }

Value float_fn(double (*f)(double), const Value& x) { return Value::from_float(f(x.as_float())); }

void install_float_functions(Engine& e) {
    struct Unary {
        const char* name;
        double (*fn)(double);
    };
    // With one argument, ln is the natural logarithm and log is base ten. Results are passed on as
    // they come, so sqrt of -1.0 answers NaN instead of raising a script error.
    static const Unary functions[] = {
        {"sqrt", [](double x) { return std::sqrt(x); }},   {"exp", [](double x) { return std::exp(x); }},
        {"ln", [](double x) { return std::log(x); }},      {"log", [](double x) { return std::log10(x); }},
        {"sin", [](double x) { return std::sin(x); }},     {"cos", [](double x) { return std::cos(x); }},
        {"tan", [](double x) { return std::tan(x); }},     {"asin", [](double x) { return std::asin(x); }},
        {"acos", [](double x) { return std::acos(x); }},   {"atan", [](double x) { return std::atan(x); }},
        {"sinh", [](double x) { return std::sinh(x); }},   {"cosh", [](double x) { return std::cosh(x); }},
        {"tanh", [](double x) { return std::tanh(x); }},   {"asinh", [](double x) { return std::asinh(x); }},
        {"acosh", [](double x) { return std::acosh(x); }}, {"atanh", [](double x) { return std::atanh(x); }},
        {"to_degrees", [](double x) { return x * (180.0 / std::numbers::pi); }},
        {"to_radians", [](double x) { return x * (std::numbers::pi / 180.0); }},
    };
    for (const auto& u : functions) {
        auto fn = u.fn;
        def(e, u.name, {P::Float}, [fn](NativeCall&, Args a) { return float_fn(fn, a[0]); });
    }
    // Rounding answers floats; these are properties as well.
    static const Unary rounding[] = {
        {"floor", [](double x) { return std::floor(x); }},
        {"ceiling", [](double x) { return std::ceil(x); }},
        {"round", [](double x) { return std::round(x); }},
        {"int", [](double x) { return std::trunc(x); }},
        {"fraction", [](double x) { return x - std::trunc(x); }},
    };
    // Rounding treats the sign in different ways: round takes halves away from zero (-2.5 gives
    // -3.0), while int cuts towards zero (-2.75 gives -2.0) and fraction keeps the sign of the
    // input (-0.75).
    for (const auto& u : rounding) {
        auto fn = u.fn;
        def_prop(e, u.name, P::Float, [fn](NativeCall&, Args a) { return float_fn(fn, a[0]); });
    }
    def_prop(e, "is_nan", P::Float, [](NativeCall&, Args a) { return Value::from_bool(std::isnan(a[0].as_float())); });
    def_prop(e, "is_finite", P::Float,
             [](NativeCall&, Args a) { return Value::from_bool(std::isfinite(a[0].as_float())); });
    def_prop(e, "is_infinite", P::Float,
             [](NativeCall&, Args a) { return Value::from_bool(std::isinf(a[0].as_float())); });
    // Change of base, value first and base second: log(8.0, 2.0) is about 2.079 / 0.693, so 3
    // within float rounding. A base of 1.0 makes the divisor zero and ends in an infinity or NaN.
    def(e, "log", {P::Float, P::Float}, [](NativeCall&, Args a) {
        return Value::from_float(std::log(a[0].as_float()) / std::log(a[1].as_float()));
    });
    // The first argument is y and the second x. Both signs count, so atan(1.0, -1.0) is about
    // 2.356 (three quarters of pi), where the one-argument form on their quotient gives about
    // -0.785.
    def(e, "atan", {P::Float, P::Float},
        [](NativeCall&, Args a) { return Value::from_float(std::atan2(a[0].as_float(), a[1].as_float())); });
    def(e, "hypot", {P::Float, P::Float},
        [](NativeCall&, Args a) { return Value::from_float(std::hypot(a[0].as_float(), a[1].as_float())); });
    def(e, "PI", {}, [](NativeCall&, Args) { return Value::from_float(std::numbers::pi); });
    def(e, "E", {}, [](NativeCall&, Args) { return Value::from_float(std::numbers::e); });
}

void install_sign_functions(Engine& e) {
    def(e, "abs", {P::Int}, [](NativeCall&, Args a) {
        int64_t x = a[0].as_int();
        // The smallest 64-bit integer has no positive counterpart, and negating it with a plain
        // minus is undefined in C++; checked_neg handles the negation instead.
        return Value::from_int(x < 0 ? checked_neg(x) : x);
    });
    def(e, "abs", {P::Float}, [](NativeCall&, Args a) { return Value::from_float(std::fabs(a[0].as_float())); });
    def(e, "sign", {P::Int}, [](NativeCall&, Args a) {
        int64_t x = a[0].as_int();
        return Value::from_int(x > 0 ? 1 : x < 0 ? -1 : 0);
    });
    def(e, "sign", {P::Float}, [](NativeCall&, Args a) {
        double x = a[0].as_float();
        // NaN compares false with everything, so without this test both conditions below would
        // fail and the answer would be 0.
        if (std::isnan(x)) throw_arithmetic("Sign of NaN is undefined");
        return Value::from_int(x > 0 ? 1 : x < 0 ? -1 : 0);
    });
    // Compared with 0 and not with 1, because the remainder takes the sign of the left side: -3 %
    // 2 is -1.
    def_prop(e, "is_odd", P::Int, [](NativeCall&, Args a) { return Value::from_bool(a[0].as_int() % 2 != 0); });
    def_prop(e, "is_even", P::Int, [](NativeCall&, Args a) { return Value::from_bool(a[0].as_int() % 2 == 0); });
    def_prop(e, "is_zero", P::Int, [](NativeCall&, Args a) { return Value::from_bool(a[0].as_int() == 0); });
    // Negative zero counts as zero here, and NaN does not.
    def_prop(e, "is_zero", P::Float, [](NativeCall&, Args a) { return Value::from_bool(a[0].as_float() == 0.0); });
}

void install_min_max(Engine& e) {
    for (bool is_max : {false, true}) {
        const char* name = is_max ? "max" : "min";
        // Two integers have an overload of their own, so their result stays an integer and large
        // values are not rounded through a double.
        def(e, name, {P::Int, P::Int}, [is_max](NativeCall&, Args a) {
            int64_t x = a[0].as_int(), y = a[1].as_int();
            return Value::from_int(is_max ? std::max(x, y) : std::min(x, y));
        });
        // Serves each pair with at least one float, and the answer is a float even when the
        // integer wins: max(3, 2.5) is 3.0. A comparison with NaN is false and picks the second
        // operand, so max(NaN, 1.0) is 1.0 but max(1.0, NaN) is NaN.
        auto floats = [is_max](NativeCall&, Args a) {
            double x = num(a[0]), y = num(a[1]);
            return Value::from_float(is_max ? (x >= y ? x : y) : (x <= y ? x : y));
        };
        for (auto [l, r] : {std::pair{P::Float, P::Float}, {P::Int, P::Float}, {P::Float, P::Int}}) def(e, name, {l, r}, floats);
        def(e, name, {P::Char, P::Char}, [is_max](NativeCall&, Args a) {
            char32_t x = a[0].as_char(), y = a[1].as_char();
            return Value::from_char(is_max ? std::max(x, y) : std::min(x, y));
        });
        def(e, name, {P::String, P::String}, [is_max](NativeCall&, Args a) {
            // Compares byte by byte, so "Z" sorts before "a". On a tie the first argument is
            // answered.
            bool first = is_max ? a[0].as_string() >= a[1].as_string() : a[0].as_string() <= a[1].as_string();
            return first ? a[0] : a[1];
        });
    }
}

// ---- Bit fields --------------------------------------------------------------------------------------------

constexpr size_t kBits = 64;

// Turns a script bit position into 0..63. Negative positions count back from the top: -1 is 63 and
// -64 is 0, and anything further back is held at 0. Positions of 64 and above throw instead of
// being clamped.
size_t bit_index(int64_t bit) {
    if (bit < 0) {
        // Negated as an unsigned number, which is well defined even for the smallest int64_t.
        uint64_t back = 0 - static_cast<uint64_t>(bit);
        return back >= kBits ? 0 : kBits - static_cast<size_t>(back);
    }
    if (static_cast<uint64_t>(bit) >= kBits)
        throw Error(ErrorKind::ArrayBounds,
                    "Bit-field index " + std::to_string(bit) + " out of bounds: only 64 bits in the bit-field");
    return static_cast<size_t>(bit);
}

// Shifting a 64-bit number by 64 is undefined, so a full-width mask is written out separately.
// low_mask(3) is 8 - 1 = 7.
uint64_t low_mask(size_t bits) { return bits >= kBits ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }

// Start and width of a bit field, the width cut at the top bit; width 0 for `bits` ≤ 0.
std::pair<size_t, size_t> bit_field(int64_t start, int64_t bits) {
    // Tested before bit_index runs, so an empty field never throws, whatever its start.
    if (bits <= 0) return {0, 0};
    size_t from = bit_index(start);
    // From start 60 with 10 bits asked for, 64 - 60 leaves a width of 4. Comparing with the room
    // left avoids computing start + bits, which could overflow. Since from is at most 63, the
    // width is at least 1 here.
    size_t width = static_cast<uint64_t>(bits) > kBits - from ? kBits - from : static_cast<size_t>(bits);
    return {from, width};
}

// The shift is done on the unsigned value so that no sign bits are drawn in from the top. For 26
// (binary 11010), start 1 and 3 bits, the shift gives 1101 and the mask 111 leaves 101, which is
// 5. A field narrower than 64 bits therefore never comes out negative.
int64_t get_bits(int64_t value, int64_t start, int64_t bits) {
    auto [from, width] = bit_field(start, bits);
    if (width == 0) return 0;
    return static_cast<int64_t>((static_cast<uint64_t>(value) >> from) & low_mask(width));
}

// Clears the field, then fills it from the low bits of new_value. With target 15, start 1, 2 bits
// and new value 0, the mask is binary 110 and the result 1001, which is 9. A width of 0 leaves
// target untouched.
void set_bits(Value& target, int64_t start, int64_t bits, int64_t new_value) {
    auto [from, width] = bit_field(start, bits);
    if (width == 0) return;
    uint64_t mask = low_mask(width) << from;
    uint64_t v = static_cast<uint64_t>(target.as_int());
    // The second mask drops bits of new_value that do not fit the field, so they cannot spill into
    // its neighbours.
    v = (v & ~mask) | ((static_cast<uint64_t>(new_value) << from) & mask);
    target = Value::from_int(static_cast<int64_t>(v));
}

// Walks the bits from the lowest position upwards and hands each out as a bool. The caller must
// keep from + len within 64, or the shift in next becomes undefined; BitRange does this when it
// works out len.
class BitCursor : public Cursor {
public:
    BitCursor(uint64_t value, size_t from, size_t len) : value_(value), next_(from), end_(from + len) {}
    bool next(Value& out) override {
        if (next_ >= end_) return false;
        out = Value::from_bool((value_ >> next_++) & 1);
        return true;
    }

private:
    uint64_t value_;
    size_t next_, end_;
};

// Keeps a copy of the integer, so later changes to the variable do not show in the iteration. Each
// call of start makes a fresh cursor, which lets one range be walked more than once.
struct BitRange : IteratorObj {
    uint64_t value;
    size_t from, len;
    BitRange(int64_t v, int64_t start, int64_t count) : value(static_cast<uint64_t>(v)), from(bit_index(start)) {
        // Cut to the bits left above from, so callers may pass 64 to mean "up to the top". A
        // negative count gives an empty range, but unlike in bit_field the start has already been
        // checked and may have thrown.
        len = count < 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(count), kBits - from);
    }
    std::unique_ptr<Cursor> start() const override { return std::make_unique<BitCursor>(value, from, len); }
};

Value bit_range(int64_t value, int64_t start, int64_t count) {
    return Value::from_object(Type::Iterator, new BitRange(value, start, count));
}

void install_bit_functions(Engine& e) {
    def_prop(e, "bits", P::Int, [](NativeCall&, Args a) { return bit_range(a[0].as_int(), 0, kBits); });
    // From start 60 this yields four bools, for bits 60 to 63.
    def(e, "bits", {P::Int, P::Int}, [](NativeCall&, Args a) { return bit_range(a[0].as_int(), a[1].as_int(), kBits); });
    def(e, "bits", {P::Int, P::Int, P::Int},
        [](NativeCall&, Args a) { return bit_range(a[0].as_int(), a[1].as_int(), a[2].as_int()); });
    def_ranges(e, "bits", {P::Int, P::Range}, [](NativeCall&, Args a) {
        auto [start, len] = range_start_len(a[1]);
        return bit_range(a[0].as_int(), start, len);
    }, false);
    // A position of -1 reads the top bit, which is the sign of the integer.
    def(e, "get_bit", {P::Int, P::Int}, [](NativeCall&, Args a) {
        return Value::from_bool((static_cast<uint64_t>(a[0].as_int()) >> bit_index(a[1].as_int())) & 1);
    });
    def_mut(e, "set_bit", {P::Int, P::Int, P::Bool}, [](NativeCall&, Args a) {
        // A single bit is a field of width 1, so negative and too large positions follow the same
        // rules as set_bits.
        set_bits(a[0], a[1].as_int(), 1, a[2].as_bool() ? 1 : 0);
        return Value();
    });
    def(e, "get_bits", {P::Int, P::Int, P::Int},
        [](NativeCall&, Args a) { return Value::from_int(get_bits(a[0].as_int(), a[1].as_int(), a[2].as_int())); });
    def_ranges(e, "get_bits", {P::Int, P::Range}, [](NativeCall&, Args a) {
        // The range is resolved without reference to the 64-bit width; bit_field applies that
        // limit afterwards.
        auto [start, len] = range_start_len(a[1]);
        return Value::from_int(get_bits(a[0].as_int(), start, len));
    }, false);
    def_mut(e, "set_bits", {P::Int, P::Int, P::Int, P::Int}, [](NativeCall&, Args a) {
        set_bits(a[0], a[1].as_int(), a[2].as_int(), a[3].as_int());
        return Value();
    });
    def_ranges(e, "set_bits", {P::Int, P::Range, P::Int}, [](NativeCall&, Args a) {
        auto [start, len] = range_start_len(a[1]);
        set_bits(a[0], start, len, a[2].as_int());
        return Value();
    }, true);
}

}  // namespace

void install_math_package(Engine& e) {
    install_sign_functions(e);
    install_float_functions(e);
    install_min_max(e);
    install_bit_functions(e);
}

}  // namespace rhai
