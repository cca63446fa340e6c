// Number conversions and parsing, with the engine's error texts.

// case: to_int truncates toward zero and keeps integers
print(to_int(3.99)); // expect: 3
print((-3.99).to_int()); // expect: -3
print(to_int(42)); // expect: 42
print(to_int('A')); // expect: 65
print(to_int(9.2e18)); // expect: 9200000000000000000
print(to_int(9223372036854775807.0)); // expect: 9223372036854775807
print(to_int(-9223372036854775808.0)); // expect: -9223372036854775808
to_int(0.0 / 0.0)
// expect result: i64 0

// case: to_int beyond the integer range
let big = 1e20;
big.to_int()
// expect error: Integer overflow: to_int(100000000000000000000) (line @-1, position 5)

// case: to_int overflow is catchable as an arithmetic error
try { to_int(-1e308 * 10.0); } catch (e) { print(e.error); print(e.message); }
// expect: ErrorArithmetic
// expect: Integer overflow: to_int(-inf)

// case: to_int of a string is not a library function
to_int("5")
// expect error: Function not found: to_int (&str | ImmutableString | String) (line @-1, position 1)

// case: to_float
print(to_float(5)); // expect: 5.0
print(2.5.to_float()); // expect: 2.5
to_float(true)
// expect error: Function not found: to_float (bool) (line @-1, position 1)

// case: parse_int ignores surrounding white space and takes a sign
print(parse_int(" 42 ")); // expect: 42
print(parse_int("-17")); // expect: -17
print(parse_int("+8")); // expect: 8
print(parse_int("-9223372036854775808")); // expect: -9223372036854775808
print(parse_int("ff", 16)); // expect: 255
print(parse_int("-101", 2)); // expect: -5
print(parse_int("Zz", 36)); // expect: 1295
"777".parse_int(8)
// expect result: i64 511

// case: parse_int failures
let texts = ["12abc", "", "-", "1.5", "9223372036854775808", "-9223372036854775809"];
for t in texts { try { parse_int(t); } catch (e) { print(e.message); } }
// expect: Error parsing integer number '12abc': invalid digit found in string
// expect: Error parsing integer number '': cannot parse integer from empty string
// expect: Error parsing integer number '-': invalid digit found in string
// expect: Error parsing integer number '1.5': invalid digit found in string
// expect: Error parsing integer number '9223372036854775808': number too large to fit in target type
// expect: Error parsing integer number '-9223372036854775809': number too small to fit in target type

// case: parse_int failure carries the call position
let n = parse_int("x1");
// expect error: Error parsing integer number 'x1': invalid digit found in string (line @-1, position 9)

// case: a radix outside 2 to 36
parse_int("10", 40)
// expect error: Invalid radix: '40' (line @-1, position 1)

// case: parse_float
print(parse_float("2")); // expect: 2.0
print(parse_float(" -1.5e3 ")); // expect: -1500.0
print(parse_float(".5")); // expect: 0.5
print(parse_float("5.")); // expect: 5.0
print(parse_float("inf")); // expect: inf
print(parse_float("-Infinity")); // expect: -inf
print(parse_float("NaN").is_nan); // expect: true

// case: parse_float failures
for t in ["x", "", "1,5", "0x10", "1e", "."] { try { parse_float(t); } catch (e) { print(e.message); } }
// expect: Error parsing floating-point number 'x': invalid float literal
// expect: Error parsing floating-point number '': cannot parse float from empty string
// expect: Error parsing floating-point number '1,5': invalid float literal
// expect: Error parsing floating-point number '0x10': invalid float literal
// expect: Error parsing floating-point number '1e': invalid float literal
// expect: Error parsing floating-point number '.': invalid float literal

// case: hex, octal and binary text, two's complement for negatives
print(255.to_hex()); // expect: ff
print(to_octal(8)); // expect: 10
print(to_binary(5)); // expect: 101
print(0.to_hex()); // expect: 0
print((-1).to_hex()); // expect: ffffffffffffffff
print((-1).to_octal()); // expect: 1777777777777777777777
(-9223372036854775808).to_binary().len()
// expect result: i64 64
