// Arrays: positions (negative from the end), parts, and the "m" functions that change the array.

// case: get and set, out-of-range positions give () or are ignored
let a = [10, 20, 30];
print(a.get(0)); // expect: 10
print(a.get(-1)); // expect: 30
print(a.get(3) == ()); // expect: true
print(a.get(-4) == ()); // expect: true
a.set(-2, 99);
a.set(5, 1);
a.set(-9, 1);
a
// expect result: array [10, 99, 30]

// case: length and emptiness
let a = [];
print(a.len); // expect: 0
print(a.is_empty); // expect: true
print([1].is_empty()); // expect: false
[1, 2].len()
// expect result: i64 2

// case: push, append and += change the array
let a = [1];
let r = a.push(2);
print(r == ()); // expect: true
a.append([3, 4]);
a += 5;
a += [6];
a
// expect result: array [1, 2, 3, 4, 5, 6]

// case: insert at positions, negative before the end, past the end appends
let a = [1, 2, 3];
a.insert(0, "a");
a.insert(-1, "b");
a.insert(100, "c");
a.insert(-100, "d");
a
// expect result: array ["d", "a", 1, 2, "b", 3, "c"]

// case: insert into an empty array
let a = [];
a.insert(5, 1);
a
// expect result: array [1]

// case: pop, shift and remove answer the removed element or ()
let a = [1, 2, 3, 4];
print(a.pop()); // expect: 4
print(a.shift()); // expect: 1
print(a.remove(-1)); // expect: 3
print(a.remove(5) == ()); // expect: true
print(a); // expect: [2]
let e = [];
print(e.pop() == ()); // expect: true
e.shift() == ()
// expect result: bool true

// case: clear, truncate, chop, pad, reverse
let a = [1, 2, 3, 4, 5];
a.truncate(3);
print(a); // expect: [1, 2, 3]
a.chop(2);
print(a); // expect: [2, 3]
a.pad(4, 0);
print(a); // expect: [2, 3, 0, 0]
a.pad(1, 9);
print(a); // expect: [2, 3, 0, 0]
a.reverse();
print(a); // expect: [0, 0, 3, 2]
a.chop(0);
print(a); // expect: []
let b = [1, 2];
b.truncate(-1);
print(b); // expect: []
let c = [1];
c.clear();
c
// expect result: array []

// case: extract copies a part
let a = [1, 2, 3, 4, 5];
print(a.extract(3)); // expect: [4, 5]
print(a.extract(-2)); // expect: [4, 5]
print(a.extract(1, 2)); // expect: [2, 3]
print(a.extract(-10, 2)); // expect: [1, 2]
print(a.extract(9)); // expect: []
print(a.extract(1, -1)); // expect: []
print(a.extract(1..3)); // expect: [2, 3]
print(a.extract(1..=3)); // expect: [2, 3, 4]
print(a.extract(3..1)); // expect: []
a
// expect result: array [1, 2, 3, 4, 5]

// case: splice replaces a part
let a = [1, 2, 3, 4, 5];
a.splice(1, 2, ["x"]);
print(a); // expect: [1, "x", 4, 5]
a.splice(1..=1, []);
print(a); // expect: [1, 4, 5]
a.splice(10, 1, [9]);
print(a); // expect: [1, 4, 5, 9]
a.splice(-1, 0, [8]);
a
// expect result: array [1, 4, 5, 8, 9]

// case: split keeps the front and answers the rest
let a = [1, 2, 3, 4];
print(a.split(1)); // expect: [2, 3, 4]
print(a); // expect: [1]
let b = [1, 2, 3, 4];
print(b.split(-1)); // expect: [4]
print(b.split(10)); // expect: []
b
// expect result: array [1, 2, 3]

// case: drain and retain by position answer the removed part
let a = [1, 2, 3, 4, 5];
print(a.drain(1, 2)); // expect: [2, 3]
print(a); // expect: [1, 4, 5]
print(a.drain(1..10)); // expect: [4, 5]
print(a); // expect: [1]
let b = [1, 2, 3, 4, 5];
print(b.retain(1, 2)); // expect: [1, 4, 5]
print(b); // expect: [2, 3]
let c = [1, 2, 3, 4, 5];
print(c.retain(-2..=10)); // expect: []
c.retain(3..=3);
c
// expect result: array [4]

// case: contains, in and index_of use ==
let a = [1, 2.0, "x", [3]];
print(a.contains(2)); // expect: true
print(a.contains("2")); // expect: false
print([3] in a); // expect: true
print(a.index_of("x")); // expect: 2
print(a.index_of(9)); // expect: -1
print([1, 2, 1].index_of(1, 1)); // expect: 2
print([1, 2, 1].index_of(1, -1)); // expect: 2
[1, 2, 1].index_of(1, 5)
// expect result: i64 -1

// case: calling an m function on a constant array
const A = [1];
A.push(2);
// expect error: Non-pure method 'push' cannot be called on constant (line @-1, position 3)

// case: a wrong argument type
[1].insert("a", 2)
// expect error: Function not found: insert (array, &str | ImmutableString | String, i64) (line @-1, position 5)

// case: the array size limit applies to library growth
let a = [1, 2];
a.pad(100, 0);
// options: --max-array-size 10
// expect error: Size of array/BLOB too large (line @-2, position 3)
