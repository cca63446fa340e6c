// Reading caches: the cache map, the lists, get_cache and the counts.

// case: a full row becomes the 44-key map with its values as stored
let c = get_cache("GC100");
print(c.len()); // expect: 44
print(c.keys()); // expect: ["archived", "attribute_count", "available", "cache_id", "cache_type", "container", "country", "difficulty", "elevation", "encoded_hints", "favorite_points", "found", "found_date", "found_log_id", "gc_code", "gpx_desc", "has_corrected_coords", "has_elevation", "has_personal_note", "lat", "log_count", "lon", "long_description", "long_description_html", "name", "orig_lat", "orig_lon", "owner", "owner_id", "personal_note", "placed_by", "placed_date", "short_description", "short_description_html", "state", "sym", "terrain", "url", "user_data_1", "user_data_2", "user_data_3", "user_data_4", "user_flag", "waypoint_count"]
print(`${c.name}|${c.cache_type}|${c.container}|${c.difficulty}|${c.terrain}|${c.favorite_points}`); // expect: Erster|Traditional Cache|Small|2.5|3.0|60
print(`${c.short_description}|${c.short_description_html}|${c.long_description_html}`); // expect: <p>Ein <b>Nachtcache</b> mit Reflektoren</p>|true|false
print(`[${c.personal_note}]|${c.has_personal_note}|[${c.user_data_1}]|${c.user_flag}`); // expect: [  Notiz  ]|true|[eins  ]|true
print(`${c.waypoint_count}|${c.log_count}|${c.attribute_count}`); // expect: 2|2|2
print(`${c.elevation}|${c.has_elevation}|${c.orig_lat}|${c.orig_lon}|${c.has_corrected_coords}`); // expect: 120.5|true|50.0|8.0|false
print(`${c.owner}|${c.owner_id}|${c.placed_by}|${c.cache_id}|${c.found_log_id}`); // expect: Anna|42|Anna & Co|12345|
print(type_of(c.found_log_id)); // expect: ()
print("code" in c || "hint" in c); // expect: false

// case: NULL columns take their defaults
let c = get_cache("GCNULL");
print(`${c.difficulty}|${c.terrain}|${c.favorite_points}|${c.orig_lat}|${c.orig_lon}`); // expect: 0.0|0.0|0|1.0|2.0
print(`${type_of(c.elevation)}|${c.has_elevation}|${type_of(c.found_log_id)}`); // expect: ()|false|()
print(`[${c.owner}${c.url}${c.country}${c.found_date}${c.long_description}${c.sym}${c.user_data_4}]`); // expect: []
print(`${c.cache_type}|${c.container}|${c.available}|${c.archived}|${c.found}`); // expect: Unknown|Unknown|true|false|false
print(c.has_personal_note); // expect: false
let d = get_cache("GC200");
print(`${d.found_log_id}|${d.orig_lat}|${d.has_corrected_coords}|${d.found_date}`); // expect: 77|50.2|true|2024-01-02

// case: get_cache trims, upper-cases, then ignores case; blank and unknown codes answer ()
print(get_cache("  gc100 ").name); // expect: Erster
print(get_cache("gc1").name); // expect: Klein
print(get_cache("Gc1").name); // expect: Gross
print(get_cache("gc5").name); // expect: Gemischt
print(get_cache("   ") == ()); // expect: true
print(get_cache("GC999") == ()); // expect: true

// case: an unreadable row is an error of get_cache and of every list that holds it
try { get_cache("GCBAD"); } catch (e) { print(e); } // expect: DB-Fehler: Invalid column type Text at index: 4, name: difficulty
try { caches(); } catch (e) { print(e); } // expect: DB-Fehler: Invalid column type Text at index: 4, name: difficulty
print(filtered_caches().map(|c| c.gc_code)); // expect: ["GC100"]
try { selected_caches(); } catch (e) { print(e); } // expect: DB-Fehler: Invalid column type Text at index: 4, name: difficulty
// options: filtered=GC100 selected=gcbad

