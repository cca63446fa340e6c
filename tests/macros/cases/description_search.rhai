// Description search: searches over the index and checks of one cache.

// case: long terms through the index, short ones through instr, codes in byte order
// setup: INSERT INTO caches (gc_code, name, lat, lon, long_description) VALUES ('GC9', 'Neun', 0, 0, 'Ein Reflector mit UV'), ('GC10', 'Zehn', 0, 0, 'reflector ohne Licht')
print(search_description("Reflector")); // expect: ["GC10", "GC9"]
print(search_description_all(["Reflector", "UV"])); // expect: ["GC9"]
print(search_description_any(["Reflector", "UV"])); // expect: ["GC10", "GC100", "GC9"]
print(search_description("nachtcache")); // expect: ["GC100"]
print(search_description("uv")); // expect: ["GC100", "GC9"]

// case: blank terms and non-strings are dropped; no usable term searches nothing and leaves the queue
print(search_description("")); // expect: []
print(search_description("   ")); // expect: []
print(search_description_any([])); // expect: []
print(search_description_any([1, true])); // expect: []
print(sql_query("SELECT count(*) AS n FROM cache_desc_pending")[0].n); // expect: 8

// case: scopes by their trimmed lower-case word; anything else searches both
print(search_description("waldrand", "LONG ")); // expect: ["GC100"]
print(search_description("waldrand", "short")); // expect: []
print(search_description("nachtcache", "short")); // expect: ["GC100"]
print(search_description("nachtcache", "irgendwas")); // expect: ["GC100"]
print(search_description_all(["uv", "lampe"], "long")); // expect: ["GC100"]

// case: short terms of characters beyond ASCII, and instr on the run connection counting characters
// setup: INSERT INTO caches (gc_code, name, lat, lon, long_description) VALUES ('GC11', 'Elf', 0, 0, 'Die Größe zählt'), ('GC12', 'Zwölf', 0, 0, 'An der Straße')
print(search_description("ß")); // expect: ["GC11", "GC12"]
print(search_description("öß")); // expect: ["GC11"]
print(search_description_all(["ße", "st"])); // expect: ["GC12"]
print(sql_query("SELECT instr('Größe', 'e') AS p")[0].p); // expect: 5

// case: blanks around a term match whole words only
print(search_description(" night ")); // expect: ["GC200"]
print(search_description(" nigh ")); // expect: []
print(search_description(" owl ")); // expect: ["GC200"]
print(search_description(" see ")); // expect: []
print(search_description("see")); // expect: ["GC200"]

// case: a double quote in a term is searched literally
print(search_description("say \"hi\"")); // expect: []
// setup: UPDATE caches SET long_description = 'er sagte "hallo" dort' WHERE gc_code = 'GC300'
print(search_description("\"hallo\"")); // expect: ["GC300"]

// case: a changed description is found in the same run, its old text no longer
set_long_description("GC200", "Neuer Text mit Brücke");
print(search_description("brücke")); // expect: ["GC200"]
print(search_description("tradi am see")); // expect: []

// case: in a dry run the index rows are rolled back with the rest
print(search_description("nachtcache")); // expect: ["GC100"]
// options: dry-run
// expect db: SELECT count(*) FROM cache_desc_fts => [[0]]

// case: checks of one cache look the code up exactly, then without case
print(description_contains("gc100", "NACHTCACHE")); // expect: true
print(description_contains("GC100", "waldrand", "short")); // expect: false
print(description_contains("GC100", "waldrand", "long")); // expect: true
print(description_contains("GC999", "x")); // expect: false
print(description_contains(" ", "x")); // expect: false
print(description_contains_any("GC100", ["zzz", "uv"])); // expect: true
print(description_contains_any("GC100", ["zzz"])); // expect: false
print(description_contains_all("GC100", [])); // expect: false
print(description_contains_all("GC100", ["", "reflektoren"])); // expect: true
print(description_contains_all("GC100", ["reflektoren", "zzz"], "any")); // expect: false
print(description_contains("GCNULL", "x")); // expect: false
