#!/usr/bin/env python3
"""Our GPX import beside other ways of handling the same generated file.

Round by round, in an order that rotates each round, on one generated pocket
query (the HomeZone query repeated, see bench/gpx_import):
  import   our import without the index drain (gpx_import_bench --import)
  drain    the index drain that follows it (same run)
  bare     plain SQLite INSERTs of exactly the rows the import writes (--bare), with
           SQLite's defaults (2 MiB page cache, the WAL checkpoint in the commit)
  bare_own the same with the import's own settings (64 MiB page cache, no
           checkpoint in the commit): the import's ratio to it is about 1.0
  gpsbabel gpsbabel's conversion of the file to CSV (unicsv)
  xmllint  xmllint's parse of the file (--noout --stream off)
and, when --baseline names a second gpx_import_bench (an older build), its
import in the same rounds. Prints the median of each and the median of the
ratios paired by round.

  bench/compare/compare_import.py --bench build-rel/bench/gpx_import/gpx_import_bench \\
      [--baseline OTHER_BENCH] [--copies 20] [--files 1] [--rounds 5] [--skip gpsbabel,xmllint]
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time


def run_timed(cmd):
    start = time.perf_counter()
    out = subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True).stdout
    return time.perf_counter() - start, out


def bench_import(bench, files):
    _, out = run_timed([bench, "--import", *files])
    m = re.search(r"import ([0-9.]+) drain ([0-9.]+)", out)
    if m:
        return {"import": float(m.group(1)), "drain": float(m.group(2))}
    # An older build without the single steps: one round of its own report.
    _, out = run_timed([bench, "1"])
    imp = re.search(r"parse \+ upsert \+ summary\s+([0-9]+) ms", out)
    drain = re.search(r"index drain \+ count\s+([0-9]+) ms", out)
    return {"import": float(imp.group(1)) / 1000, "drain": float(drain.group(1)) / 1000}


def bare_loads(bench, files):
    total = {"bare": 0.0, "bare_own": 0.0}
    for f in files:
        words = run_timed([bench, "--bare", f])[1].split()
        total["bare"] += float(words[1])
        if len(words) >= 4:  # older builds answer SQLite's defaults alone
            total["bare_own"] += float(words[3])
    if total["bare_own"] == 0.0:
        del total["bare_own"]
    return total


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bench", required=True)
    ap.add_argument("--baseline")
    ap.add_argument("--copies", type=int, default=20, help="copies of the 500-cache query per file")
    ap.add_argument("--files", type=int, default=1, help="files imported together, each with caches of its own")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--skip", default="", help="comma-separated measures to leave out")
    args = ap.parse_args()
    skip = set(filter(None, args.skip.split(",")))

    work = tempfile.mkdtemp(prefix="sorvane-compare-")
    files = []
    for i in range(args.files):
        path = os.path.join(work, f"pq-{i}.gpx")
        # Each file its own caches: file i holds copies i*copies .. (i+1)*copies-1.
        _, out = run_timed([args.bench, "--generate", str(args.copies), path, str(i * args.copies)])
        files.append(path)
    print(f"input: {args.files} file(s), each {out.strip()}")
    csv = os.path.join(work, "out.csv")

    steps = {
        "import": lambda: bench_import(args.bench, files),
        "bare": lambda: bare_loads(args.bench, files),
        "gpsbabel": lambda: {"gpsbabel": sum(run_timed(["gpsbabel", "-i", "gpx", "-f", f, "-o", "unicsv", "-F", csv])[0]
                                             for f in files)},
        "xmllint": lambda: {"xmllint": sum(run_timed(["xmllint", "--noout", "--huge", f])[0] for f in files)},
    }
    if args.baseline:
        steps["baseline"] = lambda: {("baseline " + k): v for k, v in bench_import(args.baseline, files).items()}
    order = [name for name in steps if name not in skip]

    rounds = []
    for r in range(args.rounds):
        figures = {}
        for name in order[r % len(order):] + order[:r % len(order)]:
            figures.update(steps[name]())
        rounds.append(figures)
        load = os.getloadavg()[0]
        print(f"round {r + 1}: load {load:.1f}  " + "  ".join(f"{k} {v:.3f}" for k, v in sorted(figures.items())),
              flush=True)

    names = sorted(rounds[0])
    print("\nmedians (s):")
    for name in names:
        print(f"  {name:18s} {statistics.median(x[name] for x in rounds):8.3f}")
    print("paired ratios (median of per-round ratios):")
    pairs = [("import", "bare"), ("import", "bare_own"), ("import", "gpsbabel"), ("import", "xmllint"), ("drain", "bare"),
             ("baseline import", "import"), ("baseline drain", "drain"), ("baseline import", "bare")]
    for a, b in pairs:
        if a in names and b in names:
            print(f"  {a} / {b}: {statistics.median(x[a] / x[b] for x in rounds):.2f}")
    for f in files + [csv]:
        if os.path.exists(f):
            os.remove(f)
    os.rmdir(work)


if __name__ == "__main__":
    sys.exit(main())
