// Waypoints, logs and attributes of a cache, its hint and the deletion of a whole cache.

// case: the readers answer maps in their orders
print(waypoints("gc100")); // expect: [#{"code": "PK100", "comment": "", "lat": 50.001, "lon": 8.001, "name": "Parkplatz", "prefix": "PK", "url": "", "waypoint_type": "Parking Area"}, #{"code": "WP100", "comment": "Hinter der Bank", "lat": 50.002, "lon": 8.002, "name": "WP100", "prefix": "", "url": "https://example.org/wp", "waypoint_type": "Waypoint"}]
print(attributes("GC100")); // expect: [#{"attribute_id": 24, "inc": false, "name": "Wheelchair accessible"}, #{"attribute_id": 52, "inc": true, "name": "Night cache"}]
print(logs("GC100").map(|l| l.log_id)); // expect: ["L2", "L1"]
print(logs("GC200")[0]); // expect: #{"finder": "Bob", "log_date": "2023-01-01T08:00:00Z", "log_id": "L3", "log_type": "Found it", "text": "Danke"}
print(attributes("gc5").len()); // expect: 1

// case: a reader for a code of no cache queries the trimmed upper-case text
// setup: INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text) VALUES ('L9', 'GCGONE', '2020-01-01', 'Found it', 'x', '')
print(logs(" gcgone ").map(|l| l.log_id)); // expect: ["L9"]
print(waypoints("GC999")); // expect: []

// case: a child row that does not read as expected fails its reader
// setup: UPDATE waypoints SET lat = 'hier' WHERE code = 'PK100'
try { waypoints("GC100"); } catch (e) { print(e); } // expect: DB-Fehler: Invalid column type Text at index: 4, name: lat

// case: has_attribute with and without inc, exact then upper case, never resolved
print(has_attribute("gc100", 52)); // expect: true
print(has_attribute("GC100", 24)); // expect: false
print(has_attribute("GC100", 24, false)); // expect: true
print(has_attribute("Gc5", 6)); // expect: true
print(has_attribute("gc5", 6)); // expect: false
print(has_attribute("  ", 6)); // expect: false

// case: set_attribute names the attribute, upserts, and records the code
print(set_attribute("GC200", 52, true)); // expect: true
print(set_attribute("GC200", 52, false)); // expect: true
set_attribute("GC200", 16, true);
set_attribute("GC200", 99, true);
set_attribute("GC200", -1, true);
set_attribute("GC200", 56, true);
// expect db: SELECT attribute_id, inc, name FROM cache_attributes WHERE gc_code = 'GC200' ORDER BY attribute_id => [[-1, 1, "Attribute #-1"], [16, 1, "Attribute #16"], [52, 0, "Night cache"], [56, 1, "Medium hike (1 km–10 km)"], [99, 1, "Attribute #99"]]
print(set_attribute("GC999", 1, true)); // expect: false
// expect result: changedGcCodes ["GC200"]

// case: remove_attribute answers whether a row went
print(remove_attribute("GC100", 24)); // expect: true
print(remove_attribute("GC100", 24)); // expect: false
print(remove_attribute("GC999", 24)); // expect: false
// expect result: changedGcCodes ["GC100"]

// case: set_hint keeps the text as given and clears a blank one
set_hint("GC100", "  zwei Blanks");
set_hint("gc200", "   ");
print(set_hint("", "x")); // expect: false
// expect db: SELECT gc_code, encoded_hints FROM caches WHERE gc_code IN ('GC100', 'GC200') ORDER BY gc_code => [["GC100", "  zwei Blanks"], ["GC200", null]]

