#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed corpus of bitmap_file_fuzz: a few tiny valid BMP files.

    python3 fuzz/make_corpus.py fuzz/corpus/bitmap_file
"""
import os
import struct
import sys


def bmp(width, height, bits, rows, palette=(), header_size=40):
    """rows: list of bytes per stored row (already padded); palette: (b, g, r) tuples."""
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for b, g, r in palette)
    offset = 14 + header_size + len(table)
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, 0, 0, 0, 0,
                       len(palette), 0)
    info += bytes(header_size - len(info))
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return head + info + table + pixels


def stride(width, bits):
    return ((width * bits + 31) // 32) * 4


def mono(width, height, black):
    rows = []
    for y in range(height):
        row = bytearray(stride(width, 1))
        for x in range(width):
            if black(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
    return rows


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus/bitmap_file"
    os.makedirs(folder, exist_ok=True)
    white_black = [(255, 255, 255), (0, 0, 0)]
    files = {
        "mono-16x4-bars.bmp": bmp(16, 4, 1, mono(16, 4, lambda x, y: x % 3 == 0), white_black),
        "mono-9x3-top-down.bmp": bmp(9, -3, 1, mono(9, 3, lambda x, y: (x + y) % 2 == 0),
                                     white_black),
        "mono-33x1-two-words.bmp": bmp(33, 1, 1, mono(33, 1, lambda x, y: x > 30), white_black),
        "rgb24-3x2.bmp": bmp(3, 2, 24, [bytes([0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0])] * 2),
        "rgb32-2x2-v5.bmp": bmp(2, 2, 32, [bytes([1, 2, 3, 0, 4, 5, 6, 0])] * 2,
                                header_size=124),
        "pal8-4x2.bmp": bmp(4, 2, 8, [bytes([0, 1, 1, 0])] * 2, white_black),
        "pal4-5x1.bmp": bmp(5, 1, 4, [bytes([0x01, 0x10, 0x00, 0x00])], white_black),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
