// throw, try/catch, what catch receives, the function-call chain and uncatchable errors.

// case: uncaught throw
throw "boom";
// expect error: Runtime error: boom (line @-1, position 1)

// case: throwing unit or an empty string
throw;
// expect error: Runtime error (line @-1, position 1)

// case: throwing an empty string
throw "";
// expect error: Runtime error (line @-1, position 1)

// case: thrown values use the display form
throw #{code: 7};
// expect error: Runtime error: #{"code": 7} (line @-1, position 1)

// case: catch receives the thrown value
let got = ();
try { throw 42; } catch (e) { got = e; }
got
// expect result: i64 42

// case: thrown values arrive unwrapped from inside functions
fn fail(x) { throw x * 2; }
let got = ();
try { fail(21); } catch (e) { got = e; }
got
// expect result: i64 42

// case: try is a statement whose value is unit
{ try { 5 } catch { 6 } }
// expect result: () ()

// case: try cannot be used as an expression
let v = try { 1 } catch { 2 };
// expect error: Syntax error: Unexpected 'try' (line @-1, position 9)

// case: catch without a variable
let ran = false;
try { throw 1; } catch { ran = true; }
ran
// expect result: bool true

// case: engine errors arrive as maps
let got = ();
try { nope(1); } catch (e) { got = e; }
got
// expect result: map #{"error": "ErrorFunctionNotFound", "function": "nope (i64)", "line": @-2, "message": "Function not found: nope (i64)", "position": 7}

// case: arithmetic error map has no position at top level
let got = ();
let z = 0;
try { 1 / z; } catch (e) { got = e; }
got
// expect result: map #{"error": "ErrorArithmetic", "message": "Division by zero: 1 / 0"}

// case: errors inside functions arrive wrapped
fn inner() { let a = [1]; a[5] }
let got = ();
try { inner(); } catch (e) { got = e; }
print(got.error); // expect: ErrorInFunctionCall
print(got.function); // expect: inner
print(got.source); // expect: 
print(got.line == 62); // expect: true
print(got.message == "Array index 5 out of bounds: only 1 element in array (line 60, position 29)\nin call to function 'inner'"); // expect: true
got.position
// expect result: i64 7

// case: variable-not-found map
let got = ();
try { missing; } catch (e) { got = e; }
got.variable
// expect result: string "missing"

// case: rethrow with a bare throw
let seen = [];
try {
    try { throw "first"; } catch (e) { seen += e; throw; }
} catch (e2) { seen += e2; }
seen
// expect result: array ["first", "first"]

// case: throwing a new value from catch
let seen = ();
try {
    try { throw 1; } catch (e) { throw e + 1; }
} catch (e2) { seen = e2; }
seen
// expect result: i64 2

// case: the function-call chain, outermost last
fn inner() { throw "deep"; }
fn outer() { inner() }
outer()
// expect error: Runtime error: deep (line @-3, position 14)\nin call to function 'inner' (line @-2, position 14)\nin call to function 'outer' (line @-1, position 1)

// case: closures say closure call
let f = |x| x / 0;
f.call(1)
// expect error: Division by zero: 1 / 0\nin closure call (line @-1, position 3)

// case: an error inside a callback of a library function carries its call line
fn three(x) { if x == 3 { throw "drei"; } true }
let a = [1, 2, 3];
a.filter(Fn("three"))
// expect error: Runtime error: drei (line @-3, position 27)\nin call to function 'three' (line @-1, position 3)\nin call to function 'filter' (line @-1, position 3)

// case: a closure's error in map ends with the closure's line, without one for map
[1, 0].map(|x| 1 / x)
// expect error: Division by zero: 1 / 0\nin closure call (line @-1, position 8)

// case: a closure's property error in map points into the closure
let a = [1, 2];
a.map(|x| x.foo)
// expect error: Unknown property 'foo' - a getter is not registered for type 'i64' (line @-1, position 13)\nin closure call (line @-1, position 3)

// case: a named function's error under a closure keeps both lines, and none for the library call
fn half(x) { x.foo }
[0].map(|x| half(x))
// expect error: Unknown property 'foo' - a getter is not registered for type 'i64' (line @-2, position 16)\nin call to function 'half' (line @-1, position 13)\nin closure call (line @-1, position 5)

// case: a caught callback error is the thrown value
let r = "";
try { [1].reduce(|acc, x| { throw "weg" }, 0); } catch (e) { r = e; }
r
// expect result: string "weg"

