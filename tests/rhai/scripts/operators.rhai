// Operators: precedence, checked integer arithmetic, floats, comparisons across types, strings, in, ??.

// case: precedence and associativity
print(1 << 3 + 1); // expect: 9
print(-2 ** 2); // expect: 4
let x = 2;
print(-x ** 2); // expect: 4
let y = [5];
print(-y[0]); // expect: -5
print(2 ** 3 ** 2); // expect: 512
print(5 & 3 | 8); // expect: 9
print(() ?? 1 + 2); // expect: 3
print(1 < 2 in [true]); // expect: true
print(1 < 2 < 3); // expect: false
print(10 - 4 - 3); // expect: 3
print(2 + 3 * 4); // expect: 14
print(100 / 10 / 5); // expect: 2

// case: postfix binds before unary minus
let x = 5;
-x.to_string()
// expect error: Function not found: - (&str | ImmutableString | String) (line @-1, position 1)

// case: integer division and remainder
print(-7 / 2); // expect: -3
print(-7 % 3); // expect: -1
print(7 % -3); // expect: 1
print(2 ** 10); // expect: 1024

// case: addition overflow has no position at top level
let m = 9223372036854775807;
m + 1
// expect error: Addition overflow: 9223372036854775807 + 1

// case: subtraction overflow
let m = -9223372036854775807;
m - 2
// expect error: Subtraction overflow: -9223372036854775807 - 2

// case: multiplication overflow
let m = 4611686018427387904;
m * 2
// expect error: Multiplication overflow: 4611686018427387904 * 2

// case: division by zero
let z = 0;
10 / z
// expect error: Division by zero: 10 / 0

// case: division overflow
let m = -9223372036854775808;
m / -1
// expect error: Division overflow: -9223372036854775808 / -1

// case: modulo by zero
let z = 0;
10 % z
// expect error: Modulo division by zero or overflow: 10 % 0

// case: negative power
let e = -1;
2 ** e
// expect error: Integer raised to a negative power: 2 ** -1

// case: power overflow
2 ** 64
// expect error: Exponential overflow: 2 ** 64

// case: negation overflow
let m = -9223372036854775808;
-m
// expect error: Negation overflow: --9223372036854775808

// case: arithmetic errors inside a function carry the call position
fn div(a, b) { a / b }
div(1, 0)
// expect error: Division by zero: 1 / 0\nin call to function 'div' (line @-1, position 1)

// case: shifts never fail
print(1 << -1); // expect: 0
print(8 >> -1); // expect: 16
print(1 << 64); // expect: 0
print(-1 >> 70); // expect: -1
print(-16 >> 2); // expect: -4
print(6 ^ 3); // expect: 5

// case: floats do not fail
print(7.5 % 2); // expect: 1.5
print(2.0 ** -1); // expect: 0.5
print(2 ** 0.5); // expect: 1.4142135623730951
print(1 + 2.5); // expect: 3.5
print(7 / 2.0); // expect: 3.5
print(-7.5 % 2); // expect: -1.5

// case: shifts reject floats
1.5 << 1
// expect error: Function not found: << (f64, i64) (line @-1, position 5)

// case: relative-epsilon float comparison
print(0.1 + 0.2 == 0.3); // expect: true
print(0.0000000000000001 == 0); // expect: true
print(0.0000000000000001 > 0); // expect: false
print(1.0 == 1.0000000000000004); // expect: false
print([0.1 + 0.2] == [0.3]); // expect: true
print((0.1 + 0.2) in [0.3]); // expect: true
print(1 == 1.0); // expect: true
print(2 < 2.5); // expect: true
print(0.3 <= 0.1 + 0.2); // expect: true
print(0.1 + 0.2 >= 0.3); // expect: true

// case: NaN compares false, even with !=
let n = 0.0 / 0.0;
print(n == n); // expect: false
print(n != n); // expect: false
print(n < 1.0); // expect: false

