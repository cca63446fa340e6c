// Strings: lengths in characters, queries, letter case, and the "m" functions that change the string and
// answer ().

// case: lengths count characters, bytes count UTF-8
let s = "héllo wörld";
print(s.len); // expect: 11
print(s.len()); // expect: 11
print(s.bytes); // expect: 13
print("".is_empty); // expect: true
print("a".is_empty()); // expect: false
"😀x".len
// expect result: i64 2

// case: get and set by character position, negative from the end
let s = "héllo";
print(s.get(1)); // expect: é
print(s.get(-1)); // expect: o
print(s.get(5) == ()); // expect: true
print(s.get(-6) == ()); // expect: true
s.set(-1, 'ö');
s.set(1, 'e');
s.set(9, 'x');
s
// expect result: string "hellö"

// case: contains, starts_with, ends_with
let s = "Grüße";
print(s.contains("üß")); // expect: true
print(s.contains('ß')); // expect: true
print(s.contains("")); // expect: true
print(s.starts_with("Gr")); // expect: true
print(s.ends_with("ße")); // expect: true
print(s.starts_with('G')); // expect: true
print(s.ends_with('e')); // expect: true
print("GC7B".ends_with('B')); // expect: true
print("GC7B".starts_with('B')); // expect: false
print("".ends_with("")); // expect: true
print("ü" in s); // expect: true
s.starts_with("x")
// expect result: bool false

// case: to_upper and to_lower answer new strings with full Unicode mapping
let s = "Straße";
print(s.to_upper()); // expect: STRASSE
print(s); // expect: Straße
print("ÄÖÜ İ".to_lower().len()); // expect: 6
print('ä'.to_upper()); // expect: Ä
print('ß'.to_upper()); // expect: ß
"ΣΑΣ".to_lower()
// expect result: string "σας"

// case: make_upper and make_lower change strings and chars in place
let s = "abc";
let r = s.make_upper();
print(r == ()); // expect: true
let c = 'Q';
c.make_lower();
print(c); // expect: q
s
// expect result: string "ABC"

// case: trim changes the string and answers ()
let s = " \t hi there \n";
let t = s.trim();
print(t == ()); // expect: true
print(`[${s}]`); // expect: [hi there]
let u = "\u3000x\u00a0";
u.trim();
u
// expect result: string "x"

// case: pad appends up to a length in characters, never shortens
let s = "x";
s.pad(4, "yz");
print(s); // expect: xyzy
s.pad(2, '-');
print(s); // expect: xyzy
let e = "é";
e.pad(3, 'ü');
print(e); // expect: éüü
e.pad(10, "");
e
// expect result: string "éüü"

// case: truncate keeps the first characters
let s = "héllo";
s.truncate(2);
print(s); // expect: hé
s.truncate(10);
print(s); // expect: hé
s.truncate(-1);
s
// expect result: string ""

// case: replace changes all occurrences, with strings or chars
let s = "a-b-c";
s.replace("-", "+");
print(s); // expect: a+b+c
s.replace('+', 'ü');
s.replace("ü", "");
s
// expect result: string "abc"

// case: replace with a char and a string mixed
let s = "ab";
s.replace('a', "xyz");
s.replace("b", 'q');
s
// expect result: string "xyzq"

// case: remove drops every occurrence
let s = "banana";
s.remove("an");
print(s); // expect: ba
let t = "ääbä";
t.remove('ä');
t
// expect result: string "b"

// case: pop removes the last character or the last n as a string
let s = "héllo";
print(s.pop()); // expect: o
print(s.pop(2)); // expect: ll
print(s); // expect: hé
print(s.pop(10)); // expect: hé
print(s.pop() == ()); // expect: true
s.pop(0)
// expect result: string ""

// case: clear and append
let s = "ab";
s.append('c');
s.append(12);
s.append([1]);
print(s); // expect: abc12[1]
s.clear();
s
// expect result: string ""

// case: to_chars and to_blob
print("hé".to_chars()); // expect: [h, é]
"hé".to_blob()
// expect result: blob [68c3a9]

// case: there is no join for strings nor for arrays
["a", "b"].join(",")
// expect error: Function not found: join (array, &str | ImmutableString | String) (line @-1, position 12)

// case: calling an m function on a constant string
const S = "abc";
S.trim();
// expect error: Non-pure method 'trim' cannot be called on constant (line @-1, position 3)

// case: a string function with a wrong argument type
"abc".pad("x", 3)
// expect error: Function not found: pad (&str | ImmutableString | String, &str | ImmutableString | String, i64) (line @-1, position 7)
