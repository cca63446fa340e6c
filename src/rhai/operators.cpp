#include "rhai/operators.h"

#include "rhai/interpreter.h"

#include <cmath>
#include <limits>

namespace rhai {

const char* binop_text(BinOp op) {
    switch (op) {
    case BinOp::Add: return "+";
    case BinOp::Sub: return "-";
    case BinOp::Mul: return "*";
    case BinOp::Div: return "/";
    case BinOp::Mod: return "%";
    case BinOp::Pow: return "**";
    case BinOp::Shl: return "<<";
    case BinOp::Shr: return ">>";
    case BinOp::BitAnd: return "&";
    case BinOp::BitOr: return "|";
    case BinOp::BitXor: return "^";
    case BinOp::Eq: return "==";
    case BinOp::Ne: return "!=";
    case BinOp::Lt: return "<";
    case BinOp::Le: return "<=";
    case BinOp::Gt: return ">";
    case BinOp::Ge: return ">=";
    case BinOp::In: return "in";
    case BinOp::NotIn: return "!in";
    case BinOp::Range: return "..";
    case BinOp::RangeIncl: return "..=";
    }
    return "?";
}

namespace {

[[noreturn]] void arith(const std::string& what, int64_t x, const char* op, int64_t y) {
    throw make_error(ErrorKind::Arithmetic, what + ": " + std::to_string(x) + " " + op + " " + std::to_string(y));
}

int64_t shift_left(int64_t x, int64_t n);
int64_t shift_right(int64_t x, int64_t n) {
    if (n < 0) return n == std::numeric_limits<int64_t>::min() ? 0 : shift_left(x, -n);
    if (n >= 64) return x < 0 ? -1 : 0;
    return x >> n;
}
int64_t shift_left(int64_t x, int64_t n) {
    if (n < 0) return n == std::numeric_limits<int64_t>::min() ? (x < 0 ? -1 : 0) : shift_right(x, -n);
    if (n >= 64) return 0;
    return static_cast<int64_t>(static_cast<uint64_t>(x) << n);
}

int64_t int_pow(int64_t x, int64_t y) {
    if (y < 0) arith("Integer raised to a negative power", x, "**", y);
    int64_t result = 1, base = x;
    int64_t e = y;
    bool overflow = false;
    while (e > 0) {
        if (e & 1) overflow |= __builtin_mul_overflow(result, base, &result);
        e >>= 1;
        if (e > 0) overflow |= __builtin_mul_overflow(base, base, &base);
    }
    if (overflow) arith("Exponential overflow", x, "**", y);
    return result;
}

std::optional<Value> int_op(BinOp op, int64_t x, int64_t y) {
    int64_t r;
    switch (op) {
    case BinOp::Add:
        if (__builtin_add_overflow(x, y, &r)) arith("Addition overflow", x, "+", y);
        return Value::from_int(r);
    case BinOp::Sub:
        if (__builtin_sub_overflow(x, y, &r)) arith("Subtraction overflow", x, "-", y);
        return Value::from_int(r);
    case BinOp::Mul:
        if (__builtin_mul_overflow(x, y, &r)) arith("Multiplication overflow", x, "*", y);
        return Value::from_int(r);
    case BinOp::Div:
        if (y == 0) arith("Division by zero", x, "/", y);
        if (x == std::numeric_limits<int64_t>::min() && y == -1) arith("Division overflow", x, "/", y);
        return Value::from_int(x / y);
    case BinOp::Mod:
        if (y == 0 || (x == std::numeric_limits<int64_t>::min() && y == -1))
            arith("Modulo division by zero or overflow", x, "%", y);
        return Value::from_int(x % y);
    case BinOp::Pow: return Value::from_int(int_pow(x, y));
    case BinOp::Shl: return Value::from_int(shift_left(x, y));
    case BinOp::Shr: return Value::from_int(shift_right(x, y));
    case BinOp::BitAnd: return Value::from_int(x & y);
    case BinOp::BitOr: return Value::from_int(x | y);
    case BinOp::BitXor: return Value::from_int(x ^ y);
    case BinOp::Eq: return Value::from_bool(x == y);
    case BinOp::Ne: return Value::from_bool(x != y);
    case BinOp::Lt: return Value::from_bool(x < y);
    case BinOp::Le: return Value::from_bool(x <= y);
    case BinOp::Gt: return Value::from_bool(x > y);
    case BinOp::Ge: return Value::from_bool(x >= y);
    case BinOp::Range: return Value::from_range(x, y, false);
    case BinOp::RangeIncl: return Value::from_range(x, y, true);
    default: return std::nullopt;
    }
}

std::optional<Value> float_op(BinOp op, double x, double y) {
    switch (op) {
    case BinOp::Add: return Value::from_float(x + y);
    case BinOp::Sub: return Value::from_float(x - y);
    case BinOp::Mul: return Value::from_float(x * y);
    case BinOp::Div: return Value::from_float(x / y);
    case BinOp::Mod: return Value::from_float(std::fmod(x, y));
    case BinOp::Pow: return Value::from_float(std::pow(x, y));
    default: return std::nullopt;
    }
}

std::string text_of(const Value& v) {
    if (v.is_blob()) {
        const auto& b = v.as_blob();
        return std::string(b.begin(), b.end());
    }
    return to_display(v);
}

std::optional<Value> comparison(BinOp op, const Value& a, const Value& b) {
    Cmp c = compare_values(binop_text(op), a, b);
    if (c == Cmp::NotComparable) return std::nullopt;
    return Value::from_bool(c == Cmp::True);
}

std::string remove_all(std::string s, const std::string& what) {
    if (what.empty()) return s;
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t f = s.find(what, pos);
        if (f == std::string::npos) break;
        out.append(s, pos, f - pos);
        pos = f + what.size();
    }
    out.append(s, pos);
    return out;
}

constexpr int64_t kNanosPerSecond = 1000000000;

}  // namespace

