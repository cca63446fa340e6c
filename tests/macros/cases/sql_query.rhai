// sql_query: one read-only query, its rows as maps.

// case: rows as maps by column name, values by their storage class
let rows = sql_query("  select cache_type, COUNT(*) from caches where gc_code like 'GC_00' group by cache_type order by cache_type\n");
print(rows); // expect: [#{"COUNT(*)": 1, "cache_type": "Traditional Cache"}, #{"COUNT(*)": 2, "cache_type": "Unknown"}]
print(sql_query("SELECT NULL AS n, 1 AS i, 1.5 AS f, 'ä' AS t, x'0102' AS b")); // expect: [#{"b": "<blob 2 bytes>", "f": 1.5, "i": 1, "n": (), "t": "ä"}]
print(sql_query("SELECT 1 AS a, 2 AS a")); // expect: [#{"a": 2}]
print(sql_query("SELECT gc_code FROM caches WHERE 0")); // expect: []
print(sql_query("WITH t(x) AS (SELECT 1 UNION ALL SELECT 'zwei') SELECT x FROM t").map(|r| type_of(r.x))); // expect: ["i64", "string"]
print(sql_query("SELECT CAST(x'C328' AS TEXT) AS t")[0].t); // expect: �(

// case: the query sees the run's own changes, also in a dry run
set_name("GC100", "Neu");
print(sql_query("SELECT name FROM caches WHERE gc_code = 'GC100'")[0].name); // expect: Neu
// options: dry-run

// case: only texts beginning with SELECT or WITH and one blank
for q in ["SELECT\n1", "/* c */ SELECT 1", "(SELECT 1)", "VALUES (1)", "EXPLAIN SELECT 1", "PRAGMA table_info(caches)", "", "  "] {
    try { sql_query(q); } catch (e) { print(e); }
}
// expect: sql_query() erlaubt aus Sicherheitsgründen nur lesende SELECT/WITH-Abfragen.
// expect: sql_query() erlaubt aus Sicherheitsgründen nur lesende SELECT/WITH-Abfragen.
// expect: sql_query() erlaubt aus Sicherheitsgründen nur lesende SELECT/WITH-Abfragen.
// expect: sql_query() erlaubt aus Sicherheitsgründen nur lesende SELECT/WITH-Abfragen.
// expect: sql_query() erlaubt aus Sicherheitsgründen nur lesende SELECT/WITH-Abfragen.
// expect: sql_query() erlaubt aus Sicherheitsgründen nur lesende SELECT/WITH-Abfragen.
// expect: sql_query() erlaubt aus Sicherheitsgründen nur lesende SELECT/WITH-Abfragen.
// expect: sql_query() erlaubt aus Sicherheitsgründen nur lesende SELECT/WITH-Abfragen.

// case: a semicolon anywhere is refused
try { sql_query("SELECT 1;"); } catch (e) { print(e); } // expect: sql_query() erlaubt nur eine einzelne Abfrage ohne Semikolon.
try { sql_query("SELECT ';'"); } catch (e) { print(e); } // expect: sql_query() erlaubt nur eine einzelne Abfrage ohne Semikolon.

// case: a WITH leading into a DELETE is refused and changes nothing
try { sql_query("WITH t AS (SELECT 1) DELETE FROM caches"); } catch (e) { print(e); } // expect: sql_query() erlaubt aus Sicherheitsgründen nur lesende SELECT/WITH-Abfragen.
// expect db: SELECT count(*) FROM caches => [[8]]

// case: database errors carry their text and position
try { sql_query("SELECT * FROM nirgends"); } catch (e) { print(e); } // expect: SQL-Fehler: no such table: nirgends
try { sql_query("SELECT FROM caches"); } catch (e) { print(e); } // expect: SQL-Fehler: near "FROM": syntax error in SELECT FROM caches at offset 7
try { sql_query("SELECT gc_code FROM caches WHERE id = ?"); } catch (e) { print(e); } // expect: SQL-Fehler: Wrong number of parameters passed to query. Got 0, needed 1
try { sql_query("SELECT randomblob(1000000000)"); } catch (e) { print(e); } // expect: SQL-Fehler: string or blob too big

// case: functions and tables that reach beyond the collection are not authorized
try { sql_query("SELECT load_extension('/tmp/x')"); } catch (e) { print(e); } // expect: SQL-Fehler: not authorized
try { sql_query("SELECT fts3_tokenizer('simple')"); } catch (e) { print(e); } // expect: SQL-Fehler: not authorized
try { sql_query("SELECT * FROM pragma_database_list"); } catch (e) { print(e); } // expect: SQL-Fehler: not authorized
print(sql_query("SELECT name FROM sqlite_master WHERE name = 'caches'")); // expect: [#{"name": "caches"}]
print(sql_query("SELECT rowid FROM cache_desc_fts WHERE cache_desc_fts MATCH 'abc'")); // expect: []

// case: endless and huge queries end with their texts
try { sql_query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n"); } catch (e) { print(e); } // expect: SQL-Fehler: Die Abfrage überschreitet das Schrittlimit.
try { sql_query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) SELECT i FROM n"); } catch (e) { print(e); } // expect: SQL-Fehler: Die Abfrage liefert mehr als 100000 Zeilen.
print(sql_query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) SELECT i FROM n").len()); // expect: 100000

// case: a failure while stepping is an error, not a short result
try { sql_query("SELECT CASE WHEN i = 3 THEN abs(-9223372036854775807 - 1) ELSE i END FROM (SELECT 1 AS i UNION ALL SELECT 2 UNION ALL SELECT 3)"); } catch (e) { print(e); } // expect: SQL-Fehler: integer overflow
