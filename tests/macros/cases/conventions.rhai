// What every cache function shares: the code lookup, the stored code, change recording, the map readers,
// and that a call's error leaves nothing of it behind.

// case: a code is trimmed, then matched exactly, in ASCII upper case, then without case
print(set_hint(" gc100 ", "a")); // expect: true
print(set_hint("gc1", "b")); // expect: true
print(set_hint("GC5", "c")); // expect: true
print(set_hint("", "d")); // expect: false
// expect db: SELECT gc_code, encoded_hints FROM caches WHERE encoded_hints IN ('a', 'b', 'c') ORDER BY gc_code => [["GC100", "a"], ["Gc5", "c"], ["gc1", "b"]]
// expect result: changedGcCodes ["GC100", "Gc5", "gc1"]

// case: a blank code of add_log is quoted as given
try { add_log("  ", #{}); } catch (e) { print(`[${e}]`); } // expect: [add_log(): Cache '  ' existiert nicht.]

// case: a cache changed and then deleted is reported as deleted only
set_hint("GC200", "x");
delete_cache("GC200");
// expect result: changedGcCodes []
// expect result: deletedGcCodes ["GC200"]

// case: the number reader takes a decimal comma and refuses other texts with the text as given
add_waypoint("GC100", #{code: "N1", lat: "12,5"});
add_waypoint("GC100", #{code: "N2", lat: " ", lon: 3});
// expect db: SELECT code, lat, lon FROM waypoints WHERE code LIKE 'N_' ORDER BY code => [["N1", 12.5, 0.0], ["N2", 0.0, 3.0]]
try { add_waypoint("GC100", #{lat: "1,234.5"}); } catch (e) { print(e); } // expect: Feld 'lat': Ungültige Zahl '1,234.5'.
try { add_waypoint("GC100", #{lat: " inf"}); } catch (e) { print(e); } // expect: Feld 'lat': Ungültige Zahl ' inf'.
try { add_waypoint("GC100", #{lat: true}); } catch (e) { print(e); } // expect: Feld 'lat': Zahl oder () erwartet.
try { add_waypoint("GC100", #{lat: 1.0 / 0.0}); } catch (e) { print(e); } // expect: Feld 'lat': Ungültige Zahl.

// case: the bool reader takes ints and refuses () and texts
add_log("GC100", #{log_id: "B0", encoded: 0});
add_log("GC100", #{log_id: "B2", encoded: 2});
// expect db: SELECT log_id, encoded FROM cache_logs WHERE log_id LIKE 'B_' ORDER BY log_id => [["B0", 0], ["B2", 1]]
try { add_log("GC100", #{encoded: "true"}); } catch (e) { print(e); } // expect: Feld 'encoded': Boolean (true/false) erwartet.

// case: the text reader treats the empty text and () as absent and refuses numbers
add_waypoint("GC100", #{code: "T1", name: ""});
add_waypoint("GC100", #{code: "T2", name: ()});
// expect db: SELECT code, name FROM waypoints WHERE code LIKE 'T_' ORDER BY code => [["T1", "T1"], ["T2", "T2"]]
try { add_waypoint("GC100", #{name: 5}); } catch (e) { print(e); } // expect: Feld 'name': Text oder () erwartet.

// case: a caught error of a writer leaves nothing of that call, the rest of the run is committed
set_name("GC100", "vorher");
try { create_cache(#{gc_code: "GCNEU", bogus: 1}); } catch (e) { print(e); } // expect: create_cache(): Unbekanntes Cache-Feld 'bogus'.
set_name("GC200", "nachher");
// expect db: SELECT gc_code, name FROM caches WHERE gc_code IN ('GC100', 'GC200', 'GCNEU') ORDER BY gc_code => [["GC100", "vorher"], ["GC200", "nachher"]]
// expect db: SELECT count(*) FROM cache_desc_pending WHERE cache_id NOT IN (SELECT id FROM caches) => [[0]]
// expect result: changedGcCodes ["GC100", "GC200"]

// case: a lookup that fails raises the database's text instead of passing as no cache
// setup: INSERT INTO caches (gc_code, name, lat, lon) VALUES (x'4743373737', 'Blob', 0, 0)
try { set_hint("gc777", "x"); } catch (e) { print(e); } // expect: DB-Fehler: Invalid column type Blob at index: 0, name: gc_code
try { set_filter_codes(["GC777"]); } catch (e) { print(e); } // expect: DB-Fehler: Invalid column type Blob at index: 0, name: gc_code
print(set_hint("GC999", "x")); // expect: false
