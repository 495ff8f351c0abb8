#!/usr/bin/env python3
"""Unpacks a WOFF 1.0 font into the TrueType/OpenType file it wraps (the same tables, each
uncompressed). The app bundles its icon fonts unpacked, so that loading them at start-up does
not inflate every table again.   woff_to_ttf.py <in.woff> <out.ttf>"""
import struct
import sys
import zlib


def unpack(woff: bytes) -> bytes:
    (signature, flavor, length, num_tables, _reserved, _sfnt_size, _major, _minor,
     _meta_offset, _meta_length, _meta_orig, _priv_offset, _priv_length) = struct.unpack(
        ">4sIIHHIHHIIIII", woff[:44])
    if signature != b"wOFF":
        raise ValueError("not a WOFF 1.0 font")
    if length != len(woff):
        raise ValueError("truncated WOFF font")
    tables = []
    for i in range(num_tables):
        tag, offset, comp_length, orig_length, checksum = struct.unpack(
            ">4sIIII", woff[44 + 20 * i:64 + 20 * i])
        data = woff[offset:offset + comp_length]
        if comp_length < orig_length:
            data = zlib.decompress(data)
        if len(data) != orig_length:
            raise ValueError(f"table {tag!r} has the wrong length")
        tables.append((tag, checksum, data))
    tables.sort(key=lambda t: t[0])

    entry_selector = max(n for n in range(16) if 2 ** n <= num_tables)
    search_range = 16 * 2 ** entry_selector
    out = bytearray(struct.pack(">IHHHH", flavor, num_tables, search_range, entry_selector,
                                num_tables * 16 - search_range))
    offset = 12 + 16 * num_tables
    body = bytearray()
    for tag, checksum, data in tables:
        out += struct.pack(">4sIII", tag, checksum, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return bytes(out + body)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.splitlines()[-1].strip())
    with open(sys.argv[1], "rb") as f:
        font = unpack(f.read())
    with open(sys.argv[2], "wb") as f:
        f.write(font)
