// Lexical structure: comments, identifiers, number, string and character literals.

// case: nested block comments and doc comments are ignored
/* outer /* inner */ still comment */
/// doc comment
//! module doc
/** block doc */
print(1); // expect: 1

// case: identifiers with underscores
let _x = 1; let x_1 = 2; let __a9 = 3;
_x + x_1 + __a9
// expect result: i64 6

// case: an identifier must have a letter after its underscores
let _1 = 5;
// expect error: Syntax error: Variable name is not proper: '_1' (line @-1, position 5)

// case: reserved words cannot be variables
let var = 1;
// expect error: Syntax error: 'var' is a reserved keyword (line @-1, position 5)

// case: exit is not reserved
let exit_code = 3; exit_code
// expect result: i64 3

// case: integer bases and separators
print(0x1F); // expect: 31
print(0o17); // expect: 15
print(0b101); // expect: 5
print(1_000_000); // expect: 1000000
print(0x_ff); // expect: 255
print(0x1_F); // expect: 31
print(0xffffffffffffffff); // expect: -1
print(0x8000000000000000); // expect: -9223372036854775808
print(-9223372036854775808); // expect: -9223372036854775808
print(9223372036854775808); // expect: 9.223372036854776e18

// case: a bad octal digit
let n = 0o8;
// expect error: Syntax error: Invalid number: '' (line @-1, position 9)

// case: float forms
print(1.5); // expect: 1.5
print(1_0.2_5); // expect: 10.25
print(2.); // expect: 2.0
print(3.0e2); // expect: 300.0
print(5e-1); // expect: 0.5
print(1e3); // expect: 1000.0
print(1_.5); // expect: 1.5
print(1e400); // expect: inf
print(type_of(1..2)); // expect: range

// case: a leading dot is no float
let f = .5;
// expect error: Syntax error: Unexpected '.' (line @-1, position 9)

// case: 3.e1 is a property of 3
3.e1
// expect error: Unknown property 'e1' - a getter is not registered for type 'i64' (line @-1, position 3)

// case: string escapes
print("a\tb|\\|\"|\x41|\u00e9|\U0001F600"); // expect: a	b|\|"|A|é|😀
print("say ""hi"""); // expect: say "hi"
print("line\nbreak".len()); // expect: 10

// case: invalid escape
let s = "ab\z";
// expect error: Syntax error: Invalid escape sequence: '\z' (line @-1, position 13)

// case: single quote escape is not valid in strings
let s = "\'";
// expect error: Syntax error: Invalid escape sequence: '\'' (line @-1, position 11)

// case: line continuation skips leading white space
let s = "abc\
         def";
s
// expect result: string "abcdef"

// case: a raw line break ends nothing
let s = "abc
def";
// expect error: Syntax error: Open string is not terminated (line @-2, position 9)

// case: raw strings
print(#"C:\dir\"file""#); // expect: C:\dir\"file"
print(##"a "# b"##); // expect: a "# b

// case: backtick strings are verbatim and interpolate
let name = "World";
print(`Hello, ${name}! \n ${1 + 2} ${`nested ${name.len()}`}`); // expect: Hello, World! \n 3 nested 5
print(`a``b`); // expect: a`b
print(`cost: \${x} $5`); // expect: cost: ${x} $5
print(`${ let y = 2; y * 21 }`); // expect: 42

// case: a backtick string may span lines and drops its first line break
let s = `
one
two`;
s
// expect result: string "one\ntwo"

// case: characters
print('x'); // expect: x
print('\''); // expect: '
print('\u00e9'); // expect: é
type_of('a')
// expect result: string "char"

// case: a character literal holds exactly one character
let c = 'ab';
// expect error: Syntax error: Invalid character: 'ab' (line @-1, position 9)

// case: empty character literal
let c = '';
// expect error: Syntax error: Invalid character: '' (line @-1, position 9)

// case: reserved symbols
let x = 1; x++
// expect error: Syntax error: Unknown operator: '++' (line @-1, position 13)

// case: shebang is a reserved symbol
#!/usr/bin/env rhai
// expect error: Syntax error: '#!' is a reserved symbol (line @-1, position 1)

// case: CRLF line ends are fine
let a = 1;
a + 1
// expect result: i64 2

// case: columns count characters, not bytes
"ééé" + foo
// expect error: Variable not found: foo (line @-1, position 9)

// case: an unterminated block comment runs to the end
print(1); /* never closed
print(2);
// expect: 1
