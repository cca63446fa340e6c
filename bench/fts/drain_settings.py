#!/usr/bin/env python3
"""FTS5's own settings for a bulk drain of the description index, side by side.

Takes the plain texts of an indexed collection (the cache_desc_fts rows, i.e.
what html_to_plain_text made of the descriptions), then per round and variant,
in an order that rotates each round: a fresh collection-like file (WAL, no
automatic checkpoint, as during an import), the index table exactly as the
schema creates it, the variant's settings, and the rows inserted in batches of
one transaction each, as the drain writes them. Prints the median of each
variant, its paired ratio to the current settings, and checks that every
variant answers the same rows for a few trigram queries.

  bench/fts/drain_settings.py build-rel/fts-bench/work.db [--rows 10000] [--rounds 3]
"""
import argparse
import os
import sqlite3
import statistics
import tempfile
import time

TABLE = ("CREATE VIRTUAL TABLE cache_desc_fts USING fts5(short_plain, long_plain, "
         "tokenize = 'trigram case_sensitive 1'{extra})")

# name: (CREATE options, settings after creation, batch size, statement at the end)
VARIANTS = {
    "current": ("", [], 2000, None),
    "automerge 0 + one merge at the end": ("", ["automerge=0"], 2000, "merge=-16"),
    "automerge 0 + optimize at the end": ("", ["automerge=0"], 2000, "optimize"),
    "automerge 8": ("", ["automerge=8"], 2000, None),
    "automerge 16": ("", ["automerge=16"], 2000, None),
    "crisismerge 64": ("", ["crisismerge=64"], 2000, None),
    "usermerge 16 + automerge 16": ("", ["usermerge=16", "automerge=16"], 2000, None),
    "pgsz 4000": ("", ["pgsz=4000"], 2000, None),
    "pgsz 4000 + automerge 8": ("", ["pgsz=4000", "automerge=8"], 2000, None),
    "batches of 10000": ("", [], 10000, None),
    "automerge 16 + batches of 10000": ("", ["automerge=16"], 10000, None),
    "automerge 2": ("", ["automerge=2"], 2000, None),
    "automerge 16 + crisismerge 64": ("", ["automerge=16", "crisismerge=64"], 2000, None),
}
QUERIES = ['"die"', '"see"', '"wald"', '"ck"', '"tor"']


def run_variant(rows, name, folder):
    options, settings, batch, final = VARIANTS[name]
    path = os.path.join(folder, "drain.db")
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)
    conn = sqlite3.connect(path, isolation_level=None)
    conn.execute("PRAGMA journal_mode = WAL")
    conn.execute("PRAGMA wal_autocheckpoint = 0")
    conn.execute(TABLE.format(extra=options))
    for setting in settings:
        key, value = setting.split("=")
        conn.execute(f"INSERT INTO cache_desc_fts (cache_desc_fts, rank) VALUES ('{key}', {value})")
    start = time.perf_counter()
    for first in range(0, len(rows), batch):
        conn.execute("BEGIN")
        conn.executemany("INSERT OR REPLACE INTO cache_desc_fts (rowid, short_plain, long_plain) VALUES (?, ?, ?)",
                         rows[first:first + batch])
        conn.execute("COMMIT")
    if final:
        key, _, value = final.partition("=")
        if value:
            conn.execute(f"INSERT INTO cache_desc_fts (cache_desc_fts, rank) VALUES ('{key}', {value})")
        else:
            conn.execute(f"INSERT INTO cache_desc_fts (cache_desc_fts) VALUES ('{key}')")
    seconds = time.perf_counter() - start
    start = time.perf_counter()
    answers = [tuple(r[0] for r in conn.execute(
        f"SELECT rowid FROM cache_desc_fts WHERE cache_desc_fts MATCH ? ORDER BY rowid", (q,))) for q in QUERIES]
    query_seconds = time.perf_counter() - start
    conn.close()
    return seconds, query_seconds, answers


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("collection")
    ap.add_argument("--rows", type=int, default=10000)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--only", default="", help="comma-separated variant names besides 'current'")
    args = ap.parse_args()
    source = sqlite3.connect(f"file:{args.collection}?mode=ro", uri=True)
    rows = source.execute("SELECT rowid, short_plain, long_plain FROM cache_desc_fts ORDER BY rowid LIMIT ?",
                          (args.rows,)).fetchall()
    source.close()
    size = sum(len(r[1] or "") + len(r[2] or "") for r in rows)
    print(f"{len(rows)} rows, {size / len(rows):.0f} characters of text each on average")
    names = list(VARIANTS)
    if args.only:
        names = ["current"] + [n for n in names if n in args.only.split(",")]
    times = {n: [] for n in names}
    query_times = {n: [] for n in names}
    reference = None
    with tempfile.TemporaryDirectory(prefix="sorvane-drain-") as folder:
        for r in range(args.rounds):
            order = names[r % len(names):] + names[:r % len(names)]
            for name in order:
                seconds, query_seconds, answers = run_variant(rows, name, folder)
                query_times[name].append(query_seconds)
                if reference is None:
                    reference = answers
                if answers != reference:
                    raise SystemExit(f"{name}: different match results")
                times[name].append(seconds)
            print(f"round {r + 1}: load {os.getloadavg()[0]:.1f}", flush=True)
    print("\n| variant | drain, median s | paired ratio to current | the queries afterwards, median s | paired ratio |"
          "\n|---|---|---|---|---|")
    for name in names:
        ratio = statistics.median(t / c for t, c in zip(times[name], times["current"]))
        query_ratio = statistics.median(t / c for t, c in zip(query_times[name], query_times["current"]))
        print(f"| {name} | {statistics.median(times[name]):.2f} | {ratio:.2f} | "
              f"{statistics.median(query_times[name]):.3f} | {query_ratio:.2f} |")
    print(f"\nmatch results identical for {', '.join(QUERIES)}")


if __name__ == "__main__":
    main()
