// The engine's syntax error texts and positions.

// case: unexpected semicolon
let a = ;
// expect error: Syntax error: Unexpected ';' (line @-1, position 9)

// case: unexpected closing parenthesis
let a = 1 + );
// expect error: Syntax error: Unexpected ')' (line @-1, position 13)

// case: a missing separator in an array literal
let a = [1, 2 3];
// expect error: Syntax error: Expecting ',' to separate the items of this array literal (line @-1, position 15)

// case: a missing separator across lines
let a = [1, 2
3];
// expect error: Syntax error: Expecting ',' to separate the items of this array literal (line @-1, position 1)


// case: unclosed map literal
let m = #{a: 1 b: 2};
// expect error: Syntax error: Expecting '}' to end this object map literal (line @-1, position 16)

// case: map keys must be names or strings
let m = #{1: 2};
// expect error: Syntax error: Expecting name of a property (line @-1, position 11)

// case: unclosed index
let a = [1]; a[0;
// expect error: Syntax error: Expecting ']' for a matching [ in this index expression (line @-1, position 17)

// case: parameters of an anonymous function
let f = |a b| a;
// expect error: Syntax error: Expecting ',' to separate the parameters of anonymous function (line @-1, position 12)

// case: missing property name
let a = #{}; a.;
// expect error: Syntax error: Expecting name of a property (line @-1, position 16)

// case: let needs its semicolon even after a block value
let x = if true { 1 } else { 2 } let y = 1;
// expect error: Syntax error: Expecting ';' to terminate this statement (line @-1, position 34)

// case: do-while needs a semicolon unless last
let i = 0;
do { i += 1; } while i < 3 i
// expect error: Syntax error: Expecting ';' to terminate this statement (line @-1, position 28)

// case: an if at statement start does not take part in an expression
if true { 1 } else { 2 } + 1
// expect result: i64 1

// case: the script ends too early
let a = (1 + 2
// expect error: Syntax error: Expecting ')' for a matching ( in this expression (line @+1, position 1)
