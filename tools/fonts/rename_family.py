#!/usr/bin/env python3
"""Gives a TrueType/OpenType font another family name: every name record that holds the old
family ("Material Icons", or "MaterialIcons" in PostScript names) holds the new one instead
(spaces dropped in the PostScript form). The glyphs and every other table stay as they are; the
table checksums and the font's checksum adjustment are computed again.
The app's icon fonts carry names of their own, so that a system font of the old name (an older
or newer version of the same icons, installed by some other package) is never drawn in their
place.   rename_family.py <in.ttf> <out.ttf> <old family> <new family>"""
import struct
import sys


def checksum(data: bytes) -> int:
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(f">{len(data) // 4}I", data)) & 0xFFFFFFFF


def read_tables(font: bytes) -> tuple[int, dict[bytes, bytes]]:
    flavor, num_tables = struct.unpack(">IH", font[:6])
    tables = {}
    for i in range(num_tables):
        tag, _checksum, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables[tag] = font[offset:offset + length]
    return flavor, tables


def rename(name_table: bytes, old: str, new: str) -> bytes:
    fmt, count, string_offset = struct.unpack(">HHH", name_table[:6])
    if fmt != 0:
        raise ValueError(f"name table format {fmt} is not handled")
    old_ps, new_ps = old.replace(" ", ""), new.replace(" ", "")
    records = []
    storage = bytearray()
    renamed = 0
    for i in range(count):
        platform, encoding, language, name_id, length, offset = struct.unpack(
            ">HHHHHH", name_table[6 + 12 * i:18 + 12 * i])
        raw = name_table[string_offset + offset:string_offset + offset + length]
        # Windows and Unicode names are UTF-16; Macintosh Roman names of these fonts are ASCII.
        codec = "latin-1" if platform == 1 else "utf-16-be"
        text = raw.decode(codec)
        changed = text.replace(old, new).replace(old_ps, new_ps)
        if changed != text:
            renamed += 1
            raw = changed.encode(codec)
        records.append((platform, encoding, language, name_id, len(raw), len(storage)))
        storage += raw
    if renamed == 0:
        raise ValueError(f"no name record holds {old!r}")
    head = struct.pack(">HHH", 0, count, 6 + 12 * count)
    return head + b"".join(struct.pack(">HHHHHH", *r) for r in records) + bytes(storage)


def write_font(flavor: int, tables: dict[bytes, bytes]) -> bytes:
    tags = sorted(tables)
    num_tables = len(tags)
    entry_selector = max(n for n in range(16) if 2 ** n <= num_tables)
    search_range = 16 * 2 ** entry_selector

    def assemble() -> bytearray:
        out = bytearray(struct.pack(">IHHHH", flavor, num_tables, search_range, entry_selector,
                                    num_tables * 16 - search_range))
        offset = 12 + 16 * num_tables
        body = bytearray()
        for tag in tags:
            data = tables[tag]
            # The head table's own checksum counts its checksum adjustment as zero.
            summed = data[:8] + b"\0\0\0\0" + data[12:] if tag == b"head" else data
            out += struct.pack(">4sIII", tag, checksum(summed), offset + len(body), len(data))
            body += data + b"\0" * (-len(data) % 4)
        return out + body

    # The head table's checksum adjustment is counted as zero, then set so that the whole font
    # sums to the magic number.
    head = bytearray(tables[b"head"])
    head[8:12] = b"\0\0\0\0"
    tables[b"head"] = bytes(head)
    adjustment = (0xB1B0AFBA - checksum(bytes(assemble()))) & 0xFFFFFFFF
    head[8:12] = struct.pack(">I", adjustment)
    tables[b"head"] = bytes(head)
    return bytes(assemble())


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__.splitlines()[-1].strip())
    with open(sys.argv[1], "rb") as f:
        flavor, tables = read_tables(f.read())
    tables[b"name"] = rename(tables[b"name"], sys.argv[3], sys.argv[4])
    with open(sys.argv[2], "wb") as f:
        f.write(write_font(flavor, tables))
