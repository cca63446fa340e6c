// The run: output channel, errors with their lines, limits, the result's members.

// case: an empty script succeeds and changes nothing
// expect result: success true
// expect result: changedGcCodes []
// expect result: cachesUpdated 0
// expect result: error null
// expect result: errorLine null

// case: print, debug with its line and log of any value
print("hallo"); // expect: hallo
debug("text"); // expect: [Zeile @] "text"
log(42); // expect: 42
log(()); // expect: 
log([1, "a"]); // expect: [1, "a"]
print("zwei\nZeilen"); // expect: zwei\nZeilen

// case: log of a float is the logarithm and writes nothing
let x = log(100.0);
print(x);
// expect: 2.0

// case: a syntax error names its line, output empty
let a = 1;
let b = ;
// expect error: Syntax error: Unexpected ';' (line @-1, position 9)
// expect result: errorLine @-2
// expect result: output []

// case: a runtime error after output keeps the output and its line
print("vorher");
throw "kaputt";
// expect: vorher
// expect error: Runtime error: kaputt (line @-2, position 1)

// case: an error inside a script function carries the call chain
fn inner() { throw "tief"; }
inner();
// expect error: Runtime error: tief (line @-2, position 14)\nin call to function 'inner' (line @-1, position 1)
// expect result: errorLine @-2

// case: an endless loop ends with the operation limit
loop { }
// expect error: Too many operations (line @-1, position 6)

// case: recursion deeper than 32 calls overflows the stack
fn down(n) { if n > 0 { down(n - 1) } }
down(32);
// expect error: Stack overflow (line @-1, position 1)

// case: recursion of 31 levels works
fn down(n) { if n > 0 { down(n - 1) } }
down(31);
// expect result: success true

// case: a return at the top level succeeds
print("a");
return;
print("b");
// expect: a

// case: a dry run succeeds and reports dryRun
// options: dry-run
// expect result: success true
// expect result: dryRun true

// case: growing a string without end meets the size cap, uncatchable
let s = "x";
try { loop { s += s; } } catch (e) { print("gefangen"); }
// expect error: Length of string too large (line @-1, position 16)

// case: growing an array without end meets the size cap
let a = [1];
loop { a += a; }
// expect error: Size of array/BLOB too large (line @-1, position 10)
