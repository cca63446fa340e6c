// Statements as expressions, if, switch, loops, break values and what for can iterate.

// case: a block is worth its last statement, even with a semicolon
{ 40 + 2; }
// expect result: i64 42

// case: a block ending in let is unit
{ let a = 1; }
// expect result: () ()

// case: missing semicolon between statements
let a = 1 let b = 2;
// expect error: Syntax error: Expecting ';' to terminate this statement (line @-1, position 11)

// case: statements ending in a block need no semicolon
if true { 1 } let x = 2;
while false { } let y = 3;
x + y
// expect result: i64 5

// case: if as an expression
let a = 3;
let v = if a > 2 { "big" } else { "small" };
print(v); // expect: big
let w = if a > 5 { 1 };
print(type_of(w)); // expect: ()
let z = if a == 1 { 1 } else if a == 3 { 3 } else { 0 };
z
// expect result: i64 3

// case: if conditions need parentheses only optionally
if (1 < 2) { print("yes"); } // expect: yes

// case: if at statement start is a statement
let r = (if true { 1 } else { 2 }) + 1;
r
// expect result: i64 2

// case: non-boolean condition at run time
let n = 1;
if n { 1 }
// expect error: Data type incorrect: i64 (expecting bool) (line @-1, position 4)

// case: non-boolean literal condition
if 1 { 1 }
// expect error: Syntax error: Expecting a boolean expression, not a number (line @-1, position 4)

// case: switch with values, alternatives, guards, ranges and default
fn classify(v, flag) {
    switch v {
        1 => "one",
        2 | 3 => "two or three",
        4 if flag => "four when flag",
        5..10 => "five to nine",
        10..=20 if v % 2 == 0 => "even 10-20",
        _ => "anything else"
    }
}
print(classify(1, false)); // expect: one
print(classify(3, false)); // expect: two or three
print(classify(4, true)); // expect: four when flag
print(classify(4, false)); // expect: anything else
print(classify(7, false)); // expect: five to nine
print(classify(12, false)); // expect: even 10-20
print(classify(13, false)); // expect: anything else
print(classify("x", false)); // expect: anything else

// case: a case whose body is a block needs no comma before the next case
fn kind(t) {
    switch t {
        "tradi" | "traditional" => { let n = 2; `T${n}` }
        "multi" => "M",
        _ => { "?" }
    }
}
[kind("tradi"), kind("traditional"), kind("multi"), kind("x")]
// expect result: array ["T2", "T2", "M", "?"]

// case: a case after an expression body still needs its comma
switch 1 { 1 => 1 2 => 2 }
// expect error: Syntax error: Expecting ',' to separate the items of this switch block (line @-1, position 19)

// case: switch matches type and value
print(switch 1.0 { 1 => "int", _ => "other" }); // expect: other
print(switch 2.5 { 0..5 => "in", _ => "out" }); // expect: in
print(switch "b" { "a" => 1, "b" => 2 }); // expect: 2
print(switch 'c' { 'c' => "char" }); // expect: char
print(switch [1, 2] { [1, 2] => "arr", _ => "no" }); // expect: arr
print(switch () { () => "unit" }); // expect: unit
print(type_of(switch 9 { 1 => 1 })); // expect: ()
switch 5 { 5 => { print("block"); } 6 => 6 } // expect: block

// case: a later duplicate case never matches
switch 1 { 1 => "first", 1 => "second" }
// expect result: string "first"

// case: switch case values must be literals
let a = 1;
switch 1 { a => 1 }
// expect error: Syntax error: Expecting a literal expression (line @-1, position 12)

// case: a case stops being a literal at the operator joining literals
switch 3 { 1 + 2 => "three" }
// expect error: Syntax error: Expecting a literal expression (line @-1, position 14)

// case: a case stops being a literal at the first item that is not one
let b = 2;
switch [1, 2] { [1, b] => 1 }
// expect error: Syntax error: Expecting a literal expression (line @-1, position 21)

// case: default must be last
switch 1 { _ => 1, 2 => 2 }
// expect error: Syntax error: Default switch case must be the last (line @-1, position 12)

// case: a number after a range case
switch 1 { 1..3 => 1, 5 => 2 }
// expect error: Syntax error: Numeric switch case cannot follow a range case (line @-1, position 23)

// case: default cannot have a condition
switch 1 { _ if true => 1 }
// expect error: Syntax error: This switch case cannot have a condition (line @-1, position 14)

// case: while, loop, do-while and do-until
let i = 0;
while i < 5 { i += 1; }
print(i); // expect: 5
let n = 0;
loop { n += 1; if n == 3 { break; } }
print(n); // expect: 3
let d = 10;
do { d += 1; } while d < 5;
print(d); // expect: 11
let u = 0;
do { u += 2; } until u >= 6;
print(u); // expect: 6

// case: loops are expressions with break values
let r = for x in [1, 2, 3] { if x == 2 { break x * 100; } };
print(r); // expect: 200
let l = loop { break "out"; };
print(l); // expect: out
let w = while false { };
print(type_of(w)); // expect: ()

// case: continue
let s = 0;
for i in 0..10 { if i % 2 == 0 { continue; } s += i; }
s
// expect result: i64 25

// case: break outside a loop
break;
// expect error: Syntax error: Break statement should only be used inside a loop (line @-1, position 1)

// case: continue outside a loop
fn f() { continue; }
// expect error: Syntax error: Continue statement should only be used inside a loop (line @-1, position 10)

// case: break inside a nested function body is outside a loop
for i in 0..3 { let f = || { break; }; }
// expect error: Syntax error: Break statement should only be used inside a loop (line @-1, position 30)

