// Setters of coordinates, elevation, favourite points, name, status, found, notes, flags and user data.

// case: set_coords accepts the bounds and refuses beyond them, also for an unknown code
print(set_coords("GC100", 90.0, -180.0)); // expect: true
// expect db: SELECT lat, lon, has_corrected_coords, orig_lat FROM caches WHERE gc_code = 'GC100' => [[90.0, -180.0, 0, null]]
try { set_coords("GC999", 90.000001, 0.0); } catch (e) { print(e); } // expect: set_coords(): Ungültige Koordinaten (Lat -90..90, Lon -180..180).
let nan = 0.0 / 0.0;
try { set_coords("GC100", nan, 0.0, true); } catch (e) { print(e); } // expect: set_coords(): Ungültige Koordinaten (Lat -90..90, Lon -180..180).
print(set_coords("GC999", 1.0, 1.0)); // expect: false

// case: corrected coordinates keep the first originals; an uncorrected call drops them
fn coords(code) { let c = get_cache(code); `${c.lat} ${c.lon} ${c.has_corrected_coords} ${c.orig_lat} ${c.orig_lon}` }
set_coords("GC100", 50.5, 8.5, true);
print(coords("GC100")); // expect: 50.5 8.5 true 50.0 8.0
set_coords("GC100", 50.6, 8.6, true);
set_coords("GC200", 50.7, 8.7);
print(coords("GC100")); // expect: 50.6 8.6 true 50.0 8.0
print(coords("GC200")); // expect: 50.7 8.7 true 50.2 8.3
set_coords("GC200", 1.0, 2.0, false);
// expect db: SELECT lat, lon, has_corrected_coords, orig_lat, orig_lon FROM caches WHERE gc_code = 'GC200' => [[1.0, 2.0, 0, null, null]]

// case: a cache with only one original coordinate stored takes both originals from its position, as the editor does
// setup: UPDATE caches SET orig_lat = 10.0, orig_lon = NULL, has_corrected_coords = 0 WHERE gc_code = 'GC300'
set_coords("GC300", 50.9, 8.9, true);
// expect db: SELECT lat, lon, has_corrected_coords, orig_lat, orig_lon FROM caches WHERE gc_code = 'GC300' => [[50.9, 8.9, 1, 49.9, 8.2]]

// case: set_elevation rounds to a tenth, clears with () and refuses other values
set_elevation("GC100", ());
set_elevation("GC200", 420);
set_elevation("GC300", 420.45);
set_elevation("GC1", -12.35);
// expect db: SELECT gc_code, elevation FROM caches WHERE gc_code IN ('GC100', 'GC200', 'GC300', 'GC1') ORDER BY gc_code => [["GC1", -12.4], ["GC100", null], ["GC200", 420.0], ["GC300", 420.5]]
try { set_elevation("GC100", 9000.04); } catch (e) { print(e); } // expect: set_elevation(): Höhe muss zwischen -500 und 9000 Metern liegen.
try { set_elevation("GC100", "12"); } catch (e) { print(e); } // expect: set_elevation(): Höhe muss eine Zahl (Meter) oder () zum Leeren sein.

// case: favourite points, name and found date
print(set_favorite_points("GC100", 0)); // expect: true
try { set_favorite_points("GC999", -1); } catch (e) { print(e); } // expect: set_favorite_points(): Favoritenpunkte dürfen nicht negativ sein.
set_name("GC200", "  Name  ");
try { set_name("GC999", "   "); } catch (e) { print(e); } // expect: set_name(): Cache-Name darf nicht leer sein.
set_found("GC200", false);
set_found_date("GC100", " 31.12.2024 ");
set_found_date("GC300", "  ");
// expect db: SELECT gc_code, favorite_points, name, found, found_date FROM caches WHERE gc_code IN ('GC100', 'GC200', 'GC300') ORDER BY gc_code => [["GC100", 0, "Erster", 0, "31.12.2024"], ["GC200", 5, "Name", 0, "2024-01-02"], ["GC300", 0, "Dritter", 0, null]]

// case: set_status by word or by two flags
set_status("GC100", "  Archived ");
set_status("GC300", "available");
set_status("GC200", true, true);
// expect db: SELECT gc_code, available, archived FROM caches WHERE gc_code IN ('GC100', 'GC200', 'GC300') ORDER BY gc_code => [["GC100", 0, 1], ["GC200", 1, 1], ["GC300", 1, 0]]
try { set_status("GC100", ""); } catch (e) { print(e); } // expect: set_status(): Status muss "active", "disabled" oder "archived" sein.
print(set_status("GC999", "disabled")); // expect: false

// case: personal notes are trimmed, appended after a line feed and cleared
set_personal_note("GC200", "  neu  ");
append_personal_note("GC100", "  zwei ");
append_personal_note("GC300", " erste ");
print(append_personal_note("GC100", "   ")); // expect: false
clear_personal_note("GC1");
// expect db: SELECT gc_code, personal_note FROM caches WHERE gc_code IN ('GC100', 'GC200', 'GC300', 'GC1') ORDER BY gc_code => [["GC1", null], ["GC100", "Notiz\nzwei"], ["GC200", "neu"], ["GC300", "erste"]]
// expect result: changedGcCodes ["GC1", "GC100", "GC200", "GC300"]

// case: user data keeps texts as given; slots outside 1 to 4 fail before the lookup
set_user_data("GC200", 4, "  roh ");
set_user_data("GC100", 1, "   ");
append_user_data("GC300", 2, " a ");
append_user_data("GC300", 2, " b ");
print(append_user_data("GC300", 2, " ")); // expect: false
// expect db: SELECT gc_code, user_data_1, user_data_2, user_data_4 FROM caches WHERE gc_code IN ('GC100', 'GC200', 'GC300') ORDER BY gc_code => [["GC100", null, null, null], ["GC200", null, null, "  roh "], ["GC300", null, " a \n b ", null]]
try { set_user_data("GC999", 0, "x"); } catch (e) { print(e); } // expect: set_user_data(): slot muss zwischen 1 und 4 liegen.
try { append_user_data("GC999", 5, "x"); } catch (e) { print(e); } // expect: append_user_data(): slot muss zwischen 1 und 4 liegen.

// case: append_user_data keeps the stored blanks
set_user_data("GC100", 1, "eins  ");
append_user_data("GC100", 1, " zwei");
// expect db: SELECT user_data_1 FROM caches WHERE gc_code = 'GC100' => [["eins  \n zwei"]]

// case: an append whose stored value cannot be read as text fails and keeps it
try { append_personal_note("GCBAD", "x"); } catch (e) { print(e); } // expect: DB-Fehler: Invalid column type Blob at index: 0, name: personal_note
// expect db: SELECT hex(personal_note) FROM caches WHERE gc_code = 'GCBAD' => [["00FF"]]
// setup: UPDATE caches SET personal_note = x'00ff' WHERE gc_code = 'GCBAD'

// case: the user flag of one cache and of all
set_user_flag("GC300", true);
print(clear_all_user_flags()); // expect: 3
print(clear_all_user_flags()); // expect: 0
// expect result: changedGcCodes ["GC100", "GC200", "GC300"]

// case: writing the stored value again still records the code
print(set_name("GC100", "Erster")); // expect: true
// expect result: changedGcCodes ["GC100"]