int64_t checked_neg(int64_t x) {
    if (x == std::numeric_limits<int64_t>::min())
        throw make_error(ErrorKind::Arithmetic, "Negation overflow: -" + std::to_string(x));
    return -x;
}

std::optional<Value> builtin_binary(BinOp op, const Value& a, const Value& b) {
    Type ta = a.type(), tb = b.type();
    if (ta == Type::Int && tb == Type::Int) return int_op(op, a.as_int(), b.as_int());
    bool is_cmp = op >= BinOp::Eq && op <= BinOp::Ge;
    if (is_cmp) return comparison(op, a, b);
    bool na = ta == Type::Int || ta == Type::Float, nb = tb == Type::Int || tb == Type::Float;
    if (na && nb) {
        double x = ta == Type::Int ? static_cast<double>(a.as_int()) : a.as_float();
        double y = tb == Type::Int ? static_cast<double>(b.as_int()) : b.as_float();
        return float_op(op, x, y);
    }
    if (op == BinOp::Add) {
        if (ta == Type::String || tb == Type::String) {
            if (ta == Type::String && tb == Type::String) {
                std::string s;
                s.reserve(a.as_string().size() + b.as_string().size());
                s += a.as_string();
                s += b.as_string();
                return Value::from_string(std::move(s));
            }
            return Value::from_string(text_of(a) + text_of(b));
        }
        if (ta == Type::Char && tb == Type::Char) return Value::from_string(to_display(a) + to_display(b));
        if (ta == Type::Array && tb == Type::Array) {
            Array r = a.as_array();
            r.insert(r.end(), b.as_array().begin(), b.as_array().end());
            return Value::from_array(std::move(r));
        }
        if (ta == Type::Map && tb == Type::Map) {
            Map r = a.as_map();
            for (const auto& [k, v] : b.as_map()) r[k] = v;
            return Value::from_map(std::move(r));
        }
        if (ta == Type::Blob && tb == Type::Blob) {
            Blob r = a.as_blob();
            r.insert(r.end(), b.as_blob().begin(), b.as_blob().end());
            return Value::from_blob(std::move(r));
        }
    }
    if (op == BinOp::Sub && ta == Type::String && (tb == Type::String || tb == Type::Char))
        return Value::from_string(remove_all(std::string(a.as_string()), to_display(b)));
    if (ta == Type::Bool && tb == Type::Bool) {
        if (op == BinOp::BitAnd) return Value::from_bool(a.as_bool() && b.as_bool());
        if (op == BinOp::BitOr) return Value::from_bool(a.as_bool() || b.as_bool());
        if (op == BinOp::BitXor) return Value::from_bool(a.as_bool() != b.as_bool());
    }
    if (ta == Type::Timestamp) {
        if ((op == BinOp::Add || op == BinOp::Sub) && nb) {
            double secs = tb == Type::Int ? static_cast<double>(b.as_int()) : b.as_float();
            double ns = secs * kNanosPerSecond;
            int64_t r = 0;
            bool overflow = !(std::fabs(ns) < 9.2e18);
            if (!overflow) {
                auto delta = static_cast<int64_t>(ns);
                overflow = op == BinOp::Add ? __builtin_add_overflow(a.as_timestamp(), delta, &r)
                                            : __builtin_sub_overflow(a.as_timestamp(), delta, &r);
            }
            if (overflow)
                throw make_error(ErrorKind::Arithmetic,
                                 std::string("Timestamp overflow when ") + (op == BinOp::Add ? "adding " : "subtracting ") +
                                     to_display(b) + " second(s)");
            return Value::from_timestamp(r);
        }
        if (op == BinOp::Sub && tb == Type::Timestamp)
            return Value::from_float(static_cast<double>(a.as_timestamp() - b.as_timestamp()) / kNanosPerSecond);
    }
    return std::nullopt;
}