// case: for with index, over arrays, strings and ranges
for (x, i) in ["a", "b"] { print(`${i}:${x}`); } // expect: 0:a
// expect: 1:b
for c in "hé" { print(c); } // expect: h
// expect: é
let t = 0;
for k in 1..=4 { t += k; }
print(t); // expect: 10

// case: stepped ranges
let out = [];
for i in range(0, 10, 3) { out += i; }
print(out); // expect: [0, 3, 6, 9]
let down = [];
for i in range(5, 0, -2) { down += i; }
print(down); // expect: [5, 3, 1]
let fl = [];
for x in range(0.0, 1.0, 0.25) { fl += x; }
print(fl); // expect: [0.0, 0.25, 0.5, 0.75]
let rr = [];
for i in range(1..8, 3) { rr += i; }
print(rr); // expect: [1, 4, 7]
let incl = [];
for i in range(1..=7, 3) { incl += i; }
print(incl); // expect: [1, 4, 7]

// case: step zero is an error
for i in range(0, 10, 0) { }
// expect error: step value cannot be zero\nin call to function 'range' (line @-1, position 10)

// case: the loop variable is a copy and does not outlive the loop
let arr = [1, 2, 3];
for x in arr { x *= 10; }
print(arr); // expect: [1, 2, 3]
x
// expect error: Variable not found: x (line @-1, position 1)

// case: a loop over a fresh array hands its items to the body; what the body keeps stays whole
fn make() { [#{n: 1, t: "x"}, #{n: 2, t: "y"}, [3, 4], "text"] }
let kept = [];
for v in make() { kept.push(v); }
print(kept); // expect: [#{"n": 1, "t": "x"}, #{"n": 2, "t": "y"}, [3, 4], "text"]
let seen = [];
for (v, i) in [[1], [2], [3]] { v.push(i); seen.push(v); }
print(seen); // expect: [[1, 0], [2, 1], [3, 2]]
let last = ();
for v in make() { last = v; }
print(last); // expect: text
let names = [];
for m in [#{a: 1}, #{a: 2}].map(|x| x) { m.a += 10; names.push(m.a); }
print(names); // expect: [11, 12]

// case: maps are not iterable
let m = #{a: 1};
for k in m { }
// expect error: For loop expects iterable type (line @-1, position 10)

// case: literal non-iterables are syntax errors
for k in 42 { }
// expect error: Syntax error: Expecting an iterable value, not a number (line @-1, position 10)

// case: literal maps are syntax errors too
for k in #{a: 1} { }
// expect error: Syntax error: Expecting an iterable value, not an object map (line @-1, position 10)

// case: return at top level ends the script
let a = 1;
if a == 1 { return "early"; }
"late"
// expect result: string "early"

// case: exit ends everything from any depth
fn deep() { exit(7); }
deep();
print("never");
// expect result: i64 7

// case: empty statements are fine
;;; let a = 1;;
a
// expect result: i64 1

// case: nested loops with break only leave the inner one
let hits = 0;
for i in 0..3 { for j in 0..3 { if j == 1 { break; } hits += 1; } }
hits
// expect result: i64 3

// case: switch cases may return, break or throw
fn pick(v) { switch v { 1 => return "one", 2 => throw "two", _ => () } "none" }
print(pick(1)); // expect: one
print(pick(3)); // expect: none
let n = 0;
for i in 0..10 { switch i { 3 => break, _ => { n += 1; } } }
n
// expect result: i64 3

// case: return leaves try and catch with its value
fn safe_int(t) { try { return parse_int(t); } catch { return -1; } }
fn first_int(list) { for t in list { try { return parse_int(t); } catch (e) { if t == "stop" { return e.error; } } } }
print(safe_int("42")); // expect: 42
print(first_int(["a", "7"])); // expect: 7
print(first_int(["stop", "7"])); // expect: ErrorArithmetic
[safe_int("42"), safe_int("x")]
// expect result: array [42, -1]

// case: break leaves try and catch with its value, in every kind of loop
let r = for t in ["a", "7", "9"] { try { let n = parse_int(t); break n * 2; } catch { } };
print(r); // expect: 14
let i = 0;
print(while true { i += 1; try { if i == 3 { break i * 10; } } catch { } }); // expect: 30
print(loop { try { throw 5; } catch (e) { break e + 1; } }); // expect: 6
let j = 0;
print(do { j += 1; try { if j == 4 { break "four"; } } catch { } } while j < 9); // expect: four
let k = 0;
do { k += 1; try { throw k; } catch (e) { if e == 2 { break; } } } until k > 5;
k
// expect result: i64 2

// case: continue leaves try and catch
let odd = [];
for t in [1, 2, 3, 4, 5] { try { if t % 2 == 0 { continue; } throw t; } catch (e) { odd.push(e); continue; } odd.push("never"); }
print(odd); // expect: [1, 3, 5]
let n = 0;
let seen = 0;
while n < 4 { n += 1; try { if n == 2 { continue; } } catch { } seen += 1; }
print(seen); // expect: 3
let m = 0;
let runs = 0;
loop { m += 1; if m > 5 { break; } try { throw m; } catch (e) { if e % 2 == 1 { continue; } } runs += 1; }
print(runs); // expect: 2
let d = 0;
let done = 0;
do { d += 1; try { if d < 3 { continue; } } catch { } done += 1; } while d < 5;
done
// expect result: i64 3

// case: a try that ends normally still has the value ()
fn f() { try { 5 } catch { 6 } }
f()
// expect result: () ()
