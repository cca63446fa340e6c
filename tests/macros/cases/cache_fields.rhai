// The field writer and the functions built on it: update_cache, upsert_cache, create_cache, the setters.

// case: update_cache writes the map's keys in key order with one statement and records the code
print(update_cache("gc100", #{name: "  Neu  ", difficulty: 4.5})); // expect: true
// expect db: SELECT name, difficulty FROM caches WHERE gc_code = 'GC100' => [["Neu", 4.5]]
// expect result: changedGcCodes ["GC100"]

// case: keys are case-sensitive and read-only map keys are refused, nothing written
try { update_cache("GC100", #{Name: "x"}); } catch (e) { print(e); } // expect: update_cache(): Unbekanntes Cache-Feld 'Name'.
try { update_cache("GC100", #{waypoint_count: 3, has_elevation: true, name: "x"}); } catch (e) { print(e); } // expect: update_cache(): Unbekanntes Cache-Feld 'has_elevation'.
// expect db: SELECT name FROM caches WHERE gc_code = 'GC100' => [["Erster"]]
// expect result: changedGcCodes []

// case: an unknown code answers false without looking at the map
print(update_cache("GC999", #{bogus: 1, difficulty: 9})); // expect: false
print(set_terrain("GC999", 9)); // expect: false

// case: an empty map or one of only gc_code changes nothing and records nothing
print(update_cache("GC100", #{})); // expect: true
print(update_cache("GC100", #{gc_code: "GC777"})); // expect: true
// expect db: SELECT count(*) FROM caches WHERE gc_code = 'GC100' => [[1]]
// expect result: changedGcCodes []

// case: status maps to available and archived and wins over both flags
update_cache("GC100", #{status: "  ARCHIVED "});
// expect db: SELECT available, archived FROM caches WHERE gc_code = 'GC100' => [[0, 1]]
update_cache("GC200", #{available: false, status: "active"});
// expect db: SELECT available, archived FROM caches WHERE gc_code = 'GC200' => [[1, 0]]
update_cache("GC300", #{status: "available"});
// expect db: SELECT available, archived FROM caches WHERE gc_code = 'GC300' => [[1, 0]]
try { update_cache("GC100", #{status: "gone"}); } catch (e) { print(e); } // expect: update_cache(): 'status' muss "active", "disabled" oder "archived" sein.
try { update_cache("GC100", #{status: ()}); } catch (e) { print(e); } // expect: update_cache(): 'status' muss "active", "disabled" oder "archived" sein.

// case: hint wins over encoded_hints
update_cache("GC100", #{encoded_hints: "a", hint: " b "});
// expect db: SELECT encoded_hints FROM caches WHERE gc_code = 'GC100' => [[" b "]]

// case: difficulty and terrain ranges, numeric text, () and a bool
update_cache("GC100", #{difficulty: 1.0, terrain: 5});
// expect db: SELECT difficulty, terrain FROM caches WHERE gc_code = 'GC100' => [[1.0, 5.0]]
try { update_cache("GC100", #{difficulty: 0.5}); } catch (e) { print(e); } // expect: update_cache(): 'difficulty' muss zwischen 1.0 und 5.0 liegen.
try { set_terrain("GC100", 5.01); } catch (e) { print(e); } // expect: set_terrain(): 'terrain' muss zwischen 1.0 und 5.0 liegen.
try { set_terrain("GC100", "viel"); } catch (e) { print(e); } // expect: Feld 'terrain': Ungültige Zahl 'viel'.
try { set_difficulty("GC100", true); } catch (e) { print(e); } // expect: Feld 'difficulty': Zahl oder () erwartet.
set_difficulty("GC200", "2,5");
set_terrain("GC200", ());
// expect db: SELECT difficulty, terrain FROM caches WHERE gc_code = 'GC200' => [[2.5, null]]

// case: elevation is rounded to a tenth after its range test
update_cache("GC100", #{elevation: 100.25});
// expect db: SELECT elevation FROM caches WHERE gc_code = 'GC100' => [[100.3]]
update_cache("GC200", #{elevation: -0.25});
// expect db: SELECT elevation FROM caches WHERE gc_code = 'GC200' => [[-0.3]]
update_cache("GC300", #{elevation: 9000});
update_cache("GC1", #{elevation: -500});
// expect db: SELECT elevation FROM caches WHERE gc_code IN ('GC300', 'GC1') ORDER BY gc_code => [[-500.0], [9000.0]]
try { update_cache("GC100", #{elevation: 9000.04}); } catch (e) { print(e); } // expect: update_cache(): 'elevation' muss zwischen -500 und 9000 Metern liegen.

// case: favorite_points reads integers
update_cache("GC100", #{favorite_points: 2.5});
update_cache("GC200", #{favorite_points: -0.4});
update_cache("GC300", #{favorite_points: " 17 "});
// expect db: SELECT favorite_points FROM caches WHERE gc_code IN ('GC100', 'GC200', 'GC300') ORDER BY gc_code => [[3], [0], [17]]
try { update_cache("GC100", #{favorite_points: "1.5"}); } catch (e) { print(e); } // expect: Feld 'favorite_points': Ungültige Ganzzahl '1.5'.
try { update_cache("GC100", #{favorite_points: -1}); } catch (e) { print(e); } // expect: update_cache(): 'favorite_points' darf nicht negativ sein.
try { update_cache("GC100", #{found_log_id: true}); } catch (e) { print(e); } // expect: Feld 'found_log_id': Ganzzahl oder () erwartet.
update_cache("GC1", #{favorite_points: ()});
// expect db: SELECT favorite_points FROM caches WHERE gc_code = 'GC1' => [[null]]

// case: lat and lon are required and in range; they leave the original coordinates alone
try { update_cache("GC100", #{lat: ()}); } catch (e) { print(e); } // expect: update_cache(): 'lat' darf nicht leer sein.
try { update_cache("GC100", #{lat: 90.0001}); } catch (e) { print(e); } // expect: update_cache(): 'lat' muss zwischen -90 und 90 liegen.
try { update_cache("GC100", #{lon: "181"}); } catch (e) { print(e); } // expect: update_cache(): 'lon' muss zwischen -180 und 180 liegen.
update_cache("GC200", #{lat: -90, lon: 180});
// expect db: SELECT lat, lon, has_corrected_coords, orig_lat, orig_lon FROM caches WHERE gc_code = 'GC200' => [[-90.0, 180.0, 1, 50.2, 8.3]]

// case: required texts, trimmed texts and texts kept as given
try { update_cache("GC100", #{name: "  "}); } catch (e) { print(e); } // expect: update_cache(): 'name' darf nicht leer sein.
try { set_cache_type("GC100", "   "); } catch (e) { print(e); } // expect: set_cache_type(): 'cache_type' darf nicht leer sein.
try { update_cache("GC100", #{name: 5}); } catch (e) { print(e); } // expect: Feld 'name': Text oder () erwartet.
try { update_cache("GC100", #{found: ()}); } catch (e) { print(e); } // expect: Feld 'found': Boolean (true/false) erwartet.
print(set_url("GC100", "   ")); // expect: true
set_container("GC100", "  Micro ");
update_cache("GC100", #{user_data_2: "  roh  ", found: 2, user_flag: 0});
// expect db: SELECT url, container, user_data_2, found, user_flag FROM caches WHERE gc_code = 'GC100' => [[null, "Micro", "  roh  ", 1, 0]]

// case: description setters keep their text and touch the flag only in the three-argument form
set_long_description("GC100", "  lang  ");
// expect db: SELECT long_description, long_description_html FROM caches WHERE gc_code = 'GC100' => [["  lang  ", 0]]
set_short_description("GC100", "", false);
set_long_description("GC200", "", true);
// expect db: SELECT gc_code, short_description, short_description_html, long_description, long_description_html FROM caches WHERE gc_code IN ('GC100', 'GC200') ORDER BY gc_code => [["GC100", null, 0, "  lang  ", 0], ["GC200", null, 0, null, 1]]

// case: every one-field setter writes its column under the stored code
set_owner("gc100", " O "); set_placed_by("gc100", " P "); set_placed_date("gc100", " 2021-01-01 ");
set_country("gc100", " L "); set_state("gc100", " S "); set_url("gc100", " https://x ");
set_cache_type("gc100", " Multi-cache ");
// expect db: SELECT owner, placed_by, placed_date, country, state, url, cache_type FROM caches WHERE gc_code = 'GC100' => [["O", "P", "2021-01-01", "L", "S", "https://x", "Multi-cache"]]
// expect result: changedGcCodes ["GC100"]

// case: upsert_cache updates the stored code in its own letter case or creates under the upper-case code
print(upsert_cache(#{gc_code: " gc300 ", name: "Drei"})); // expect: GC300
print(upsert_cache(#{gc_code: "Gc5", name: "Fünf"})); // expect: Gc5
print(upsert_cache(#{gc_code: " gcnew ", lat: 1.5})); // expect: GCNEW
// expect db: SELECT gc_code, name, lat, cache_type, container FROM caches WHERE gc_code IN ('GC300', 'Gc5', 'GCNEW') ORDER BY gc_code => [["GC300", "Drei", 49.9, "Unknown", "Unknown"], ["GCNEW", "GCNEW", 1.5, "Traditional Cache", "Other"], ["Gc5", "Fünf", 51.5, "Unknown", "Unknown"]]
// expect result: changedGcCodes ["GC300", "GCNEW", "Gc5"]

// case: upsert_cache needs a gc_code text
try { upsert_cache(#{}); } catch (e) { print(e); } // expect: upsert_cache(): Feld 'gc_code' ist erforderlich.
try { upsert_cache(#{gc_code: "  "}); } catch (e) { print(e); } // expect: upsert_cache(): 'gc_code' darf nicht leer sein.
try { upsert_cache(#{gc_code: 12}); } catch (e) { print(e); } // expect: Feld 'gc_code': Text oder () erwartet.

// case: create_cache from a map of only a code takes every default
print(create_cache(#{gc_code: "gcx1"})); // expect: GCX1
// expect db: SELECT name, cache_type, container, lat, lon, available, archived, found, url FROM caches WHERE gc_code = 'GCX1' => [["GCX1", "Traditional Cache", "Other", 0.0, 0.0, 1, 0, 0, null]]
// expect db: SELECT count(*) FROM cache_desc_pending WHERE cache_id = (SELECT id FROM caches WHERE gc_code = 'GCX1') => [[0]]

// case: create_cache refuses an existing code in any case and bad coordinates
try { create_cache("gc1", "Neu"); } catch (e) { print(e); } // expect: create_cache(): Cache 'GC1' existiert bereits (nutze update_cache oder upsert_cache).
try { create_cache("gc5", "Neu"); } catch (e) { print(e); } // expect: create_cache(): Cache 'GC5' existiert bereits (nutze update_cache oder upsert_cache).
try { create_cache(#{gc_code: "GCX2", lat: 91}); } catch (e) { print(e); } // expect: create_cache(): Ungültige Koordinaten (Lat -90..90, Lon -180..180).
try { create_cache(#{name: "x"}); } catch (e) { print(e); } // expect: create_cache(): Feld 'gc_code' ist erforderlich.
try { create_cache(#{gc_code: ()}); } catch (e) { print(e); } // expect: create_cache(): 'gc_code' darf nicht leer sein.
// expect db: SELECT count(*) FROM caches WHERE gc_code = 'GCX2' => [[0]]

// case: a create_cache that fails after its insert leaves nothing behind when the error is caught
try { create_cache(#{gc_code: "GCX3", name: ()}); } catch (e) { print(e); } // expect: create_cache(): 'name' darf nicht leer sein.
try { create_cache("GCX4", ""); } catch (e) { print(e); } // expect: create_cache(): 'name' darf nicht leer sein.
try { create_cache(#{gc_code: "GCX5", bogus: 1}); } catch (e) { print(e); } // expect: create_cache(): Unbekanntes Cache-Feld 'bogus'.
// expect db: SELECT count(*) FROM caches WHERE gc_code LIKE 'GCX%' => [[0]]
// expect result: changedGcCodes []

// case: a cache deleted and created again in one run is reported as changed
delete_cache("GC300");
create_cache("GC300", "Wieder da");
// expect result: changedGcCodes ["GC300"]
// expect result: deletedGcCodes []
