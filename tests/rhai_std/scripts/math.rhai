// Numbers: signs, rounding, float functions, min/max, bit fields; the float functions have no integer forms.

// case: abs and sign
print(abs(-5)); // expect: 5
print((-2.5).abs()); // expect: 2.5
print(sign(-7)); // expect: -1
print(sign(0)); // expect: 0
print(sign(3.5)); // expect: 1
print(sign(-0.0)); // expect: 0
type_of(sign(2.0))
// expect result: string "i64"

// case: abs of the smallest integer overflows with its position
let x = -9223372036854775808;
x.abs()
// expect error: Negation overflow: --9223372036854775808 (line @-1, position 3)

// case: the sign of NaN is an arithmetic error
let n = 0.0 / 0.0;
try { sign(n); } catch (e) { print(e.error); print(e.message); }
// expect: ErrorArithmetic
// expect: Sign of NaN is undefined

// case: odd, even and zero as functions and properties
print(7.is_odd); // expect: true
print(is_even(-4)); // expect: true
print(0.is_zero); // expect: true
print(0.0.is_zero()); // expect: true
print(1.5.is_zero); // expect: false

// case: rounding answers floats
print(3.7.floor); // expect: 3.0
print((-3.2).floor()); // expect: -4.0
print(3.2.ceiling); // expect: 4.0
print(2.5.round); // expect: 3.0
print((-2.5).round()); // expect: -3.0
print(3.7.int); // expect: 3.0
print((-3.7).int); // expect: -3.0
print(round(0.49999999999999994)); // expect: 0.0
print(type_of(3.7.floor)); // expect: f64
(-3.75).fraction
// expect result: f64 -0.75

// case: roots, powers and logarithms
print(sqrt(16.0)); // expect: 4.0
print(exp(0.0)); // expect: 1.0
print(ln(E())); // expect: 1.0
print(log(1000.0)); // expect: 3.0
print(log(8.0, 2.0)); // expect: 3.0
print(sqrt(-1.0)); // expect: NaN
print(ln(0.0)); // expect: -inf

// case: trigonometry in radians
print(sin(0.0)); // expect: 0.0
print(cos(PI())); // expect: -1.0
print(atan(1.0, 1.0) * 4.0 == PI()); // expect: true
print(hypot(3.0, 4.0)); // expect: 5.0
print(180.0.to_radians() == PI()); // expect: true
print(PI().to_degrees()); // expect: 180.0
print(acos(2.0).is_nan); // expect: true
print(tanh(0.0) + asinh(0.0) + atanh(0.0)); // expect: 0.0
cosh(0.0) + acosh(1.0) + sinh(0.0) + asin(0.0) + tan(0.0)
// expect result: f64 1.0

// case: NaN and infinity tests
let inf = 1.0 / 0.0;
print(inf.is_infinite); // expect: true
print(inf.is_finite()); // expect: false
print(is_nan(0.0 / 0.0)); // expect: true
print(2.0.is_finite); // expect: true

// case: float functions have no integer forms
sqrt(16)
// expect error: Function not found: sqrt (i64) (line @-1, position 1)

// case: floor of an integer is not found in method style either
let i = 4;
i.floor()
// expect error: Function not found: floor (i64) (line @-1, position 3)

// case: min and max of integers, floats, mixed, chars and strings
print(max(3, 9)); // expect: 9
print(min(3, 9)); // expect: 3
print(max(1.5, -2.0)); // expect: 1.5
print(max(2, 1.5)); // expect: 2.0
print(min(1.5, 2)); // expect: 1.5
print(max('a', 'z')); // expect: z
print(min("pear", "apple")); // expect: apple
type_of(max(2, 1.5))
// expect result: string "f64"

// case: min of a string and a number is not found
min("a", 1)
// expect error: Function not found: min (&str | ImmutableString | String, i64) (line @-1, position 1)

// case: bit fields
let v = 0b101100;
print(v.get_bit(2)); // expect: true
print(v.get_bit(0)); // expect: false
print(get_bit(-1, -1)); // expect: true
print(v.get_bits(2, 2)); // expect: 3
print(v.get_bits(2..4)); // expect: 3
print(v.get_bits(0, 100)); // expect: 44
v.set_bit(0, true);
print(v); // expect: 45
v.set_bits(0, 4, 0);
print(v); // expect: 32
v.set_bits(1..=2, 3);
print(v); // expect: 38
let bits = [];
for b in 6.bits() { bits.push(b); }
print(bits.len()); // expect: 64
let low = [];
for b in 6.bits(0, 4) { low.push(b); }
low
// expect result: array [false, true, true, false]

// case: a bit index beyond the 64 bits is an error
5.get_bit(64)
// expect error: Bit-field index 64 out of bounds: only 64 bits in the bit-field (line @-1, position 3)
