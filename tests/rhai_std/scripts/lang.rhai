// take, value tags, range properties, timestamps and sleep.

// case: take answers the value and leaves () behind
let x = [1, 2];
let y = x.take();
print(y); // expect: [1, 2]
x == ()
// expect result: bool true

// case: take on a constant is refused
const K = 1;
K.take()
// expect error: Non-pure method 'take' cannot be called on constant (line @-1, position 3)

// case: tags are carried with copies of a value
let x = 42;
print(x.tag); // expect: 0
x.tag = 7;
let y = x;
print(tag(y)); // expect: 7
y.set_tag(-3);
print(y.tag()); // expect: -3
x.tag
// expect result: i64 7

// case: a tag must fit 32 bits
let x = 1;
x.set_tag(3000000000);
// expect error: 3000000000 is too large to fit into a tag (must be between -2147483648 and 2147483647) (line @-1, position 3)

// case: range properties
let r = 2..5;
let q = 2..=5;
print(r.start); // expect: 2
print(q.end()); // expect: 5
print(r.is_exclusive); // expect: true
print(q.is_inclusive()); // expect: true
print((3..3).is_empty); // expect: true
print((3..=3).is_empty); // expect: false
print((5..0).is_empty); // expect: true
print(r.contains(5)); // expect: false
print(q.contains(5)); // expect: true
5 in q
// expect result: bool true

// case: timestamps, elapsed seconds and arithmetic
let t = timestamp();
sleep(0.02);
let e = t.elapsed;
print(e >= 0.02 && e < 5.0); // expect: true
print(type_of(t)); // expect: timestamp
let later = t + 2;
print(later - t); // expect: 2.0
print(type_of(elapsed(t))); // expect: f64
later > t
// expect result: bool true

// case: sleep with zero, negative and integer seconds returns
sleep(0);
sleep(-1);
sleep(-0.5);
sleep(0.0)
// expect result: () ()

// case: get_fn_metadata_list describes the script's functions
fn area(w, h) { w * h }
private fn helper() { 1 }
fn area(s) { s * s }
print(get_fn_metadata_list("area", 2)); // expect: [#{"access": "public", "is_anonymous": false, "name": "area", "params": ["w", "h"]}]
print(get_fn_metadata_list("helper")[0].access); // expect: private
print(get_fn_metadata_list("nope")); // expect: []
get_fn_metadata_list().filter(|f| !f.is_anonymous).map(|f| f.name)
// expect result: array ["area", "area", "helper"]
