#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into OUT/<target>/ from the
shared test data, the project's fixtures and the small seeds in fuzz/seeds/.
Large files are cut down to small, still well-formed samples."""
import hashlib
import html
import io
import json
import re
import sys
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# Beside the checkout, or in the nearest folder above it that holds them (a worktree).
TESTDATA = next((up / "shared" / "testdata" for up in ROOT.parents if (up / "shared" / "testdata").is_dir()),
                ROOT.parent / "shared" / "testdata")
OUT = Path(sys.argv[1])
MAX_SEED = 64 * 1024


def put(target, data):
    if isinstance(data, str):
        data = data.encode("utf-8", "surrogateescape")
    folder = OUT / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def gpx_files():
    found = sorted(TESTDATA.rglob("*.gpx")) if TESTDATA.is_dir() else []
    return found + sorted((ROOT / "tests").rglob("fixtures/*.gpx"))


def small_gpx(data):
    """The file itself when small, else its head with the first few wpt elements."""
    if len(data) <= MAX_SEED:
        return [data]
    text = data.decode("utf-8", "replace")
    parts = text.split("<wpt")
    head = parts[0]
    samples = []
    for start in range(1, min(len(parts), 40), 8):
        body = "".join("<wpt" + p.split("</gpx>")[0] for p in parts[start:start + 3])
        samples.append((head + body + "</gpx>\n").encode())
    return samples


def long_descriptions(text):
    for m in re.finditer(r"<groundspeak:(?:long|short)_description[^>]*>(.*?)</groundspeak:", text, re.S):
        yield html.unescape(m.group(1))[:MAX_SEED]


def main():
    gpx_samples = []
    for path in gpx_files():
        for sample in small_gpx(path.read_bytes()):
            gpx_samples.append((path.stem, sample))
            put("fuzz_gpx", sample)

    # ZIP archives: single files, a waypoint pair, stored and deflated, odd names.
    for i, (stem, sample) in enumerate(gpx_samples):
        buf = io.BytesIO()
        method = zipfile.ZIP_DEFLATED if i % 2 else zipfile.ZIP_STORED
        with zipfile.ZipFile(buf, "w", method) as z:
            z.writestr(stem + ".gpx", sample)
            if i % 3 == 0:
                z.writestr(stem + "-wpts.gpx", sample[:2000])
                z.writestr("readme.txt", "not a gpx")
        put("fuzz_zip", buf.getvalue())
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("../../escape.gpx", "<gpx/>")
        z.writestr("dir/sub/a:b*c?.GPX", "<gpx/>")
        z.writestr("  . .gpx", "<gpx/>")
    put("fuzz_zip", buf.getvalue())

    # HTML descriptions from the caches of the test files.
    count = 0
    for path in gpx_files():
        for desc in long_descriptions(path.read_text("utf-8", "replace")):
            if count < 300:
                put("fuzz_plain_text", desc)
                count += 1

    # config.json fixtures.
    for path in sorted((ROOT / "tests").rglob("fixtures/*.json")):
        put("fuzz_config", path.read_bytes())

    # Command arguments: one seed per command (in the order of their names, as the target picks them), its
    # declared keys with plausible values, from the table the back end prints.
    samples = {("string", True): "GC12345", ("boolean", True): True, ("string", False): None,
               ("boolean", False): False, ("integer", False): 42, ("number", True): 1.5, ("integer", True): 7,
               ("string[]", True): ["GC1", "GC2"], ("string[]", False): None, ("object", True): {},
               ("object[]", True): [{}]}
    table = json.loads((ROOT / "frontend/src/host/commandTable.json").read_text())
    for index, command in enumerate(table):
        args = {a["name"]: samples[(a["type"], a["required"])] for a in command["args"]}
        put("fuzz_command_args", bytes([index]) + json.dumps(args).encode())

    # Rhai scripts of the interpreter's tests.
    for path in sorted((ROOT / "tests").rglob("*.rhai")):
        data = path.read_bytes()
        put("fuzz_rhai_parse", data[:MAX_SEED])
        put("fuzz_rhai_eval", data[:4096])

    # CSV files: the shared test data's, and Project-GC shaped lists in both
    # delimiters, quoted, with the positional layout, in ISO 8859-1.
    for path in sorted(TESTDATA.rglob("*.csv")) if TESTDATA.is_dir() else []:
        put("fuzz_project_gc_csv", path.read_bytes()[:MAX_SEED])
    wide = ",".join(["1", "", "GC12AB"] + [""] * 21 + ["1 234", "", "", "ja", "", "0"]) + "\r\n"
    for seed in ["GC Code;Favoritenpunkte;Archiviert\n\"GC1\";\"12\";ja\n",
                 "code,fp,archived,disabled,found\ngc123ab,1\u00a0234,0,1,WAHR\n\"GC \"\"2\"\"\",x,,,\n",
                 wide + wide, "\ufeffcode\r\nGC-1_A\r\n\r\n"]:
        put("fuzz_project_gc_csv", seed)
    put("fuzz_project_gc_csv", "code,name\nGC1,M\xfcller\n".encode("latin-1"))

    # Field notes in every encoding the reader knows.
    notes = ("GC12345,2024-05-01T14:30Z,Found it,\"Sch\u00f6n, \"\"gro\u00df\"\"\"\r\n"
             "# Kommentar\nCache,d,Note\nGC2,,Write note, eins,zwei\ngc-3_a,01.05.2024,Attended\nGC4,d\n")
    for encoded in [notes.encode("utf-8"), b"\xef\xbb\xbf" + notes.encode("utf-8"), notes.encode("utf-16"),
                    b"\xfe\xff" + notes.encode("utf-16-be"), notes.encode("utf-16-le"), notes.encode("latin-1")]:
        put("fuzz_field_notes", encoded)

    # The committed hand-made seeds.
    for folder in sorted((Path(__file__).parent / "seeds").glob("*")):
        for path in sorted(folder.iterdir()):
            put(folder.name, path.read_bytes())


main()
