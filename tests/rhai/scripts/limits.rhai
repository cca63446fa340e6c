// Limits: operations, call levels, expression depth and data sizes (rhai-run defaults: 5,000,000
// operations, 32 call levels, depth 64 at top level and 32 in functions, sizes unlimited).

// case: an endless loop runs out of operations
let i = 0;
loop { i += 1; }
// expect error: Too many operations (line @-1, position 10)

// case: operations are counted per iteration
// options: --max-operations 7000
let i = 0;
while i < 1000 { i += 1; }
i
// expect result: i64 1000

// case: the same loop with a smaller budget
// options: --max-operations 5000
let i = 0;
while i < 1000 { i += 1; }
i
// expect error: Too many operations (line @-2, position 20)

// case: a for loop costs about three operations per round
// options: --max-operations 3100
let s = 0;
for i in 0..1000 { s += i; }
s
// expect result: i64 499500

// case: 32 nested calls work
fn down(n) { if n == 0 { return 0; } down(n - 1) }
down(31)
// expect result: i64 0

// case: the 33rd nested call overflows the stack
fn down(n) { if n == 0 { return 0; } down(n - 1) }
down(32)
// expect error: Stack overflow (line @-1, position 1)

// case: call levels can be set
// options: --max-call-levels 5
fn down(n) { if n == 0 { return 0; } down(n - 1) }
down(5)
// expect error: Stack overflow (line @-1, position 1)

// case: 31 nested parentheses at top level
(((((((((((((((((((((((((((((((1)))))))))))))))))))))))))))))))
// expect result: i64 1

// case: 32 nested parentheses are too complex
((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))
// expect error: Syntax error: Expression exceeds maximum complexity (line @-1, position 32)

// case: 14 nested parentheses in a function
fn f() { ((((((((((((((1)))))))))))))) }
f()
// expect result: i64 1

// case: 15 nested parentheses in a function are too complex
fn f() { (((((((((((((((1))))))))))))))) }
// expect error: Syntax error: Expression exceeds maximum complexity (line @-1, position 24)

// case: 20 nested ifs
if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { 1 } } } } } } } } } } } } } } } } } } } }
// expect result: i64 1

// case: 21 nested ifs are too complex
if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { 1 } } } } } } } } } } } } } } } } } } } } }
// expect error: Syntax error: Expression exceeds maximum complexity (line @-1, position 211)

// case: 9 nested ifs in a function
fn f() { if true { if true { if true { if true { if true { if true { if true { if true { if true { 1 } } } } } } } } } }
f()
// expect result: i64 1

// case: 10 nested ifs in a function are too complex
fn f() { if true { if true { if true { if true { if true { if true { if true { if true { if true { if true { 1 } } } } } } } } } } }
// expect error: Syntax error: Expression exceeds maximum complexity (line @-1, position 110)

// case: 20 nested arrays
let a = [[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]];
1
// expect result: i64 1

// case: 21 nested arrays are too complex
[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]
// expect error: Syntax error: Expression exceeds maximum complexity (line @-1, position 22)

// case: a flat chain of 62 additions
1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1
// expect result: i64 63

// case: a flat chain of 63 additions is too complex
1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1
// expect error: Syntax error: Expression exceeds maximum complexity (line @-1, position 253)

// case: 28 additions in a function
fn f() { 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 }
f()
// expect result: i64 29

// case: 29 additions in a function are too complex
fn f() { 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 }
// expect error: Syntax error: Expression exceeds maximum complexity (line @-1, position 126)

// case: a chain of 100 && is too complex
true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true && true
// expect error: Syntax error: Expression exceeds maximum complexity (line @-1, position 505)

// case: many statements are fine
let x = 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x += 1;
x
// expect result: i64 501

// case: string literal longer than the limit
// options: --max-string-size 5
let s = "123456";
// expect error: Syntax error: Length of string exceeds the maximum limit (5) (line @-1, position 9)

// case: string grown past the limit at run time
// options: --max-string-size 5
let s = "123";
s += "456";
// expect error: Length of string too large (line @-1, position 3)

// case: concatenation past the limit
// options: --max-string-size 5
let s = "123";
let t = s + "456";
// expect error: Length of string too large (line @-1, position 11)

// case: array literal larger than the limit
// options: --max-array-size 3
let a = [1, 2, 3, 4];
// expect error: Syntax error: Size of array literal exceeds the maximum limit (3) (line @-1, position 19)

