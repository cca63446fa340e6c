// Number conversions: to_int, to_float, parse_int, parse_float and the radix forms to_hex/to_octal/to_binary.
#include "rhai/std_packages.h"
#include "rhai/std_support.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace rhai {

namespace {

using namespace stdlib;

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Larger than any radix parse_int accepts, so its `d >= radix` test also rejects characters
    // that are no digits at all.
    return 99;
}

Value parse_int(std::string_view original, int64_t radix) {
    // Digits and letters together give the values 0 to 35, so 36 is the highest radix that
    // digit_value can serve.
    if (radix < 2 || radix > 36) throw_arithmetic("Invalid radix: '" + std::to_string(radix) + "'");
    std::string_view s = trim_white(original);
    // Throws on every call, so the code after a `fail` can rely on the condition it tested. The
    // message quotes the text as given, before trimming.
    auto fail = [&](const char* why) {
        throw_arithmetic("Error parsing integer number '" + std::string(original) + "': " + why);
    };
    if (s.empty()) fail("cannot parse integer from empty string");
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
        // A sign alone is an error of its own; otherwise the loop would run zero times and "-"
        // would give 0.
        if (s.empty()) fail("invalid digit found in string");
    }
    int64_t value = 0;
    for (char c : s) {
        int d = digit_value(c);
        // No prefix is understood: in "0x1F" with radix 16, x has the value 33 and is rejected.
        if (d >= radix) fail("invalid digit found in string");
        // Negative numbers are built by subtracting, since the lowest int64 has no positive
        // counterpart. "-12" goes 0, -1, -12, and "-9223372036854775808" fits without overflowing
        // on the way.
        if (__builtin_mul_overflow(value, radix, &value) ||
            (negative ? __builtin_sub_overflow(value, d, &value) : __builtin_add_overflow(value, d, &value)))
            fail(negative ? "number too small to fit in target type" : "number too large to fit in target type");
    }
    return Value::from_int(value);
}

// Only `a` is lowered, so `b` has to be given in lower case.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// The float syntax: optional sign, digits with an optional fraction (a digit on at least one side of the
// point), optional exponent; or inf, infinity, nan in any case.
bool is_float_text(std::string_view s) {
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    if (equals_ignoring_case(s, "inf") || equals_ignoring_case(s, "infinity") || equals_ignoring_case(s, "nan"))
        return true;
    // `digits` counts both sides of the point together, so "5." and ".5" pass while "." fails.
    size_t i = 0, digits = 0;
    auto run = [&] {
        size_t n = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++n;
        return n;
    };
    digits += run();
    if (i < s.size() && s[i] == '.') {
        ++i;
        digits += run();
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (run() == 0) return false;
    }
    // Everything must have been used up; trailing characters make the text invalid.
    return i == s.size();
}

Value parse_float(std::string_view original) {
    std::string_view s = trim_white(original);
    if (s.empty())
        throw_arithmetic("Error parsing floating-point number '" + std::string(original) +
                         "': cannot parse float from empty string");
    // This check comes first because strtod alone is more lenient: it takes hexadecimal floats and
    // stops quietly at trailing text.
    if (!is_float_text(s))
        throw_arithmetic("Error parsing floating-point number '" + std::string(original) + "': invalid float literal");
    // strtod needs a terminating zero, which a string_view does not promise. A number beyond the
    // range of double, such as "1e999", comes back as infinity.
    std::string text(s);
    return Value::from_float(std::strtod(text.c_str(), nullptr));
}

Value float_to_int(double x) {
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // NaN compares false both times and so passes on to the next line, while both infinities are
    // caught here.
    if (x > kLimit || x < -kLimit) throw_arithmetic("Integer overflow: to_int(" + float_plain(x) + ")");
    if (std::isnan(x)) return Value::from_int(0);
    // Exactly 2^63 gets past the first test but is one more than int64 can hold, so it becomes the
    // maximum instead of an undefined cast. -2^63 does fit and is converted below.
    if (x >= kLimit) return Value::from_int(std::numeric_limits<int64_t>::max());
    // Rounds towards zero: -2.7 gives -2.
    return Value::from_int(static_cast<int64_t>(std::trunc(x)));
}

std::string radix_text(int64_t value, unsigned shift) {
    // The unsigned form makes negative numbers print as two's complement, so -1 in hex is sixteen
    // f's. It also makes the right shift bring in zeros, so the loop ends.
    auto u = static_cast<uint64_t>(value);
    uint64_t mask = (uint64_t{1} << shift) - 1;
    std::string out;
    // The body runs at least once, so 0 gives "0". Digits come lowest first and are put in front:
    // with shift 4, 255 gives "f" and then "ff".
    do {
        out.insert(out.begin(), "0123456789abcdef"[u & mask]);
        u >>= shift;
    } while (u);
    return out;
}

}  // namespace

void install_convert_package(Engine& e) {
    def(e, "to_int", {P::Int}, [](NativeCall&, Args a) { return a[0]; });
    def(e, "to_int", {P::Float}, [](NativeCall&, Args a) { return float_to_int(a[0].as_float()); });
    def(e, "to_int", {P::Char}, [](NativeCall&, Args a) { return Value::from_int(a[0].as_char()); });
    // Integers beyond 2^53 in size may be rounded, as a double cannot hold them all.
    def(e, "to_float", {P::Int}, [](NativeCall&, Args a) { return Value::from_float(static_cast<double>(a[0].as_int())); });
    def(e, "to_float", {P::Float}, [](NativeCall&, Args a) { return a[0]; });
    def(e, "parse_int", {P::String}, [](NativeCall&, Args a) { return parse_int(a[0].as_string(), 10); });
    def(e, "parse_int", {P::String, P::Int},
        [](NativeCall&, Args a) { return parse_int(a[0].as_string(), a[1].as_int()); });
    def(e, "parse_float", {P::String}, [](NativeCall&, Args a) { return parse_float(a[0].as_string()); });
    struct Radix {
        const char* name;
        unsigned shift;
    };
    for (auto r : {Radix{"to_hex", 4}, Radix{"to_octal", 3}, Radix{"to_binary", 1}}) {
        unsigned shift = r.shift;
        def(e, r.name, {P::Int},
            [shift](NativeCall&, Args a) { return Value::from_string(radix_text(a[0].as_int(), shift)); });
    }
}

}  // namespace rhai