// case: comparisons across types
print(1 == "1"); // expect: false
print(1 != "1"); // expect: true
print(1 < "1"); // expect: false
print("a" == 'a'); // expect: true
print('x' > "hello"); // expect: true
print(() == ()); // expect: true
print(() == "x"); // expect: false
print(() < ()); // expect: false
print(false < true); // expect: true
print("abc" < "abd"); // expect: true
print([1] == [1.0]); // expect: true
print(#{a: 1, b: 2} == #{b: 2, a: 1}); // expect: true
print([1, 2] != [1, 2]); // expect: false

// case: arrays have no ordering
[1] < [2]
// expect error: Function not found: < (array, array) (line @-1, position 5)

// case: function pointers cannot be compared
Fn("a") == Fn("a")
// expect error: Function not found: == (Fn, Fn) (line @-1, position 9)

// case: logical operators need booleans
let x = 1;
x && true
// expect error: Data type incorrect: i64 (expecting bool) (line @-1, position 1)

// case: literal non-boolean operand is a syntax error
1 && true
// expect error: Syntax error: Expecting a boolean expression, not a number (line @-1, position 1)

// case: short-circuit evaluation
let hits = 0;
fn side() { throw "evaluated"; }
print(false && side()); // expect: false
print(true || side()); // expect: true
print(true & false); // expect: false
print(true ^ true); // expect: false

// case: not needs a boolean
let x = 1;
!x
// expect error: Function not found: ! (i64) (line @-1, position 1)

// case: string operators
print("a" + 1); // expect: a1
print(1 + "a"); // expect: 1a
print("x" + ()); // expect: x
print("x" + [1, 2]); // expect: x[1, 2]
print('a' + 'b'); // expect: ab
print('a' + "bc"); // expect: abc
print("banana" - "an"); // expect: ba
print("banana" - 'a'); // expect: bnn
let s = "n=";
s += 5;
print(s); // expect: n=5

// case: no string repetition
"ab" * 3
// expect error: Function not found: * (&str | ImmutableString | String, i64) (line @-1, position 6)

// case: array and map operators
print([1, 2] + [3]); // expect: [1, 2, 3]
let a = [1];
a += 2;
a += [3, 4];
print(a); // expect: [1, 2, 3, 4]
print(#{a: 1, b: 2} + #{b: 3}); // expect: #{"a": 1, "b": 3}
let m = #{a: 1};
m += #{c: 3};
print(m); // expect: #{"a": 1, "c": 3}

// case: array plus value is an error
[1] + 2
// expect error: Function not found: + (array, i64) (line @-1, position 5)

// case: unit plus unit is an error
() + ()
// expect error: Function not found: + ((), ()) (line @-1, position 4)

// case: in and !in
print("an" in "banana"); // expect: true
print('z' in "banana"); // expect: false
print(2 in [1, 2]); // expect: true
print("2" in [2]); // expect: false
print(2 in [2.0]); // expect: true
print("a" in #{a: 1}); // expect: true
print("b" !in #{a: 1}); // expect: true
print(3 in 1..5); // expect: true
print(5 in 1..5); // expect: false
print(5 in 1..=5); // expect: true

// case: map keys for in must be strings
1 in #{}
// expect error: Function not found: contains (map, i64) (line @-1, position 3)

// case: null coalescing
print(0 ?? 5); // expect: 0
print(false ?? 5); // expect: false
print("" ?? 5); // expect: 
print(() ?? "d"); // expect: d

// case: ?? short-circuits and may leave a loop
let t = 0;
for v in [1, 2, (), 4] { t += v ?? break; }
t
// expect result: i64 3

// case: elvis operators
let x = ();
print(x?.prop); // expect: 
print(x?[0]); // expect: 
print(x?.to_string()); // expect: 
print(x?.a.b.c); // expect: 
let m = #{a: #{b: 7}};
print(m?.a?.b); // expect: 7
x?.a = 1;
x
// expect result: () ()

// case: property on unit without elvis
let x = ();
x.b
// expect error: Unknown property 'b' - a getter is not registered for type '()' (line @-1, position 3)

// case: ranges need integers
1.0..2.0
// expect error: Function not found: .. (f64, f64) (line @-1, position 4)

// case: reversed range is empty
let n = 0;
for i in 5..0 { n += 1; }
n
// expect result: i64 0

// case: unary plus
print(+5); // expect: 5
print(+ -5); // expect: -5

// case: a range to unit is refused (the engine's silent 5..i64::MAX is not copied)
5..()
// expect error: Function not found: .. (i64, ()) (line @-1, position 2)
