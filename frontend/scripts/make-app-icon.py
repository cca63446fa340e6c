#!/usr/bin/env python3
"""Draws the placeholder application icon (1024x1024 RGBA PNG) into public/app-icon.png."""
import math, struct, zlib, pathlib

N = 1024
rows = []
c = (N - 1) / 2
for y in range(N):
    row = bytearray([0])
    for x in range(N):
        d = math.hypot(x - c, y - c)
        if d <= 470:
            ring = 300 <= d <= 360
            dot = d <= 90
            if ring or dot:
                row += bytes((0xEC, 0xFD, 0xF5, 255))
            else:
                row += bytes((0x10, 0xB9, 0x81, 255))
        else:
            row += bytes((0, 0, 0, 0))
    rows.append(bytes(row))

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
out = pathlib.Path(__file__).resolve().parent.parent / "public" / "app-icon.png"
out.write_bytes(png)
print(out, len(png))
