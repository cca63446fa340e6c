// Object maps: keys in byte order, lookups, merging, callbacks and JSON.

// case: keys and values follow the byte order of the keys
let m = #{b: 1, B: 2, "ä": 3, a: 4, "_": 5, "1": 6};
print(m.keys()); // expect: ["1", "B", "_", "a", "b", "ä"]
m.values()
// expect result: array [6, 2, 5, 4, 1, 3]

// case: len and is_empty are methods; the property reads a key
let m = #{a: 1};
print(m.len()); // expect: 1
print(m.is_empty()); // expect: false
print(#{}.is_empty()); // expect: true
m.len == ()
// expect result: bool true

// case: contains, get and in
let m = #{a: 1, "b c": ()};
print(m.contains("a")); // expect: true
print(m.contains("b c")); // expect: true
print("z" in m); // expect: false
print(m.get("a")); // expect: 1
m.get("zz") == ()
// expect result: bool true

// case: keys must be strings
let m = #{a: 1};
m.contains(1)
// expect error: Function not found: contains (map, i64) (line @-1, position 3)

// case: set, remove and clear
let m = #{a: 1};
m.set("b", 2);
print(m); // expect: #{"a": 1, "b": 2}
print(m.remove("a")); // expect: 1
print(m.remove("a") == ()); // expect: true
print(m); // expect: #{"b": 2}
m.clear();
m
// expect result: map #{}

// case: mixin overwrites, fill_with only adds missing keys, + makes a new map
let m = #{a: 1, b: 2};
m.mixin(#{b: 20, c: 30});
print(m); // expect: #{"a": 1, "b": 20, "c": 30}
m.fill_with(#{a: 100, d: 4});
print(m); // expect: #{"a": 1, "b": 20, "c": 30, "d": 4}
let n = m + #{a: 0};
print(n.a); // expect: 0
m += #{e: 5};
m.len()
// expect result: i64 5

// case: filter and map get the key and the value
let m = #{a: 1, b: 2, c: 3};
print(m.filter(|k, v| v > 1)); // expect: #{"b": 2, "c": 3}
print(m.filter(|k, v| k == "a")); // expect: #{"a": 1}
print(m.map(|k, v| `${k}${v}`)); // expect: #{"a": "a1", "b": "b2", "c": "c3"}
m.filter(|k| this > 2)
// expect result: map #{"c": 3}

// case: drain and retain answer the removed entries
let m = #{a: 1, b: 2, c: 3};
print(m.drain(|k, v| v == 2)); // expect: #{"b": 2}
print(m); // expect: #{"a": 1, "c": 3}
print(m.retain(|k, v| k == "c")); // expect: #{"a": 1}
m
// expect result: map #{"c": 3}

// case: to_json is compact, sorted, with null for ()
#{b: [1, 2.5, true, ()], a: "x\"y", c: #{}}.to_json()
// expect result: string "{\"a\":\"x\\\"y\",\"b\":[1,2.5,true,null],\"c\":{}}"

// case: to_json escapes control characters and keeps other text
let m = #{"k\n": "tab\there", u: "ü€"};
m.to_json()
// expect result: string "{\"k\\n\":\"tab\\there\",\"u\":\"ü€\"}"

// case: sounder than the language on purpose: a char is a JSON string, surrogate pairs decode, arrays are read
print(#{c: 'x', s: ['é']}.to_json()); // expect: {"c":"x","s":["é"]}
print(parse_json(`{"e": "\ud83d\ude00"}`) == #{e: "😀"}); // expect: true
parse_json(`[1, {"a": []}]`)
// expect result: array [1, #{"a": []}]

// case: parse_json makes maps, arrays, i64 and f64, and () for null
let v = parse_json(`{"a": [1, 2.5, -3e2, true, null], "b": {"c": "x\u00e9\n"}, "d": 9007199254740993}`);
print(type_of(v.a[0])); // expect: i64
print(v.a[2]); // expect: -300.0
print(v.a[4] == ()); // expect: true
print(v.b.c.len()); // expect: 3
print(v.d); // expect: 9007199254740993
v.a
// expect result: array [1, 2.5, -300.0, true, ()]

// case: parse_json round trip
let m = #{list: [1, "two", #{x: ()}], n: -0.5};
parse_json(m.to_json()) == m
// expect result: bool true

// case: parse_json takes a comma after the last item, as the language's literals do
print(parse_json(`{"a": 1,}`)); // expect: #{"a": 1}
print(parse_json(`{"a": [1, 2,], "b": {"c": true,},}`)); // expect: #{"a": [1, 2], "b": #{"c": true}}
parse_json(`[1,]`)
// expect result: array [1]

// case: parse_json takes one comma after the last item, not two
parse_json(`{"a": 1,,}`)
// expect error: Syntax error: Invalid JSON: expected a key at byte 9 (line @-1, position 1)

// case: parse_json wants the closing brace after a nested map
parse_json(`{"a": {}`)
// expect error: Syntax error: Invalid JSON: expected '}' at byte 9 (line @-1, position 1)

// case: parse_json of bad text
parse_json("{\"a\": }")
// expect error: Syntax error: Invalid JSON: unexpected character at byte 7 (line @-1, position 1)

// case: maps are not sortable and not iterable by the library
let m = #{a: 1};
m.sort()
// expect error: Function not found: sort (map) (line @-1, position 3)