std::optional<Value> builtin_unary(UnOp op, const Value& a) {
    switch (op) {
    case UnOp::Neg:
        if (a.is_int()) return Value::from_int(checked_neg(a.as_int()));
        if (a.is_float()) return Value::from_float(-a.as_float());
        return std::nullopt;
    case UnOp::Plus:
        if (a.is_int() || a.is_float()) return a;
        return std::nullopt;
    case UnOp::Not:
        if (a.is_bool()) return Value::from_bool(!a.as_bool());
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> builtin_contains(const Value& c, const Value& item) {
    switch (c.type()) {
    case Type::String:
        if (item.is_string()) return c.as_string().find(item.as_string()) != std::string_view::npos;
        if (item.is_char()) return c.as_string().find(to_display(item)) != std::string_view::npos;
        return std::nullopt;
    case Type::Array:
        for (const auto& e : c.as_array())
            if (values_equal(e, item) == Cmp::True) return true;
        return false;
    case Type::Map:
        if (item.is_string()) return c.as_map().count(item.as_string()) > 0;
        return std::nullopt;
    case Type::Range:
        if (item.is_int()) return item.as_int() >= c.range_start() && item.as_int() < c.range_end();
        return std::nullopt;
    case Type::RangeInclusive:
        if (item.is_int()) return item.as_int() >= c.range_start() && item.as_int() <= c.range_end();
        return std::nullopt;
    case Type::Blob:
        if (item.is_int()) {
            for (uint8_t b : c.as_blob())
                if (b == item.as_int()) return true;
            return false;
        }
        return std::nullopt;
    default: return std::nullopt;
    }
}

bool compound_in_place(BinOp op, Value& target, const Value& v) {
    if (op != BinOp::Add) return false;
    switch (target.type()) {
    case Type::String:
        if (v.is_blob()) target.string_mut() += text_of(v);
        else if (v.is_string() && !target.is_unique()) {
            // Built once at its final size rather than copied and then grown.
            std::string s;
            s.reserve(target.as_string().size() + v.as_string().size());
            s += target.as_string();
            s += v.as_string();
            target = Value::from_string(std::move(s));
        } else if (v.is_string()) target.string_mut() += v.as_string();
        else target.string_mut() += to_display(v);
        return true;
    case Type::Array:
        if (v.is_array()) {
            Array items = v.as_array();
            auto& a = target.array_mut();
            a.insert(a.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        } else {
            target.array_mut().push_back(v);
        }
        return true;
    case Type::Map:
        if (!v.is_map()) return false;
        for (const auto& [k, e] : v.as_map()) target.map_mut()[k] = e;
        return true;
    case Type::Blob:
        if (v.is_blob()) {
            auto& b = target.blob_mut();
            Blob extra = v.as_blob();
            b.insert(b.end(), extra.begin(), extra.end());
            return true;
        }
        if (v.is_int()) {
            target.blob_mut().push_back(static_cast<uint8_t>(v.as_int()));
            return true;
        }
        return false;
    default: return false;
    }
}

}  // namespace rhai
