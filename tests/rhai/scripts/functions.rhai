// Function definitions, overloading, isolation, methods and this, f!() and call resolution.

// case: functions are usable before their definition
let r = twice(21);
fn twice(x) { x * 2 }
r
// expect result: i64 42

// case: overloading by arity
fn f() { "none" }
fn f(a) { "one" }
fn f(a, b,) { "two" }
print(f()); // expect: none
print(f(1)); // expect: one
f(1, 2)
// expect result: string "two"

// case: same name and arity twice
fn f(a) { 1 }
fn f(b) { 2 }
// expect error: Syntax error: Function f with 1 parameter already exists (line @-1, position 1)

// case: duplicated parameter
fn f(a, a) { 1 }
// expect error: Syntax error: Duplicated parameter a for function f (line @-1, position 9)

// case: functions only at global level
if true { fn g() { 1 } }
// expect error: Syntax error: Function definitions must be at global level and cannot be inside a block or another function (line @-1, position 11)

// case: reserved names cannot be functions
fn print(x) { x }
// expect error: Syntax error: 'print' is a reserved keyword (line @-1, position 4)

// case: missing function name
fn (x) { x }
// expect error: Syntax error: Expecting function name in function declaration (line @-1, position 4)

// case: return and the last value
fn a() { return 1; 2 }
fn b() { 3; }
fn c() { return; }
print(a()); // expect: 1
print(b()); // expect: 3
type_of(c())
// expect result: string "()"

// case: private functions are callable in their own script
private fn secret() { 7 }
secret()
// expect result: i64 7

// case: arguments are copies
fn change(a) { a[0] = 99; a }
let arr = [1];
let out = change(arr);
print(out); // expect: [99]
arr
// expect result: array [1]

// case: recursion
fn fact(n) { if n <= 1 { 1 } else { n * fact(n - 1) } }
fact(20)
// expect result: i64 2432902008176640000

// case: script functions take precedence over native ones
fn len(s) { 99 }
len("abc")
// expect result: i64 99

// case: no implicit conversions for native functions
to_string(1) + to_debug(2.0)
// expect result: string "12.0"

// case: method calls bind this and write it back
fn grow(n) { this += n; this }
let x = 1;
let r = x.grow(5);
print(r); // expect: 6
x
// expect result: i64 6

// case: methods on array and map receivers change them
fn add_item(v) { this += v; }
fn set_name(n) { this.name = n; }
let a = [1];
a.add_item(2);
let m = #{};
m.set_name("x");
print(a); // expect: [1, 2]
m
// expect result: map #{"name": "x"}

// case: a function's parameters do not include the receiver
fn add(a, b) { a + b }
let x = 1;
x.add(2)
// expect error: Function not found: add (i64, i64) (line @-1, position 3)

// case: this without a receiver
fn grow() { this += 1; }
grow()
// expect error: 'this' not bound (line @-2, position 13)\nin call to function 'grow' (line @-1, position 1)

// case: typed methods apply only to their type
fn int.double() { this * 2 }
fn string.double() { this + this }
print(5.double()); // expect: 10
print("ab".double()); // expect: abab
2.5.double()
// expect error: Function not found: double (f64) (line @-1, position 5)

// case: a typed method beside an untyped fallback
fn int.kind() { "int" }
fn kind() { "other" }
print(1.kind()); // expect: int
"s".kind()
// expect result: string "other"

// case: methods on constants get a copy that they may read but not change
fn bump() { this += 1; this }
fn twice() { this * 2 }
const C = 1;
print(C.twice()); // expect: 2
C.bump()
// expect error: Cannot modify constant  (line @-5, position 13)\nin call to function 'bump' (line @-1, position 3)

// case: calling in the caller's scope
fn bump() { counter += 1; let local = 5; }
let counter = 1;
bump!();
bump!();
print(counter); // expect: 3
is_def_var("local")
// expect result: bool false

// case: is_def_fn
fn one(a) { a }
fn int.m() { this }
print(is_def_fn("one", 1)); // expect: true
print(is_def_fn("one", 2)); // expect: false
print(is_def_fn("i64", "m", 0)); // expect: true
is_def_fn("int", "m", 0)
// expect result: bool false

// case: functions see their own locals only
let x = 1;
fn f() { let y = 2; y }
f()
// expect result: i64 2

// case: print and debug cannot be called as methods
"x".print()
// expect error: Syntax error: 'print' is a reserved keyword (line @-1, position 5)

// case: receiver literals
print(5.to_string()); // expect: 5
(-5).to_string()
// expect result: string "-5"

// case: missing comma in an argument list
foo(1 2)
// expect error: Syntax error: Expecting ')' to close the arguments list of this function call 'foo' (line @-1, position 7)

// case: functions can call each other and recurse mutually
fn is_even(n) { if n == 0 { true } else { is_odd(n - 1) } }
fn is_odd(n) { if n == 0 { false } else { is_even(n - 1) } }
is_even(10)
// expect result: bool true

// case: library methods change their receiver in place
let a = [1];
a.push(2);
let b = a;
b.push(3);
print(a); // expect: [1, 2]
b
// expect result: array [1, 2, 3]

// case: a mutating library method on a constant
const A = [1]; A.push(2);
// expect error: Non-pure method 'push' cannot be called on constant (line @-1, position 18)

// case: in function-call style a library function changes the variable it is given first
let a = [1];
push(a, 2);
let s = "  x  ";
trim(s);
let t = 5;
let u = take(t);
print(a); // expect: [1, 2]
print("[" + s + "]"); // expect: [x]
print(type_of(t)); // expect: ()
u
// expect result: i64 5

// case: the same for a variable that a closure captured
let a = [1];
let f = || a.len();
push(a, 2);
f.call()
// expect result: i64 2

// case: argument list must be closed at the end of the script
foo(1, 2
// expect error: Syntax error: Script is incomplete (line @+1, position 1)
