// Indexing arrays, strings, maps, integers (bit fields) and blobs; properties.

// case: array indexes, negative from the end
let a = [10, 20, 30];
print(a[0]); // expect: 10
print(a[-1]); // expect: 30
print(a[-3]); // expect: 10
a[1] = 99;
a
// expect result: array [10, 99, 30]

// case: array index out of range
let a = [1, 2, 3];
a[3]
// expect error: Array index 3 out of bounds: only 3 elements in array (line @-1, position 3)

// case: negative index out of range
let a = [1, 2, 3];
a[-4]
// expect error: Array index -4 out of bounds: only 3 elements in array (line @-1, position 3)

// case: wording for one element
let a = [1];
a[1]
// expect error: Array index 1 out of bounds: only 1 element in array (line @-1, position 3)

// case: wording for an empty array
let a = [];
a[0]
// expect error: Array index 0 out of bounds: array is empty (line @-1, position 3)

// case: non-integer array index
let a = [1];
a["x"]
// expect error: Data type incorrect: string (expecting i64) (line @-1, position 3)

// case: nested assignment through indexes and properties
let a = [1, #{b: [0, 0]}];
a[1].b[0] = 5;
a[1].c = "new";
a
// expect result: array [1, #{"b": [5, 0], "c": "new"}]

// case: compound assignment through indexes
let a = [1, [2, 3]];
a[1][0] += 40;
a[0] *= 7;
a
// expect result: array [7, [42, 3]]

// case: string indexing
let s = "héllo";
print(s[1]); // expect: é
print(s[-1]); // expect: o
print(s[1..3]); // expect: él
print("hello"[-3..-1]); // expect: ll
print("hello"[1..=2]); // expect: el
print("hello"[3..100]); // expect: lo
print("hello"[4..1]); // expect: 
type_of(s[0])
// expect result: string "char"

// case: string index out of range
let s = "abc";
s[3]
// expect error: String index 3 out of bounds: only 3 characters in string (line @-1, position 3)

// case: string character assignment
let s = "hello";
s[0] = 'j';
s[-1] = 'y';
print(s); // expect: jelly
s[1..=3] = "ELL";
s
// expect result: string "jELLy"

// case: map properties and index keys
let m = #{a: 1, "b c": 2, "": 3};
print(m.a); // expect: 1
print(m["b c"]); // expect: 2
print(m[""]); // expect: 3
print(m.missing); // expect: 
m.d = 4;
m["e"] = 5;
m
// expect result: map #{"": 3, "a": 1, "b c": 2, "d": 4, "e": 5}

// case: map properties are not methods
let m = #{a: 1};
print(type_of(m.len)); // expect: ()
m.len()
// expect result: i64 1

// case: a missing intermediate cannot be written through
let m = #{};
m.a.b = 1;
// expect error: No writable property 'b' - a setter is not registered for type '()' to handle 'i64' (line @-1, position 5)

// case: map index must be a string
let m = #{a: 1};
m[1]
// expect error: Data type incorrect: i64 (expecting string) (line @-1, position 3)

// case: duplicate map literal key
let m = #{a: 1, a: 2};
// expect error: Syntax error: Duplicated property for object map literal: a (line @-1, position 17)

// case: trailing comma in literals
let m = #{a: 1, b: 2,};
let a = [1, 2,];
m.len() + a.len()
// expect result: i64 4

// case: integers index as bit fields
let n = 0b101100;
print(n[2]); // expect: true
print(n[0]); // expect: false
print(n[2..4]); // expect: 3
print(n[2..=5]); // expect: 11
n[0] = true;
n
// expect result: i64 45

// case: indexing other types
let b = true;
b[0]
// expect error: Indexer unavailable: bool [i64] (line @-1, position 2)

// case: a value without an indexer is refused at the bracket
let f = 1.5;
let x = f [0];
// expect error: Indexer unavailable: f64 [i64] (line @-1, position 11)

// case: assigning through the index of a value without an indexer is refused at the bracket
let f = 1.5;
f[0] = 1;
// expect error: Indexer unavailable: f64 [i64] (line @-1, position 2)

// case: properties of strings, arrays and function pointers
print("héllo".len); // expect: 5
print([1, 2].len); // expect: 2
print(Fn("abs").name); // expect: abs
print(Fn("abs").is_anonymous); // expect: false
(|x| x).is_anonymous
// expect result: bool true

// case: unknown property on a non-map
let n = 5;
n.x
// expect error: Unknown property 'x' - a getter is not registered for type 'i64' (line @-1, position 3)

// case: no setter for a property
let s = "abc";
s.len = 5;
// expect error: No writable property 'len' - a setter is not registered for type 'string' to handle 'i64' (line @-1, position 3)

// case: type_of is not a property
let a = 1;
a.type_of
// expect error: Syntax error: 'type_of' is a reserved keyword (line @-1, position 3)

// case: assignment is a statement, not an expression
let x = 0;
let v = (x = 1);
// expect error: Syntax error: Expecting ')' for a matching ( in this expression (line @-1, position 12)

// case: calls cannot be assigned to
fn f() { 1 }
f() = 2;
// expect error: Syntax error: Expecting a variable or property access as the target of assignment (line @-1, position 1)

// case: indexing is a copy for reads
let a = [[1, 2]];
let inner = a[0];
inner[0] = 9;
a
// expect result: array [[1, 2]]
