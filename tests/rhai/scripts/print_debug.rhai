// print and debug.

// case: print uses the display form, debug the debug form with the call's position
let a = "hi";
print(a); // expect: hi
  debug(a); // expect debug: "hi" @ @:3
print(); // expect: 
debug(); // expect debug:  @ @:1

// case: print and debug return unit
let r = print("x"); // expect: x
type_of(r)
// expect result: string "()"

// case: debug of a map
debug(#{a: [1, 'c', "s"]}); // expect debug: #{"a": [1, c, "s"]} @ @:1

// case: print cannot be called as a method
1.debug()
// expect error: Syntax error: 'debug' is a reserved keyword (line @-1, position 3)