// case: a method that assigns this, called on a constant, cannot modify it
fn bump() { this += 1; }
const L = 5;
L.bump();
// expect error: Cannot modify constant  (line @-3, position 13)\nin call to function 'bump' (line @-1, position 3)

// case: a method that assigns a property of this on a constant map fails; reading this works
fn set_x() { this.x = 2; }
fn twice() { this.x * 2 }
const M = #{x: 1};
let r = M.twice();
let m = "";
try { M.set_x(); } catch (e) { m = e.message; }
[r, m]
// expect result: array [2, "Cannot modify constant  (line @-7, position 14)\nin call to function 'set_x'"]

// case: a method on a variable still changes it
fn bump() { this += 1; }
let v = 5;
v.bump();
v
// expect result: i64 6

// case: function not found lists the argument types
nope(1, "a", 2.0, [], #{}, (), 'c', true)
// expect error: Function not found: nope (i64, &str | ImmutableString | String, f64, array, map, (), char, bool) (line @-1, position 1)

// case: zero-argument signature
nope()
// expect error: Function not found: nope () (line @-1, position 1)

// case: method calls report the method name position
"abc".retain(1)
// expect error: Function not found: retain (&str | ImmutableString | String, i64) (line @-1, position 7)

// case: too many operations cannot be caught
let caught = false;
try { loop { } } catch { caught = true; }
// expect error: Too many operations (line @-1, position 12)

// case: stack overflow cannot be caught and is not wrapped
fn down(n) { down(n + 1) }
try { down(0); } catch { print("caught"); }
// expect error: Stack overflow (line @-1, position 7)

// case: syntax errors inside eval are caught as an error of the eval call
try { eval("let = ;"); } catch (e) { print(e.error); print(e.message.split("\n")); }
// expect: ErrorInFunctionCall
// expect: ["Syntax error: Expecting name of a variable (line 1, position 5)", "in call to function 'eval'"]

// case: an uncaught syntax error inside eval names the eval call
eval("let = ;")
// expect error: Syntax error: Expecting name of a variable (line 1, position 5)\nin call to function 'eval' (line @-1, position 1)

// case: data too large cannot be caught
// options: --max-string-size 10
let s = "12345";
try { s += "678901"; } catch { print("caught"); }
// expect error: Length of string too large (line @-1, position 9)

// case: errors in catch blocks propagate
try { throw 1; } catch (e) { throw "again"; }
// expect error: Runtime error: again (line @-1, position 30)

// case: the catch variable is local to the catch block
try { throw 1; } catch (err) { }
err
// expect error: Variable not found: err (line @-1, position 1)

// case: try inside a loop lets break through
let n = 0;
for i in 0..10 { try { if i == 3 { break; } n += 1; } catch { } }
n
// expect result: i64 3

// case: the map caught for an index error carries index and length
let a = [1, 2];
try { a[5] } catch (e) { print(e); }
// expect: #{"error": "ErrorArrayBounds", "index": 5, "length": 2, "line": @-1, "message": "Array index 5 out of bounds: only 2 elements in array", "position": 9}
try { "abc"[5] } catch (e) { print(e); }
// expect: #{"error": "ErrorStringBounds", "index": 5, "length": 3, "line": @-1, "message": "String index 5 out of bounds: only 3 characters in string", "position": 13}
let s = "";
try { s[-1] = 'x'; } catch (e) { print([e.index, e.length]); } // expect: [-1, 0]

// case: the caught map's property is the property's name
let n = 1;
let names = [];
try { n.foo } catch (e) { names.push(e.property); }
try { n.bar = 2; } catch (e) { names.push(e.property); }
names
// expect result: array ["foo", "bar"]

// case: the map caught for a wrong type carries the actual and the requested type
let n = 1;
try { if n { } } catch (e) { print(e); }
// expect: #{"actual": "i64", "error": "ErrorMismatchDataType", "line": @-1, "message": "Data type incorrect: i64 (expecting bool)", "position": 10, "requested": "bool"}
let a = [1];
try { a["x"] } catch (e) { print([e.actual, e.requested, e.type]); } // expect: ["string", "i64", ()]

// case: an overflow in a compound assignment carries the operator's position
let t = 9223372036854775807;
t += 1000;
// expect error: Addition overflow: 9223372036854775807 + 1000 (line @-1, position 3)
