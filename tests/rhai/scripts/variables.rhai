// let, const, shadowing and block scopes.

// case: let without a value is unit
let x;
x
// expect result: () ()

// case: shadowing may use the old value
let x = 1;
let x = x + 1;
{ let x = x * 10; print(x); } // expect: 20
x
// expect result: i64 2

// case: a block's variables vanish at its end, assignments to outer ones stay
let a = 1;
{ let b = 2; a = a + b; }
print(a); // expect: 3
b
// expect error: Variable not found: b (line @-1, position 1)

// case: reading an undefined variable is a runtime error
let y = 1;
z
// expect error: Variable not found: z (line @-1, position 1)

// case: assigning an undeclared variable is an error
y = 1;
// expect error: Variable not found: y (line @-1, position 1)

// case: constants cannot be assigned
const K = 5;
let q = 1; K = 6;
// expect error: Syntax error: Cannot assign to constant K (line @-1, position 12)

// case: constants can be shadowed by let
const K = 5;
let K = K + 1;
K
// expect result: i64 6

// case: const without a value
const C;
C
// expect result: () ()

// case: a constant's element cannot be changed either, when the assignment runs
const A = [1, 2];
print("before"); // expect: before
A[0] = 5;
// expect error: Cannot modify constant A (line @-1, position 1)

// case: an assignment into a constant that never runs is no error
const A = [1, 2];
if false { A[0] = 5; }
A
// expect result: array [1, 2]

// case: changing a constant's parts is a catchable error, for each form of target
const M = #{a: [1, 2]};
let caught = [];
try { M.a[1] = 3; } catch (e) { caught.push(e.message); }
try { M.b = 3; } catch (e) { caught.push(e.message); }
try { M["a"] += [5]; } catch (e) { caught.push(`${e.error} ${e.position}`); }
print(caught); // expect: ["Cannot modify constant M", "Cannot modify constant M", "ErrorAssignmentToConstant 7"]
M
// expect result: map #{"a": [1, 2]}

// case: global constants are visible in functions through global::
const LIMIT = 10;
let hidden = 3;
fn f() { global::LIMIT * 2 }
f()
// expect result: i64 20

// case: global let variables are not visible in functions
let x = 1;
fn f() { x }
f()
// expect error: Variable not found: x (line @-2, position 10)\nin call to function 'f' (line @-1, position 1)

// case: is_def_var
let here = 1;
print(is_def_var("here")); // expect: true
print(is_def_var("nowhere")); // expect: false
{ let inner = 2; print(is_def_var("inner")); } // expect: true
is_def_var("inner")
// expect result: bool false

// case: variable names are case-sensitive
let abc = 1;
let ABC = 2;
abc + ABC
// expect result: i64 3

// case: missing variable name
let = 5;
// expect error: Syntax error: Expecting name of a variable (line @-1, position 5)

// case: many statements
let s = 0;
s += 1; s += 1; s += 1; s += 1; s += 1; s += 1; s += 1; s += 1; s += 1; s += 1;
s
// expect result: i64 10

// case: eval runs in the current scope
let a = 2;
eval("let y = a * 5;");
eval("a += 1;");
print(a); // expect: 3
y + eval("y + 1")
// expect result: i64 21

// case: eval cannot define functions
eval("fn f() { 1 }")
// expect error: Syntax error: Function definitions must be at global level and cannot be inside a block or another function (line 1, position 1)\nin call to function 'eval' (line @-1, position 1)

// case: variables defined by eval vanish with their block
{ eval("let inner = 1;"); print(inner); } // expect: 1
is_def_var("inner")
// expect result: bool false