// case: add_log with an empty map takes every default
let id = add_log("gc100", #{});
print(id.starts_with("MACRO_GC100_")); // expect: true
// expect db: SELECT gc_code, log_type, finder, finder_id, text, encoded, log_lat, log_lon, length(log_date), substr(log_date, 11, 1) FROM cache_logs WHERE log_id LIKE 'MACRO_%' => [["GC100", "Write note", "", null, "", 0, null, null, 20, "T"]]

// case: two default log ids of one run never collide
let a = add_log("GC100", #{});
let b = add_log("GC100", #{});
print(a != b); // expect: true
// expect db: SELECT count(*) FROM cache_logs WHERE log_id LIKE 'MACRO_GC100_%' => [[2]]

// case: add_log reads its keys and stores them trimmed, the text as given
add_log("GC200", #{log_id: " X1 ", log_date: " 2024-05-05 ", log_type: " Found it ", finder: " Ich ", finder_id: " 7 ", text: "  roh  ", encoded: 1, log_lat: "50,5", log_lon: 8});
// expect db: SELECT log_id, gc_code, log_date, log_type, finder, finder_id, text, encoded, log_lat, log_lon FROM cache_logs WHERE log_id = 'X1' => [["X1", "GC200", "2024-05-05", "Found it", "Ich", "7", "  roh  ", 1, 50.5, 8.0]]
try { add_log("GC200", #{encoded: ()}); } catch (e) { print(e); } // expect: Feld 'encoded': Boolean (true/false) erwartet.
try { add_log("  ", #{}); } catch (e) { print(e); } // expect: add_log(): Cache '  ' existiert nicht.

// case: add_log with another cache's log id moves it and records both caches
add_log("GC200", #{log_id: "L1", text: "verschoben"});
// expect db: SELECT gc_code, text FROM cache_logs WHERE log_id = 'L1' => [["GC200", "verschoben"]]
// expect result: changedGcCodes ["GC100", "GC200"]

// case: delete_log matches the id exactly and records the log's cache
print(delete_log(" L2 ")); // expect: true
print(delete_log("l1")); // expect: false
print(delete_log("  ")); // expect: false
// expect result: changedGcCodes ["GC100"]

// case: add_waypoint generates codes from the parent, numbered on when taken
print(add_waypoint("GC300", #{})); // expect: WP300
print(add_waypoint("GC300", #{})); // expect: WP300_1
print(add_waypoint("GC300", #{})); // expect: WP300_2
print(add_waypoint("GC300", #{prefix: " pk "})); // expect: PK300
print(add_waypoint("GC1", #{})); // expect: WP1
print(add_waypoint("GC100", #{})); // expect: WP100_1
// expect db: SELECT code, prefix, name, waypoint_type, lat, lon, comment, url FROM waypoints WHERE parent_gc_code = 'GC300' ORDER BY code => [["PK300", "PK", "PK300", "Waypoint", 0.0, 0.0, null, null], ["WP300", "", "WP300", "Waypoint", 0.0, 0.0, null, null], ["WP300_1", "", "WP300_1", "Waypoint", 0.0, 0.0, null, null], ["WP300_2", "", "WP300_2", "Waypoint", 0.0, 0.0, null, null]]

// case: a parent code of two characters is its own suffix
// setup: INSERT INTO caches (gc_code, name, lat, lon) VALUES ('AB', 'Kurz', 1, 1)
print(add_waypoint("ab", #{})); // expect: WPAB

// case: when every candidate is taken the writer fails and writes nothing
// setup: WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) INSERT INTO waypoints (code, parent_gc_code, name, lat, lon) SELECT 'WP300_' || i, 'GC300', 'x', 0, 0 FROM n
// setup: INSERT INTO waypoints (code, parent_gc_code, name, lat, lon) VALUES ('wp300', 'GC300', 'x', 0, 0)
try { add_waypoint("GC300", #{name: "neu"}); } catch (e) { print(e); } // expect: add_waypoint(): Kein freier Wegpunkt-Code für 'GC300'.
// expect db: SELECT count(*) FROM waypoints WHERE parent_gc_code = 'GC300' => [[10000]]
// expect result: changedGcCodes []

// case: a given code is upper-cased and overwrites; another cache's waypoint moves and both caches are recorded
print(set_waypoint("GC200", #{code: "pk100 ", name: " Neu ", waypoint_type: " Parking Area ", lat: 90.0, lon: -180.0, comment: " c ", url: " u "})); // expect: PK100
// expect db: SELECT parent_gc_code, name, waypoint_type, lat, lon, comment, url FROM waypoints WHERE code = 'PK100' => [["GC200", "Neu", "Parking Area", 90.0, -180.0, " c ", "u"]]
// expect result: changedGcCodes ["GC100", "GC200"]

// case: the waypoint writer checks its parent and coordinates
try { add_waypoint("GC999", #{}); } catch (e) { print(e); } // expect: add_waypoint(): Eltern-Cache 'GC999' existiert nicht.
try { set_waypoint("GC100", #{lat: 90.5}); } catch (e) { print(e); } // expect: set_waypoint(): Ungültige Wegpunkt-Koordinaten (Lat -90..90, Lon -180..180).
try { add_waypoint("GC100", #{name: 3}); } catch (e) { print(e); } // expect: Feld 'name': Text oder () erwartet.
// expect db: SELECT count(*) FROM waypoints => [[3]]

// case: delete_waypoint ignores case and records every parent of the rows it removes
// setup: INSERT INTO waypoints (code, parent_gc_code, name, lat, lon) VALUES ('st200', 'GC300', 'x', 0, 0)
print(delete_waypoint("st200")); // expect: true
print(delete_waypoint("st200")); // expect: false
print(delete_waypoint(" ")); // expect: false
// expect result: changedGcCodes ["GC200", "GC300"]

// case: delete_cache removes the cache and every child row and reports it as deleted only
set_hint("GC100", "x");
print(delete_cache("gc100")); // expect: true
print(delete_cache("GC100")); // expect: false
// expect db: SELECT (SELECT count(*) FROM caches WHERE gc_code = 'GC100'), (SELECT count(*) FROM waypoints WHERE parent_gc_code = 'GC100'), (SELECT count(*) FROM cache_logs WHERE gc_code = 'GC100'), (SELECT count(*) FROM cache_attributes WHERE gc_code = 'GC100') => [[0, 0, 0, 0]]
// expect result: changedGcCodes []
// expect result: deletedGcCodes ["GC100"]