// case: lists come in byte order of the code
delete_cache("GCBAD");
print(caches().map(|c| c.gc_code)); // expect: ["GC1", "GC100", "GC200", "GC300", "GCNULL", "Gc5", "gc1"]
print(flagged_caches().map(|c| c.gc_code)); // expect: ["GC100", "GC200"]
print(caches_with_note().map(|c| c.gc_code)); // expect: ["GC100", "GCNULL"]
print(cache_count()); // expect: 7

// case: a note of blanks only is no note
set_personal_note("GC100", "x");
sql_query("SELECT 1 AS a");
delete_cache("GCBAD");
update_cache("GC200", #{personal_note: "   "});
print(caches_with_note().map(|c| c.gc_code)); // expect: ["GC100", "GCNULL"]
print(get_cache("GC200").has_personal_note); // expect: false

// case: filtered and selected lists by set membership, counts as the lists hold them
print(filtered_caches().map(|c| c.gc_code)); // expect: ["GC100", "GC300"]
print(filtered_count()); // expect: 4
print(selected_caches().map(|c| c.gc_code)); // expect: ["GC1", "gc1"]
print(selected_count()); // expect: 1
// options: filtered=gc300,GC100,GC100,GC999 selected=gc1

// case: empty run lists answer nothing, even when the table cannot be read
print(filtered_caches()); // expect: []
print(selected_caches()); // expect: []
print(filtered_count() + selected_count()); // expect: 0

// case: a map is a copy; reading sees the run's own changes
let c = get_cache("GC100");
c.name = "Anders";
print(get_cache("GC100").name); // expect: Erster
set_name("GC100", "Neu");
print(get_cache("GC100").name); // expect: Neu
print(c.name); // expect: Anders

// case: separate lookups share their few-valued and empty texts, yet each map changes alone
let a = get_cache("GCNULL");
let b = get_cache("gcnull");
a.cache_type += "!";
a.owner += "x";
b.url += "u";
print(`${a.cache_type}|${a.owner}|${a.url}`); // expect: Unknown!|x|
print(`${b.cache_type}|${b.owner}|${b.url}`); // expect: Unknown||u
let c = get_cache("GCNULL");
print(`${c.cache_type}|${c.owner}|${c.url}`); // expect: Unknown||

// case: the maps of a list hold equal texts once, yet changing one map's text changes only that map
// setup: DELETE FROM caches WHERE gc_code = 'GCBAD'
let all = caches();
all[0].cache_type += "!";
all[0].owner += "x";
let t = all[2].cache_type;
t += "?";
all[3].owner = all[3].owner + "y";
print(all.map(|c| `${c.gc_code}:${c.cache_type}:${c.owner}:${c.country}`)); // expect: ["GC1:Unknown!:x:", "GC100:Traditional Cache:Anna:Deutschland", "GC200:Unknown::", "GC300:Unknown:y:", "GCNULL:Unknown::", "Gc5:Unknown::", "gc1:Unknown::"]
print(t); // expect: Unknown?
print(caches()[0].cache_type); // expect: Unknown

// case: the maps of a list and separate lookups share their keys, yet adding or removing a key changes one map alone
// setup: DELETE FROM caches WHERE gc_code = 'GCBAD'
let all = caches();
all[0].extra = 1;
all[1].remove("name");
all[2]["ä"] = "x";
all[2]["Z"] = "y";
let copy = all[3];
copy.zz = 3;
print(`${all[0].len()} ${all[1].len()} ${all[2].len()} ${all[3].len()} ${copy.len()} ${all[4].len()}`); // expect: 45 43 46 44 45 44
print(`${all[0].extra} ${"name" in all[1]} ${all[1].gc_code} ${all[2].keys()[0]} ${all[2].keys()[45]} ${all[4].name}`); // expect: 1 false GC100 Z ä Leer
print(all[0].keys().extract(10, 3)); // expect: ["extra", "favorite_points", "found"]
print(`${all[3] == copy} ${all[5] == caches()[5]}`); // expect: false true
let a = get_cache("GC1");
let b = get_cache("GC1");
a.name_2 = "n";
b.remove("archived");
print(`${a.len()} ${b.len()} ${get_cache("GC1").len()} ${a.name_2} ${b.keys()[0]}`); // expect: 45 43 44 n attribute_count
