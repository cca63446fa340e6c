// import and export; modules run once per evaluation and are cached.

// case: exported variables and public functions
import "modules/geo" as geo; // expect: geo loaded
print(geo::RADIUS); // expect: 6371
print(geo::visible); // expect: 5
print(geo::counter); // expect: 1
print(geo::area(2)); // expect: 12
geo::calls_private()
// expect result: i64 11

// case: a module is run once per evaluation
import "modules/geo" as a; // expect: geo loaded
import "modules/geo" as b;
a::RADIUS == b::RADIUS
// expect result: bool true

// case: non-exported variables are not visible
import "modules/geo" as geo; // expect: geo loaded
geo::hidden
// expect error: Variable not found: geo::hidden (line @-1, position 1)

// case: module functions cannot see the module's globals
import "modules/geo" as geo; // expect: geo loaded
geo::uses_hidden()
// expect error: Variable not found: hidden @ 'modules/geo' (line 10, position 20)\nin call to function 'uses_hidden' (from 'modules/geo') (line @-1, position 6)

// case: private functions are hidden from importers
import "modules/geo" as geo; // expect: geo loaded
geo::helper()
// expect error: Function not found: geo::helper () (line @-1, position 6)

// case: module variables are read-only
import "modules/geo" as geo; // expect: geo loaded
geo::RADIUS = 1;
// expect error: Cannot modify constant RADIUS (line @-1, position 1)

// case: typed methods of a module become methods
import "modules/geo" as geo; // expect: geo loaded
10.half()
// expect result: i64 5

// case: errors raised in module functions
import "modules/geo" as geo; // expect: geo loaded
let got = ();
try { geo::fails(); } catch (e) { got = e; }
got
// expect result: string "from geo"

// case: import without alias just runs the module
import "modules/geo"; // expect: geo loaded
1
// expect result: i64 1

// case: a missing module
import "nope" as n;
// expect error: Module not found: nope (line @-1, position 8)

// case: imports are block-scoped
{ import "modules/geo" as inner; } // expect: geo loaded
inner::RADIUS
// expect error: Module not found: inner (line @-1, position 1)

// case: functions can use modules imported at the top level
import "modules/geo" as geo; // expect: geo loaded
fn r() { geo::RADIUS }
r()
// expect result: i64 6371

// case: the path may be any string expression
let dir = "modules";
import dir + "/geo" as g; // expect: geo loaded
g::area(1)
// expect result: i64 3

// case: modules a module imported are reached through its name
import "modules/geo" as geo; // expect: geo loaded
print(geo::util::FACTOR); // expect: 3
geo::util::triple(4)
// expect result: i64 12

// case: a missing module inside a path
import "modules/geo" as geo; // expect: geo loaded
geo::nothing::f()
// expect error: Module not found: geo::nothing (line @-1, position 15)
