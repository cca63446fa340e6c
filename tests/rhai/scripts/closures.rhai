// Function pointers, curry, anonymous functions, closures capturing by shared reference, map methods.

// case: function pointers to script and library functions
fn dbl(x) { x * 2 }
let f = Fn("dbl");
print(f.call(21)); // expect: 42
print(call(f, 1)); // expect: 2
print(Fn("to_string").call(5)); // expect: 5
let g = dbl;
g.call(4)
// expect result: i64 8

// case: an invalid name is rejected at creation, at the name
Fn("1abc")
// expect error: Function not found: 1abc (line @-1, position 4)

// case: an invalid name given to a variable is rejected at the argument
let f = Fn("not a name");
// expect error: Function not found: not a name (line @-1, position 12)

// case: a missing function fails when called
let f = Fn("missing_fn");
f.call(1)
// expect error: Function not found: missing_fn (i64) (line @-1, position 3)

// case: a variable holding a pointer cannot be called directly
fn inc(x) { x + 1 }
let inc2 = Fn("inc");
inc2(1)
// expect error: Function not found: inc2 (i64) (line @-1, position 1)

// case: pointer properties and display
let f = Fn("dbl");
print(f.name); // expect: dbl
print(f.is_anonymous); // expect: false
print(f); // expect: Fn(dbl)
type_of(f)
// expect result: string "Fn"

// case: curry fixes leading arguments
fn add3(a, b, c) { a + b + c }
let f = Fn("add3").curry(1);
let g = curry(f, 2);
print(g.call(3)); // expect: 6
f.call(10, 20)
// expect result: i64 31

// case: calling with this bound
fn grow(n) { this += n; }
let x = 1;
x.call(Fn("grow"), 5);
x
// expect result: i64 6

// case: anonymous functions
let add = |a, b| a + b;
let sq = |x| { let y = x * x; y };
let k = || 7;
print(add.call(1, 2)); // expect: 3
print(sq.call(5)); // expect: 25
print(k.call()); // expect: 7
add.is_anonymous
// expect result: bool true

// case: wrong argument count for an anonymous function
let f = |x| x;
let sig = "";
try { f.call(1, 2); } catch (e) { sig = e.function; }
print(sig[0..5]); // expect: anon$
sig[21..100]
// expect result: string " (i64, i64)"

// case: closures capture by shared reference
let base = 1;
let add = |y| base + y;
base = 10;
add.call(1)
// expect result: i64 11

// case: closures can change captured variables
let n = 0;
let inc = || { n += 1; };
inc.call();
inc.call();
n
// expect result: i64 2

// case: closures keep captured locals alive
fn make() { let count = 0; || { count += 1; count } }
let c = make();
c.call();
c.call();
c.call()
// expect result: i64 3

// case: a closure captures when it is made: a variable missing then fails there
let f = || later;
let later = 5;
f.call()
// expect error: Variable not found: later (line @-3, position 12)

// case: a closure naming a variable of the calling scope inside a function fails when made
fn make() { || outside }
let outside = 1;
make()
// expect error: Variable not found: outside (line @-3, position 16)\nin call to function 'make' (line @-1, position 1)

// case: a for loop variable is one variable
let fs = [];
for i in 0..3 { fs += || i; }
let out = [];
for f in fs { out += f.call(); }
out
// expect result: array [2, 2, 2]

// case: a let inside the loop body is fresh per iteration
let fs = [];
for i in 0..3 { let j = i; fs += || j; }
let out = [];
for f in fs { out += f.call(); }
out
// expect result: array [0, 1, 2]

// case: while loop counter shared by closures
let fs = [];
let i = 0;
while i < 3 { fs += || i; i += 1; }
let out = [];
for f in fs { out += f.call(); }
out
// expect result: array [3, 3, 3]

// case: is_shared after capture
let a = 1;
let b = 2;
let f = || a;
print(is_shared(a)); // expect: true
print(is_shared(b)); // expect: false
print(b.is_shared()); // expect: false
a.is_shared()
// expect result: bool true

// case: nested closures capture through the outer one
let x = 1;
let outer = || { let inner = || x * 10; inner.call() };
x = 4;
outer.call()
// expect result: i64 40

// case: closures passed to functions
fn apply(f, v) { f.call(v) }
let k = 3;
apply(|v| v * k, 5)
// expect result: i64 15

// case: map methods bind this to the map
let o = #{count: 1, bump: |n| { this.count += n; this.count }};
print(o.bump(5)); // expect: 6
o.count
// expect result: i64 6

// case: calling a map property that is not a pointer
let o = #{a: 1};
o.a(2)
// expect error: Function not found: a (map, i64) (line @-1, position 3)

// case: call! runs in the caller's scope
fn set_flag() { flag = true; }
let flag = false;
call!(Fn("set_flag"));
flag
// expect result: bool true

// case: shadowing a captured variable does not affect the closure
let x = 1;
let f = || x;
let x = 100;
f.call()
// expect result: i64 1

// case: a closure body without braces is one statement, an assignment too
let a = [10, 20];
a.for_each(|i| this += i);
a
// expect result: array [10, 21]

// case: a captured variable cannot be the closure's own this
let x = 1;
let f = || { this + x };
x.call(f)
// expect error: Data race detected on variable 'x'

// case: a string is not called as a function pointer
"abs".call(-1)
// expect error: Data type incorrect: i64 (expecting Fn) (line @-1, position 12)

// case: a closure that grows the array or map holding the element a method works on: both changes stay
fn grow(f) { f.call(); this.v = 2; }
fn bump(f) { f.call(); this.v += 1; }
let m = #{x: #{v: 1}};
let f = || { for i in 0..200 { m["k" + i] = i; } };
m.x.grow(f);
let a = [#{v: 1}];
let g = || { for i in 0..200 { a.push(i); } };
a[0].grow(g);
print(`${m.len()} ${m.x.v} ${m.k199} ${a.len()} ${a[0].v} ${a[200]}`); // expect: 201 2 199 201 2 199
fn set_v() { this.v = 5; }
let n = #{x: [1], y: #{v: 1}};
n.x.push(3);
n.y.set_v();
print(n); // expect: #{"x": [1, 3], "y": #{"v": 5}}
let m = #{list: [1, 2, 3], total: 0};
m.list.for_each(|i| { m.total += this; m["seen" + this] = i; });
print(m); // expect: #{"list": [1, 2, 3], "seen1": 0, "seen2": 1, "seen3": 2, "total": 6}
fn push_after(f) { f.call(); this.push(0); }
let big = #{};
for i in 0..300 { big["k" + (i * 7 % 300)] = [i]; }
let grow_big = || { for i in 0..50 { big["new" + i] = i; } };
big.k5.push_after(grow_big);
print(`${big.len()} ${big.k5} ${big.new49}`); // expect: 350 [215, 0] 49
let r = #{x: #{v: 1}};
let drop_x = || r.remove("x");
r.x.bump(drop_x);
print(r); // expect: #{}
