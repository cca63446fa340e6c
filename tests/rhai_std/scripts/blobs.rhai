// Blobs: construction, bytes as integers 0–255, parts, and numbers and text in byte ranges.

// case: construction and display
print(blob()); // expect: []
print(blob(3)); // expect: [000000]
print(blob(2, 0x1ff)); // expect: [ffff]
print(blob(-1).len()); // expect: 0
type_of(blob())
// expect result: string "blob"

// case: get and set read and store the low byte, bad positions give 0 or are ignored
let b = blob(3, 1);
b.set(0, 0x141);
b.set(-1, 255);
b.set(7, 9);
print(b.get(0)); // expect: 65
print(b.get(-1)); // expect: 255
print(b.get(3)); // expect: 0
b
// expect result: blob [4101ff]

// case: push, append, insert, pad
let b = blob();
b.push(1);
b.append(2);
b.append(blob(1, 3));
b.append("A");
b.append('é');
b.insert(0, 0xaa);
b.insert(-1, 0xbb);
b.pad(10, 0xee);
b
// expect result: blob [aa01020341c3bba9eeee]

// case: pop, shift and remove answer the byte, 0 when there is none
let b = blob(1, 7);
b.push(8);
b.push(9);
print(b.pop()); // expect: 9
print(b.shift()); // expect: 7
print(b.remove(-1)); // expect: 8
print(b.pop()); // expect: 0
b.remove(3)
// expect result: i64 0

// case: contains, to_array, as_string, iteration
let b = "hé".to_blob();
print(b.contains(0x68)); // expect: true
print(b.contains(300)); // expect: false
print(b.to_array()); // expect: [104, 195, 169]
print(b.as_string()); // expect: hé
let sum = 0;
for x in b { sum += x; }
sum
// expect result: i64 468

// case: parts work as for arrays
let b = blob(5, 0);
for i in 0..5 { b.set(i, i); }
print(b.extract(1, 2)); // expect: [0102]
print(b.extract(-2)); // expect: [0304]
print(b.extract(1..=3)); // expect: [010203]
let c = b;
print(c.drain(0, 2)); // expect: [0001]
print(c); // expect: [020304]
let d = b;
print(d.retain(1..3)); // expect: [000304]
let e = b;
print(e.split(3)); // expect: [0304]
e.splice(0, 1, blob(2, 9));
print(e); // expect: [09090102]
e.truncate(3);
e.chop(2);
e.reverse();
e
// expect result: blob [0109]

// case: integers in little and big endian
let b = blob(8, 0);
b.write_le(0, 8, 0x0102030405060708);
print(b); // expect: [0807060504030201]
print(b.parse_le_int(0, 8) == 0x0102030405060708); // expect: true
print(b.parse_le_int(0, 2)); // expect: 1800
print(b.parse_be_int(0, 8) == 0x0807060504030201); // expect: true
b.write_be(0..2, 0x0102030405060708);
print(b); // expect: [0102060504030201]
print(b.parse_le_int(10, 2)); // expect: 0
b.parse_le_int(0..=1)
// expect result: i64 513

// case: floats in little and big endian
let b = blob(8);
b.write_le(0, 8, 1.5);
print(b.parse_le_float(0, 8)); // expect: 1.5
b.write_be(0, 8, -2.25);
print(b.parse_be_float(0..8)); // expect: -2.25
b.parse_le_float(0, 0)
// expect result: f64 0.0

// case: text written into a byte range
let b = blob(6, 0x2e);
b.write_utf8(1, 3, "héllo");
print(b); // expect: [2e68c3a92e2e]
b.write_ascii(0..6, "añb");
b
// expect result: blob [6162c3a92e2e]

// case: a wrong argument type
blob(2).push("x")
// expect error: Function not found: push (blob, &str | ImmutableString | String) (line @-1, position 9)
