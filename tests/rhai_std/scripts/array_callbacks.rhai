// Array functions that take a function pointer, a closure or a function name; callbacks get the element
// and, when they take it, the index.

// case: filter and map with closures, pointers and names
fn big(x) { x > 2 }
let a = [1, 2, 3, 4];
print(a.filter(|x| x % 2 == 0)); // expect: [2, 4]
print(a.filter(Fn("big"))); // expect: [3, 4]
print(a.filter("big")); // expect: [3, 4]
print(a.filter(|x, i| i > 2)); // expect: [4]
print(a.map(|x| x * x)); // expect: [1, 4, 9, 16]
print(a.map(|x, i| `${i}:${x}`)); // expect: ["0:1", "1:2", "2:3", "3:4"]
print(a.map(Fn("to_string"))); // expect: ["1", "2", "3", "4"]
a
// expect result: array [1, 2, 3, 4]

// case: a closure without parameters sees the element as this
[1, 2, 3].map(|| this * 10)
// expect result: array [10, 20, 30]

// case: curried pointers and captured variables
let limit = 2;
let a = [1, 2, 3];
print(a.filter(|x| x > limit)); // expect: [3]
let add = |n, x| x + n;
a.map(add.curry(100))
// expect result: array [101, 102, 103]

// case: a predicate answering a non-bool counts as false
[1, 2, 3].filter(|x| 1)
// expect result: array []

// case: an error inside a closure propagates with the closure's frame only
[1, 2].map(|x| x / 0)
// expect error: Division by zero: 1 / 0\nin closure call (line @-1, position 8)

// case: a callback with the wrong number of parameters is not found, inside the library call
try { [1].map(|a, b, c| a); } catch (e) {
    print(e.error); // expect: ErrorInFunctionCall
    print(e.message.starts_with("Function not found: anon$")); // expect: true
    print(e.message.contains(" (i64) (line ") && e.message.ends_with("\nin call to function 'map'")); // expect: true
}

// case: reduce and reduce_rev, without an initial value the first accumulator is ()
let a = [1, 2, 3];
print(a.reduce(|sum, x| sum + x, 0)); // expect: 6
print(a.reduce(|sum, x| if sum == () { x } else { sum * x })); // expect: 6
print(a.reduce(|s, x| s + x, "")); // expect: 123
print(a.reduce_rev(|s, x| s + x, "")); // expect: 321
print(a.reduce(|s, x, i| s + i, 0)); // expect: 3
print([].reduce(|s, x| s + x) == ()); // expect: true
a.reduce_rev(|s, x, i| s + `${i}`, "")
// expect result: string "210"

// case: some and all
let a = [1, 2, 3];
print(a.some(|x| x > 2)); // expect: true
print(a.some(|x| x > 3)); // expect: false
print(a.all(|x| x > 0)); // expect: true
print(a.all(|x| x > 1)); // expect: false
print([].all(|x| false)); // expect: true
[].some(|x| true)
// expect result: bool false

// case: find, find_map and index_of with predicates and start positions
let a = [5, 8, 12, 3];
print(a.find(|x| x > 6)); // expect: 8
print(a.find(|x| x > 6, 2)); // expect: 12
print(a.find(|x| x > 6, -1) == ()); // expect: true
print(a.find(|x| x > 100) == ()); // expect: true
print(a.find_map(|x| if x > 6 { x * 2 })); // expect: 16
print(a.find_map(|x| if x > 6 { x * 2 }, 3) == ()); // expect: true
print(a.index_of(|x| x < 5)); // expect: 3
print(a.index_of(|x| x > 6, 2)); // expect: 2
a.index_of(|x| x > 100)
// expect result: i64 -1

// case: drain and retain with predicates answer the removed elements
let a = [1, 2, 3, 4, 5];
print(a.drain(|x| x % 2 == 0)); // expect: [2, 4]
print(a); // expect: [1, 3, 5]
print(a.retain(|x, i| i != 1)); // expect: [3]
a
// expect result: array [1, 5]

// case: for_each binds each element to this and writes changes back; its parameter is the index
let a = [10, 20];
a.for_each(|i| { this += i; });
print(a); // expect: [10, 21]
let b = [1, 2];
b.for_each(|| { this *= 3; });
b
// expect result: array [3, 6]

// case: zip pairs up to the shorter array
let a = [1, 2, 3];
print(a.zip([10, 20], |x, y| x + y)); // expect: [11, 22]
a.zip(["a", "b", "c"], |x, y, i| `${x}${y}${i}`)
// expect result: array ["1a0", "2b1", "3c2"]

// case: a number in place of a callback is not found
[1].filter(1)
// expect error: Function not found: filter (array, i64) (line @-1, position 5)

// case: a missing function named by a string
[1].filter("nope")
// expect error: Function not found: nope (i64, i64) (line @-1, position 5)\nin call to function 'filter' (line @-1, position 5)

// case: for_each with named functions: a script method with the index, a library m function without
fn bump(i) { this += i; }
let a = [1, 2];
a.for_each(Fn("bump"));
print(a); // expect: [1, 3]
let b = ["a", "b"];
b.for_each("make_upper");
b
// expect result: array ["A", "B"]

// case: an error deep inside a named callback is not retried with the index
fn inner() { print("ran"); nope(1); }
fn calls() { inner(); }
[1].for_each(Fn("calls"));
// expect: ran
// expect error: Function not found: nope (i64) (line @-4, position 28)\nin call to function 'inner' (line @-3, position 14)\nin call to function 'calls' (line @-2, position 5)\nin call to function 'for_each' (line @-2, position 5)
