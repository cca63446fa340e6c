// Types, type_of, and the display and debug forms of every value.

// case: type names
print(type_of(1)); // expect: i64
print(type_of(1.0)); // expect: f64
print(type_of(true)); // expect: bool
print(type_of('c')); // expect: char
print(type_of("s")); // expect: string
print(type_of([])); // expect: array
print(type_of(#{})); // expect: map
print(type_of(())); // expect: ()
print(type_of(Fn("abs"))); // expect: Fn
print(type_of(|| 1)); // expect: Fn
print(type_of(1..5)); // expect: range
print(type_of(1..=5)); // expect: range=
print(5.type_of()); // expect: i64

// case: display forms
print(42); // expect: 42
print(1.0); // expect: 1.0
print("hi"); // expect: hi
print('c'); // expect: c
print(true); // expect: true
print(()); // expect: 
print([1, "a", 'c', 1.5]); // expect: [1, "a", c, 1.5]
print(#{b: "x", a: 1}); // expect: #{"a": 1, "b": "x"}
print(Fn("abs")); // expect: Fn(abs)
print(1..5); // expect: 1..5
print(1..=5); // expect: 1..=5
print([[1, 2], #{a: ()}, "q\"t"]); // expect: [[1, 2], #{"a": ()}, "q\"t"]

// case: debug forms
debug(42); // expect debug: 42 @ @:1
debug("hi"); // expect debug: "hi" @ @:1
debug('c'); // expect debug: c @ @:1
debug(()); // expect debug: () @ @:1
debug([1, "a"]); // expect debug: [1, "a"] @ @:1
debug("tab\there"); // expect debug: "tab\there" @ @:1

// case: to_string and to_debug
print(to_string(1.5) + "|" + to_debug("x")); // expect: 1.5|"x"
print(to_debug('c')); // expect: c

// case: the debug form escapes controls, combining marks and characters that print nothing
print(to_debug("i\u0307stanbul")); // expect: "i\u{307}stanbul"
print(to_debug("x\u200by")); // expect: "x\u{200b}y"
print(to_debug("\u0001\u007f\u0085\u00ad\ufeff")); // expect: "\u{1}\u{7f}\u{85}\u{ad}\u{feff}"
print(to_debug("a\u00a0b\u2028\ue000")); // expect: "a\u{a0}b\u{2028}\u{e000}"
print(to_debug("é 日本 \U0001F600 \"q\" \\")); // expect: "é 日本 😀 \"q\" \\"
print(["x\u0301"]); // expect: ["x\u{301}"]
print(to_debug('\u0301') == "\u0301"); // expect: true

// case: a closure displays with its generated name
let f = |x| x;
let s = f.to_string();
print(s.len()); // expect: 25
print(s[0..8]); // expect: Fn(anon$

// case: float display
print(0.0); // expect: 0.0
print(-0.0); // expect: 0.0
print(1e13); // expect: 1e13
print(1e14); // expect: 1e14
print(9999999827968.0); // expect: 9999999827968.0
print(1.5e-14); // expect: 1.5e-14
print(-2.5e20); // expect: -2.5e20
print(3.0); // expect: 3.0
print(0.1 + 0.2); // expect: 0.30000000000000004
print(123456789012.5); // expect: 123456789012.5
print(1.0 / 0.0); // expect: inf
print(-1.0 / 0.0); // expect: -inf
print(0.0 / 0.0); // expect: NaN
print(0.001); // expect: 0.001

// case: float debug
debug(1000000000000000.0); // expect debug: 1000000000000000.0 @ @:1
debug(123.0); // expect debug: 123.0 @ @:1
debug(1e16); // expect debug: 1e16 @ @:1
debug(1e-5); // expect debug: 1e-5 @ @:1
debug(-0.0); // expect debug: -0.0 @ @:1
debug(0.0001); // expect debug: 0.0001 @ @:1

// case: map keys are kept in byte order
let m = #{b:1, B:2, "ä":3, a:4, "_":5, "1":6};
m
// expect result: map #{"1": 6, "B": 2, "_": 5, "a": 4, "b": 1, "ä": 3}

// case: keys that share their beginning, and keys past ASCII, in byte order; lookups find each
let m = #{ab: 1, a: 2, "aé": 3, "aä": 4, "a€": 5, aa: 6, "a𐍈": 7, "": 8};
print(m.keys()); // expect: ["", "a", "aa", "ab", "aä", "aé", "a€", "a𐍈"]
print(`${m[""]} ${m.a} ${m.aa} ${m["aé"]} ${m["a€"]} ${m["a𐍈"]}`); // expect: 8 2 6 3 5 7
print(`[${m["b"]}|${m["ä"]}|${m["A"]}|${m["a€x"]}]`); // expect: [|||]

let a = [1, 2];
let b = a;
b[0] = 99;
print(a); // expect: [1, 2]
print(b); // expect: [99, 2]
let m = #{x: 1};
let n = m;
n.x = 2;
print(m.x); // expect: 1

// case: strings are values too
let s = "abc";
let t = s;
t += "d";
print(s); // expect: abc
print(t); // expect: abcd

// case: the result line shows the debug form
"text"
// expect result: string "text"

// case: unit result
let x = 1;
// expect result: () ()

// case: maps made by one literal change apart: a value, a new key, a removed key
let maps = [];
for i in 0..4 { maps.push(#{b: i, a: "x", "é": [i]}); }
maps[0].b = 10;
maps[1].c = 1;
maps[2].remove("a");
maps[3]["é"].push(7);
print(maps); // expect: [#{"a": "x", "b": 10, "é": [0]}, #{"a": "x", "b": 1, "c": 1, "é": [1]}, #{"b": 2, "é": [2]}, #{"a": "x", "b": 3, "é": [3, 7]}]
print(`${maps[1] == #{"é": [1], c: 1, a: "x", b: 1}} ${maps[0] == maps[1]}`); // expect: true false
let m = maps[0];
m.nested = #{z: 1, y: #{x: 2}};
m.nested.y.w = 3;
print(m.nested); // expect: #{"y": #{"w": 3, "x": 2}, "z": 1}
print(maps[0].len()); // expect: 3

// case: a large map built out of order and emptied in another keeps byte order throughout
let m = #{};
for i in 0..600 { m["k" + ((i * 37) % 600)] = i; }
print(`${m.len()} ${m.keys()[0]} ${m.keys()[1]} ${m.keys()[599]} ${m.k100}`); // expect: 600 k0 k1 k99 100
for i in 0..600 { if i % 3 != 0 { m.remove("k" + i); } }
print(`${m.len()} ${m.keys().extract(0, 4)} ${m.k300} ${"k301" in m}`); // expect: 200 ["k0", "k102", "k105", "k108"] 300 false
m.retain(|k, v| v % 2 == 0);
let n = m;
n.drain(|k, v| k < "k5");
print(`${m.len()} ${n.len()} ${n.keys()[0]} ${to_json(#{b: 1, a: 2})}`); // expect: 100 25 k504 {"a":2,"b":1}