// case: nested arrays add up
// options: --max-array-size 10
let a = [[1, 2, 3], [4, 5, 6], [7, 8, 9]];
// expect error: Size of array/BLOB too large (line @-1, position 9)

// case: a nested literal past the limit is refused at the call it is handed to
// options: --max-array-size 10
let a = [[1, 2, 3], [4, 5, 6], [7, 8, 9]];
let n = "abc".len();
a.len()
// expect error: Size of array/BLOB too large (line @-1, position 3)

// case: a too large value returned by a function is refused at the method called on it
// options: --max-array-size 10
fn nine() { [[1, 2, 3], [4, 5, 6], [7, 8, 9]] }
let x = 1;
nine().len() 
// expect error: Size of array/BLOB too large (line @-1, position 8)

// case: a second literal past the limit is refused where it is built
// options: --max-array-size 10
let a = [[1, 2, 3], [4, 5, 6], [7, 8, 9]];
let b = [a, a];
// expect error: Size of array/BLOB too large (line @-1, position 9)

// case: a nested map literal past the limit is refused at the call it is handed to
// options: --max-map-size 3
let m = #{a: #{x: 1, y: 2}, b: #{z: 3}};
m.keys()
// expect error: Size of object map too large (line @-1, position 3)

// case: arrays grown at run time
// options: --max-array-size 3
let a = [1, 2, 3];
a += 4;
// expect error: Size of array/BLOB too large (line @-1, position 3)

// case: map literal larger than the limit
// options: --max-map-size 2
let m = #{a: 1, b: 2, c: 3};
// expect error: Syntax error: Number of properties in object map literal exceeds the maximum limit (2) (line @-1, position 23)

// case: maps grown at run time, with no call taking them afterwards
// options: --max-map-size 2
let m = #{a: 1, b: 2};
m.c = 3;
// expect error: Size of object map too large (line @-1, position 3)

// case: a map grown past the limit by assignments is refused at the next call that takes it
// options: --max-map-size 3
let m = #{};
for i in 0..5 { m["k" + i] = i; }
m.d = 1;
let other = [1, 2];
print(other.len()); // expect: 2
m.len()
// expect error: Size of object map too large (line @-1, position 3)

// case: a grown map handed to a script function is refused at that call
// options: --max-map-size 1
fn size(x) { x.len() }
let m = #{a: 1};
m.b = 2;
size(m)
// expect error: Size of object map too large (line @-1, position 1)

// case: within the limits
// options: --max-string-size 6 --max-array-size 3 --max-map-size 2
let s = "123456";
let a = [1, 2, 3];
let m = #{a: 1, b: 2};
s.len() + a.len() + m.len()
// expect result: i64 11

// case: very deeply nested data is freed without exhausting the stack
let a = [];
for i in 0..300000 { a = [a]; }
a = ();
1
// expect result: i64 1

// case: very deeply nested data cannot be printed or compared
let a = [];
for i in 0..3000 { a = [a]; }
a == a
// expect error: Data nested too deeply

// case: an array grown inside another counts against the limit
// options: --max-array-size 50
let a = [[1]];
for i in 0..100 { a[0].push(i); }
// expect error: Size of array/BLOB too large (line @-1, position 24)

// case: pushing the same array again and again adds up its items
// options: --max-array-size 50
let inner = [1];
let a = [inner];
for i in 0..100 { a.push(inner); }
// expect error: Size of array/BLOB too large (line @-1, position 21)

// case: appending and += keep counting after many pushes
// options: --max-array-size 1000
let a = [];
for i in 0..400 { a.push(i); }
a.append([[1, 2], [3]]);
a += [1, 2, 3];
for i in 0..600 { a += i; }
// expect error: Size of array/BLOB too large (line @-1, position 21)

// case: an item replaced by index counts what it holds, not what it held
// options: --max-array-size 4
let a = [0, 0];
for i in 0..100 { a[0] = [1, 2]; }
a[1] = [3];
// expect error: Size of array/BLOB too large (line @-1, position 2)

// case: map entries set by index or property count once each
// options: --max-map-size 3
let m = #{a: 1};
for i in 0..50 { m.b = #{}; m["a"] = 2; }
m.c = #{x: 1};
// expect error: Size of object map too large (line @-1, position 3)

// case: strings replaced inside a map keep the count right
// options: --max-string-size 6
let m = #{a: "xyz"};
for i in 0..20 { m.a = "abcdef"; }
m.b = "";
m.a = "abc";
m.b = "defg";
// expect error: Length of string too large (line @-1, position 3)
