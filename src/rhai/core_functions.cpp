// The functions the evaluator needs in every engine: text conversions, len, exit, function-pointer
// properties and the stepped ranges `for` loops walk.
#include "rhai/functions.h"
#include "rhai/interpreter.h"

namespace rhai {

namespace {

using P = ParamType;

// Walks a half-open range in either direction: a positive step ends once next_ reaches or passes
// to_, a negative one once it drops to or below it. So 0, 10, 4 yields 0, 4, 8 and 10, 0, -4
// yields 10, 6, 2. A zero step has to be rejected beforehand, since next_ would never move.
template <class T>
class StepCursor : public Cursor {
public:
    StepCursor(T from, T to, T step) : next_(from), to_(to), step_(step) {}
    bool next(Value& out) override {
        if (step_ > 0 ? next_ >= to_ : next_ <= to_) return false;
        if constexpr (std::is_same_v<T, int64_t>) {
            out = Value::from_int(next_);
            // On overflow the builtin has already stored a wrapped sum, which could send the walk
            // on from the far end of the integers; resetting next_ to to_ makes the following call
            // return false in both directions.
            if (__builtin_add_overflow(next_, step_, &next_)) next_ = to_;
        } else {
            out = Value::from_float(next_);
            next_ += step_;
        }
        return true;
    }

private:
    T next_, to_, step_;
};

// start() only reads the bounds and builds a fresh cursor, so the same range value can be walked
// more than once.
template <class T>
struct StepRange : IteratorObj {
    T from, to, step;
    StepRange(T f, T t, T s) : from(f), to(t), step(s) {}
    std::unique_ptr<Cursor> start() const override { return std::make_unique<StepCursor<T>>(from, to, step); }
};

template <class T>
Value step_range(T from, T to, T step, Position pos) {
    // Tested when `range` is called rather than when a loop starts, so the error carries the
    // position of the call.
    if (step == 0) {
        Error e(ErrorKind::InFunctionCall, "step value cannot be zero\nin call to function 'range'", pos);
        e.function = "range";
        throw e;
    }
    return Value::from_object(Type::Iterator, new StepRange<T>(from, to, step));
}

// StepCursor excludes its end, so an inclusive end moves up by one: 1..=5 with step 2 becomes 1,
// 6, 2 and yields 1, 3, 5.
int64_t exclusive_end(const Value& r) {
    return r.type() == Type::RangeInclusive ? r.range_end() + 1 : r.range_end();
}

}  // namespace

void install_core_package(Engine& engine) {
    engine.register_fn("to_string", {P::Any}, [](NativeCall&, std::span<Value> a) {
        return a[0].is_string() ? a[0] : Value::from_string(to_display(a[0]));
    });
    engine.register_fn("to_debug", {P::Any},
                       [](NativeCall&, std::span<Value> a) { return Value::from_string(to_debug(a[0])); });

    // The length lambdas are named because each serves twice, as the function and as the getter,
    // which keeps both results equal.
    auto string_len = [](NativeCall&, std::span<Value> a) {
        return Value::from_int(static_cast<int64_t>(utf8_length(a[0].as_string())));
    };
    auto array_len = [](NativeCall&, std::span<Value> a) {
        return Value::from_int(static_cast<int64_t>(a[0].as_array().size()));
    };
    auto blob_len = [](NativeCall&, std::span<Value> a) {
        return Value::from_int(static_cast<int64_t>(a[0].as_blob().size()));
    };
    engine.register_fn("len", {P::String}, string_len);
    engine.register_fn("len", {P::Array}, array_len);
    engine.register_fn("len", {P::Blob}, blob_len);
    engine.register_fn("len", {P::Map}, [](NativeCall&, std::span<Value> a) {
        return Value::from_int(static_cast<int64_t>(a[0].as_map().size()));
    });
    engine.register_getter("len", P::String, string_len);
    engine.register_getter("len", P::Array, array_len);
    engine.register_getter("len", P::Blob, blob_len);

    engine.register_getter("name", P::FnPtr, [](NativeCall&, std::span<Value> a) {
        return Value::from_string(a[0].as_fnptr().name);
    });
    engine.register_getter("is_anonymous", P::FnPtr, [](NativeCall&, std::span<Value> a) {
        return Value::from_bool(a[0].as_fnptr().def != nullptr);
    });

    // The explicit return type is needed because a body that only throws would otherwise deduce
    // void.
    engine.register_fn("exit", {}, [](NativeCall&, std::span<Value>) -> Value { throw ExitSignal{Value()}; });
    engine.register_fn("exit", {P::Any}, [](NativeCall&, std::span<Value> a) -> Value { throw ExitSignal{a[0]}; });

    engine.register_fn("range", {P::Int, P::Int},
                       [](NativeCall&, std::span<Value> a) { return Value::from_range(a[0].as_int(), a[1].as_int(), false); });
    engine.register_fn("range", {P::Int, P::Int, P::Int}, [](NativeCall& c, std::span<Value> a) {
        return step_range<int64_t>(a[0].as_int(), a[1].as_int(), a[2].as_int(), c.position());
    });
    // FunctionRegistry::match compares types exactly, so a mix of integer and float arguments fits
    // none of the `range` forms.
    engine.register_fn("range", {P::Float, P::Float, P::Float}, [](NativeCall& c, std::span<Value> a) {
        return step_range<double>(a[0].as_float(), a[1].as_float(), a[2].as_float(), c.position());
    });
    for (P r : {P::Range, P::RangeInclusive}) {
        engine.register_fn("range", {r, P::Int}, [](NativeCall& c, std::span<Value> a) {
            return step_range<int64_t>(a[0].range_start(), exclusive_end(a[0]), a[1].as_int(), c.position());
        });
    }
}

}  // namespace rhai
