// Strings by character position: index_of, sub_string, crop, split, split_rev, chars.

// case: index_of answers character positions or -1
let s = "hé, hé!";
print(s.index_of("hé")); // expect: 0
print(s.index_of('é')); // expect: 1
print(s.index_of("hé", 1)); // expect: 4
print(s.index_of('!', -1)); // expect: 6
print(s.index_of("hé", -3)); // expect: 4
print(s.index_of("x")); // expect: -1
print(s.index_of("hé", 7)); // expect: -1
print(s.index_of("")); // expect: 0
s.index_of('h', -100)
// expect result: i64 0

// case: sub_string with start and length, negative start from the end, clamped
let s = "äbcdé";
print(s.sub_string(1, 3)); // expect: bcd
print(s.sub_string(-2)); // expect: dé
print(s.sub_string(-2, 1)); // expect: d
print(s.sub_string(-10, 2)); // expect: äb
print(s.sub_string(3, 100)); // expect: dé
print(s.sub_string(5).len()); // expect: 0
print(s.sub_string(1, 0).len()); // expect: 0
print(s.sub_string(1, -2).len()); // expect: 0
s.sub_string(2)
// expect result: string "cdé"

// case: sub_string with ranges
let s = "äbcdé";
print(s.sub_string(1..3)); // expect: bc
print(s.sub_string(1..=3)); // expect: bcd
print(s.sub_string(3..1).len()); // expect: 0
print(s.sub_string(-2..2)); // expect: äb
s.sub_string(2..=100)
// expect result: string "cdé"

// case: crop keeps only a part, in place
let s = "äbcdé";
s.crop(1, 2);
print(s); // expect: bc
let t = "äbcdé";
t.crop(-2);
print(t); // expect: dé
let u = "äbcdé";
u.crop(1..=2);
print(u); // expect: bc
let v = "abc";
v.crop(5);
v
// expect result: string ""

// case: split on white space drops empty parts
"  one \t two\n\nthree  ".split()
// expect result: array ["one", "two", "three"]

// case: split on a delimiter keeps empty parts
print("a,,b".split(",")); // expect: ["a", "", "b"]
print("a,b,".split(',')); // expect: ["a", "b", ""]
print("".split(",")); // expect: [""]
print("a=>b=>c".split("=>")); // expect: ["a", "b", "c"]
"abc".split("")
// expect result: array ["", "a", "b", "c", ""]

// case: split with a maximum number of parts
print("a,b,c,d".split(",", 2)); // expect: ["a", "b,c,d"]
print("a,b,c".split(',', 0)); // expect: ["a,b,c"]
"a,b".split(",", 10)
// expect result: array ["a", "b"]

// case: split at a character position
print("héllo".split(2)); // expect: ["hé", "llo"]
print("héllo".split(-1)); // expect: ["héll", "o"]
print("héllo".split(0)); // expect: ["héllo", ""]
print("héllo".split(-9)); // expect: ["", "héllo"]
"héllo".split(99)
// expect result: array ["héllo", ""]

// case: split_rev works from the end
print("a,b,c".split_rev(",")); // expect: ["c", "b", "a"]
print("a,b,c".split_rev(",", 2)); // expect: ["c", "a,b"]
print("a::b".split_rev(':')); // expect: ["b", "", "a"]
"aaa".split_rev("aa")
// expect result: array ["", "a"]

// case: chars iterates characters, whole or in part
let out = [];
for c in "héllo".chars() { out.push(c); }
for c in "héllo".chars(-2) { out.push(c); }
for c in "héllo".chars(1, 2) { out.push(c); }
for c in "héllo".chars(3..5) { out.push(c); }
print(out.len()); // expect: 11
print(type_of("ab".chars())); // expect: range
out
// expect result: array [h, é, l, l, o, l, o, é, l, l, o]

// case: chars as a property
let n = 0;
for c in "xyz".chars { n += 1; }
n
// expect result: i64 3

// case: sub_string with a wrong argument type
"abc".sub_string("1")
// expect error: Function not found: sub_string (&str | ImmutableString | String, &str | ImmutableString | String) (line @-1, position 7)

// case: empty strings
let e = "";
print(e.sub_string(0).len()); // expect: 0
print(e.sub_string(-1, 5).len()); // expect: 0
print(e.index_of("")); // expect: -1
print("x".index_of("")); // expect: 0
print(e.index_of("", 0)); // expect: -1
print(e.index_of('a')); // expect: -1
print(e.split()); // expect: [""]
print("   ".split()); // expect: []
print(" a  b ".split()); // expect: ["a", "b"]
print(e.split(3)); // expect: ["", ""]
print(e.split_rev(",")); // expect: [""]
print(e.to_chars()); // expect: []
e.crop(0, 1);
print(e.pop() == ()); // expect: true
e.trim();
e
// expect result: string ""

// case: characters outside the basic plane count as one each
let s = "a😀b😀c";
print(s.len()); // expect: 5
print(s.index_of("b")); // expect: 2
print(s.index_of('😀', 2)); // expect: 3
print(s.sub_string(1, 3)); // expect: 😀b😀
print(s.split('😀')); // expect: ["a", "b", "c"]
print(s.get(-2)); // expect: 😀
s.crop(-2);
s
// expect result: string "😀c"

// case: extra arguments find no function
"abc".trim(1)
// expect error: Function not found: trim (&str | ImmutableString | String, i64) (line @-1, position 7)
