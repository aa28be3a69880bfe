#!/usr/bin/env python3
"""What an executable's image is made of, from the GNU linker's map of its link:
    image-parts.py build/uninstaller.map
Sums the bytes of the input sections kept in the image by the library (or object) they come from,
per output section that the file holds (code, read-only data, unwind tables, data). Sections the
linker dropped (--gc-sections) are listed apart in the map and not counted."""
import collections
import re
import sys

SECTIONS = [".text", ".rdata", ".pdata", ".xdata", ".data"]


def part_of(origin):
    """The library an input file came from, with the toolchain's own libraries named as such."""
    library = origin.split("(")[0].replace("\\", "/").split("/")[-1]
    if "libstdc++" in library:
        return "libstdc++"
    if library.startswith("libgcc"):
        return "libgcc"
    if library.endswith((".obj", ".o")):
        return "mingw-w64 start-up" if "/mingw" in origin or "crt" in library else library
    if "/usr/" in origin or library.startswith(("libmingw", "libmsvcrt", "libmoldname", "libpthread", "libwinpthread")):
        return library + " (mingw-w64)"
    return library


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: image-parts.py MAP")
    parts = collections.defaultdict(collections.Counter)
    output = None
    in_memory_map = False
    with open(sys.argv[1], errors="replace") as lines:
        for line in lines:
            if line.startswith("Linker script and memory map"):
                in_memory_map = True
                continue
            if not in_memory_map:
                continue
            heading = re.match(r"^(\.[\w.$]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+", line)
            if heading:
                output = heading.group(1)
                continue
            entry = re.match(r"^ (?:\.\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            if entry and output in SECTIONS and not entry.group(2).startswith("*"):
                parts[part_of(entry.group(2).strip())][output] += int(entry.group(1), 16)
    rows = sorted(((sum(c.values()), name, c) for name, c in parts.items()), reverse=True)
    print("  %-34s %9s %9s %9s %9s %9s" % ("part", "bytes", "code", "rdata", "pdata", "xdata"))
    small = collections.Counter()
    for total, name, c in rows:
        if total < 4096:
            small.update(c)
            continue
        print("  %-34s %9d %9d %9d %9d %9d" % (name, total, c[".text"], c[".rdata"], c[".pdata"], c[".xdata"]))
    if small:
        print("  %-34s %9d %9d %9d %9d %9d" % ("the rest (parts under 4 KB)", sum(small.values()), small[".text"],
                                               small[".rdata"], small[".pdata"], small[".xdata"]))
    print("  %-34s %9d" % ("all parts", sum(r[0] for r in rows)))


if __name__ == "__main__":
    main()
