// Library functions are called alike as f(x, …) and as x.f(…); wrong argument types give the engine's
// "Function not found" text in either style, positioned at the function name.

// case: function-call style of library functions
print(sub_string("héllo", 1, 3)); // expect: éll
print(index_of("abc", 'c')); // expect: 2
print(filter([1, 2, 3], |x| x > 1)); // expect: [2, 3]
print(keys(#{b: 1, a: 2})); // expect: ["a", "b"]
print(to_hex(255)); // expect: ff
print(max(1, 2)); // expect: 2
print(contains([1, 2], 2)); // expect: true
print(get_bit(4, 2)); // expect: true
parse_json("[1]")
// expect result: array [1]

// case: method-call style of the same functions
print("héllo".sub_string(1, 3)); // expect: éll
print([1, 2, 3].filter(|x| x > 1)); // expect: [2, 3]
print(#{b: 1, a: 2}.keys()); // expect: ["a", "b"]
print(255.to_hex()); // expect: ff
1.max(2)
// expect result: i64 2

// case: not found in function-call style lists every argument
sub_string(1, 2, 3)
// expect error: Function not found: sub_string (i64, i64, i64) (line @-1, position 1)

// case: not found in method-call style puts the receiver first
let x = 1.5;
x.sub_string(2)
// expect error: Function not found: sub_string (f64, i64) (line @-1, position 3)

// case: not found is catchable with its signature
try { [1].reduce(5); } catch (e) { print(e.error); print(e.function); }
// expect: ErrorFunctionNotFound
// expect: reduce (array, i64)

// case: a script function of the same name takes precedence over the library
fn trim(s) { "script" }
trim("  x  ")
// expect result: string "script"
