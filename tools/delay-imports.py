#!/usr/bin/env python3
"""Lists the DLLs a PE32+ image delay-loads, one name a line.

The GNU linker leaves the delay-import directory of the optional header empty, and a stripped
Release image has no symbols that would name the descriptors. So the image itself is searched for
them: a delay-load descriptor is eight 32-bit fields (attributes, then the RVAs of the DLL name, the
module handle, the import address table, the import name table, the bound and the unload tables,
then a time stamp), and one made by the toolchain has attributes 1 (RVA-based), a name that is a
short printable string ending in ".dll", handle and tables inside the image, distinct tables, and
no time stamp.
usage: delay-imports.py <exe>
"""
import re
import struct
import sys


def sections(image):
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    count = struct.unpack_from("<H", image, pe + 6)[0]
    optional_size = struct.unpack_from("<H", image, pe + 20)[0]
    table = pe + 24 + optional_size
    result = []
    for i in range(count):
        entry = table + 40 * i
        virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", image, entry + 8)
        result.append((virtual_address, max(virtual_size, raw_size), raw_pointer, raw_size))
    return result


def main(path):
    with open(path, "rb") as f:
        image = f.read()
    layout = sections(image)

    def offset(rva):
        for address, size, raw_pointer, raw_size in layout:
            if address <= rva < address + size:
                return raw_pointer + (rva - address) if rva - address < raw_size else None
        return None

    def mapped(rva):
        return any(address <= rva < address + size for address, size, _, _ in layout)

    name_pattern = re.compile(rb"[A-Za-z0-9_.\-]{1,60}\.dll\0", re.IGNORECASE)
    names = []
    for _, _, raw_pointer, raw_size in layout:
        for at in range(raw_pointer, raw_pointer + raw_size - 31, 4):
            attributes, name, module, iat, int_, bound, unload, stamp = struct.unpack_from("<8I", image, at)
            if attributes != 1 or stamp != 0 or iat == int_:
                continue
            if not all(mapped(rva) for rva in (name, module, iat, int_)):
                continue
            if any(rva and not mapped(rva) for rva in (bound, unload)):
                continue
            text_at = offset(name)
            if text_at is None:
                continue
            match = name_pattern.match(image, text_at)
            if match:
                names.append(match.group(0)[:-1].decode("ascii"))
    for name in names:
        print(name)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
