// Utility functions and which calls the language's own library answers.

// case: to_int of texts and other values
print(to_int("3,7")); // expect: 4
print(to_int("2,5")); // expect: 3
print(to_int("-2,5")); // expect: -3
print(to_int("1,000")); // expect: 1
print(to_int(" 42 ")); // expect: 42
print(to_int("+7")); // expect: 7
print(to_int("1e3")); // expect: 1000
print(to_int("12abc")); // expect: 0
print(to_int("")); // expect: 0
print(to_int(",")); // expect: 0
print(to_int("99999999999999999999")); // expect: 9223372036854775807
print(to_int("nan")); // expect: 0
print(to_int(true)); // expect: 1
print(to_int(())); // expect: 0
print(to_int([1])); // expect: 0
print(to_int(2.5)); // expect: 2
print(to_int(-2.5)); // expect: -2
print(to_int(7)); // expect: 7

// case: to_int of a float beyond the integer range is the engine's overflow
to_int(1e19)
// expect error: Integer overflow: to_int(10000000000000000000) (line @-1, position 1)

// case: a shared value converts like the value it holds
let x = 2.9;
let f = || x;
print(to_int(x)); // expect: 2
let s = "2,5";
let g = || s;
print(to_int(s)); // expect: 3

// case: to_float
print(to_float("3,7")); // expect: 3.7
print(to_float("1,234.5")); // expect: 0.0
print(to_float(" 2.5 ")); // expect: 2.5
print(to_float("nan")); // expect: NaN
print(to_float(true)); // expect: 0.0
print(to_float(5)); // expect: 5.0

// case: round
print(round(2.5, 0)); // expect: 3.0
print(round(-2.5, 0)); // expect: -3.0
print(round(3.14159, 2)); // expect: 3.14
print(round(3.14159, -1)); // expect: 3.0
print(round(1.005, 2)); // expect: 1.0
print(round(1.123456789123, 12)); // expect: 1.12345679

// case: strip_html
print(strip_html("<p>Hallo&nbsp;<b>Welt</b></p>")); // expect: Hallo Welt
print(strip_html("a > b")); // expect: a b
print(strip_html("x < y")); // expect: x
print(strip_html("&amp;lt;")); // expect: <
print(strip_html("&lt;b&gt;")); // expect: <b>

// case: rot13
print(rot13("abc")); // expect: nop
print(rot13("[a]b[c")); // expect: [a]o[c
print(rot13("Ä")); // expect: Ä
print(rot13(rot13("Hallo [Welt] Zz"))); // expect: Hallo [Welt] Zz

// case: distances and bearings
print(distance_km(1.0, 2.0, 1.0, 2.0)); // expect: 0.0
print(round(distance_km(0.0, 0.0, 0.0, 1.0), 3)); // expect: 111.195
print(round(distance_km(90.0, 0.0, -90.0, 0.0), 3)); // expect: 20015.114
print(bearing(1.0, 1.0, 1.0, 1.0)); // expect: 0.0
print(bearing(0.0, 0.0, 1.0, 0.0)); // expect: 0.0
print(bearing(0.0, 0.0, 0.0, 1.0)); // expect: 90.0
print(bearing(0.0, 0.0, -1.0, 0.0)); // expect: 180.0
print(bearing(0.0, 0.0, 0.0, -1.0)); // expect: 270.0

// case: integer arguments find no distance function
distance_km(0, 0, 0, 1)
// expect error: Function not found: distance_km (i64, i64, i64, i64) (line @-1, position 1)

// case: without home coordinates the home functions answer ()
print(has_home_coords()); // expect: false
print(home_lat() == ()); // expect: true
print(home_lon() == ()); // expect: true
print(distance_from_home(1.0, 1.0) == ()); // expect: true
print(bearing_from_home(1.0, 1.0) == ()); // expect: true

// case: with home coordinates
// options: home=0,0
print(has_home_coords()); // expect: true
print(home_lat()); // expect: 0.0
print(round(distance_from_home(0.0, 1.0), 3)); // expect: 111.195
print(bearing_from_home(0.0, 1.0)); // expect: 90.0

// case: sleep with zero, negative and NaN returns at once
sleep(0);
sleep(-5);
sleep(0.0);
sleep(-1.0);
sleep(0.0 / 0.0);
sleep(5);
sleep(0.005);
print("fertig"); // expect: fertig

// case: log of two floats is the logarithm to a base
print(log(8.0, 2.0)); // expect: 3.0

// case: imports resolve only macros of the macro folder
import "geo_helfer" as geo;
print(geo::RADIUS); // expect: 15
print(geo::twice(4)); // expect: 8

// case: an import by path is not found
import "../modules/geo_helfer" as geo;
// expect error: Module not found: ../modules/geo_helfer (line @-1, position 8)

// case: an import of a name the name rule changes is not found
import "geo helfer?" as geo;
// expect error: Module not found: geo helfer? (line @-1, position 8)
