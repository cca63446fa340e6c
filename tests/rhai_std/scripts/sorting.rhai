// Sorting in place and as a copy, comparators, stability, and dropping consecutive duplicates.

// case: sort changes the array and answers ()
let a = [3, 1, 2];
let r = a.sort();
print(r == ()); // expect: true
a
// expect result: array [1, 2, 3]

// case: homogeneous arrays of each sortable type
let f = [2.5, -1.0, 0.5];
f.sort();
print(f); // expect: [-1.0, 0.5, 2.5]
let s = ["pear", "Apple", "äpfel", "apple"];
s.sort();
print(s); // expect: ["Apple", "apple", "pear", "äpfel"]
let c = ['b', 'a'];
c.sort();
print(c); // expect: [a, b]
let b = [true, false, true];
b.sort();
print(b); // expect: [false, true, true]
let u = [(), ()];
u.sort();
u
// expect result: array [(), ()]

// case: mixed element types cannot be sorted
let a = [1, "a"];
a.sort();
// expect error: Function not found: elements of different types cannot be sorted (line @-1, position 3)

// case: integers and floats together count as different types
let a = [1, 2.0];
try { a.sort(); } catch (e) { print(e.error); }
// expect: ErrorFunctionNotFound

// case: sort_desc and the sorted copies order and order_desc
let a = [2, 3, 1];
print(a.order()); // expect: [1, 2, 3]
print(a.order_desc()); // expect: [3, 2, 1]
print(a); // expect: [2, 3, 1]
a.sort_desc();
a
// expect result: array [3, 2, 1]

// case: a comparator answering an integer
let a = [3, 10, 1];
a.sort(|x, y| y - x);
print(a); // expect: [10, 3, 1]
a.sort_by(|x, y| x - y);
print(a); // expect: [1, 3, 10]
print(a.order(|x, y| y - x)); // expect: [10, 3, 1]
a.order_by(|x, y| x - y)
// expect result: array [1, 3, 10]

// case: a comparator answering a bool counts true as less
let a = [1, 3, 2];
a.sort(|x, y| x > y);
a
// expect result: array [3, 2, 1]

// case: sorting with a comparator is stable
let people = [#{n: "a", age: 30}, #{n: "b", age: 20}, #{n: "c", age: 30}, #{n: "d", age: 20}];
people.sort(|x, y| x.age - y.age);
people.map(|p| p.n)
// expect result: array ["b", "d", "a", "c"]

// case: sort without a comparator is stable for equal floats
let a = [1.0, 1.0000000000000002, 0.5];
a.sort();
a
// expect result: array [0.5, 1.0, 1.0000000000000002]

// case: comparator errors and other answers count as equal
let a = [3, 1, 2];
a.sort(|x, y| x / 0);
print(a); // expect: [3, 1, 2]
a.sort(|x, y| "no");
print(a); // expect: [3, 1, 2]
a.sort(|x, y| { throw "boom"; });
a
// expect result: array [3, 1, 2]

// case: the operation limit inside a comparator is not swallowed
let a = [];
for i in 0..200 { a.push(200 - i); }
a.sort(|x, y| { let n = 0; while n < 1000 { n += 1; } x - y });
// options: --max-operations 100000
// expect error: Too many operations (line @-2, position 3)

// case: a comparator named by a string
fn by_len(x, y) { x.len() - y.len() }
let a = ["ccc", "a", "bb"];
a.sort("by_len");
a
// expect result: array ["a", "bb", "ccc"]

// case: dedup drops consecutive duplicates only
let a = [1, 1, 2, 1, 1.0, 3, 3];
a.dedup();
print(a); // expect: [1, 2, 1, 3]
let b = ["a", "A", "b", "B", "b"];
b.dedup(|x, y| x.to_upper() == y.to_upper());
print(b); // expect: ["a", "b"]
let c = [1, 2, 4, 5, 9];
c.dedup(|kept, next| next - kept == 1);
c
// expect result: array [1, 4, 9]

// case: sorting 0 or 1 elements never looks at the types
let a = [#{}];
a.sort();
a
// expect result: array [#{}]

// case: a constant array can be ordered but not sorted
const A = [2, 1];
print(A.order()); // expect: [1, 2]
A.sort();
// expect error: Non-pure method 'sort' cannot be called on constant (line @-1, position 3)
