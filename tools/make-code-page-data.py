#!/usr/bin/env python3
"""Turns the dump of the Windows conversion (tools/dump-code-page.cpp, run under
Wine) into common/CodePage936Data.cpp, the table that AnsiText uses on systems
without Windows.

    tools/make-code-page-data.py DUMP.txt            # rewrites common/CodePage936Data.cpp
    tools/make-code-page-data.py DUMP.txt OUT.cpp    # writes elsewhere, to compare
    make code-page-data                              # builds and runs the dump first

The table is small because it holds only what cannot be worked out: for each
lead byte, the characters of its second bytes, and the best-fit list (characters
that no byte sequence gives, and the bytes Windows writes for them all the same).
Every character that some byte sequence gives is written back as that sequence.

Nothing is assumed about the code page: the lead bytes, the range of second
bytes, the default characters and the treatment of invalid and cut-off sequences
are read from the dump, and the rules common/CodePage936.cpp follows are checked
against every line of it before anything is written. A dump that breaks those
rules stops this script instead of giving a table that differs from Windows.
"""

import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def fail(message):
    sys.exit("make-code-page-data: " + message)


def read_dump(path):
    header = {}
    units, singles, pairs = {}, {}, {}
    for line in Path(path).read_text(encoding="ascii").splitlines():
        parts = line.split()
        if not parts:
            continue
        kind, key, rest = parts[0], parts[1] if len(parts) > 1 else "", parts[2:]
        if kind == "U":
            units[int(key, 16)] = bytes(int(x, 16) for x in rest)
        elif kind == "S":
            singles[int(key, 16)] = [int(x, 16) for x in rest]
        elif kind == "P":
            pairs[int(key, 16)] = [int(x, 16) for x in rest]
        else:
            header[kind] = " ".join(parts[1:])
    if header.get("acp") != "936":
        fail(f"the dump was made under code page {header.get('acp')}, not 936")
    if len(units) != 0x10000 or len(singles) != 0x100 or len(pairs) != 0x10000:
        fail("the dump is incomplete")
    return header, units, singles, pairs


class Model:
    """The conversion as common/CodePage936.cpp does it, from the emitted data only."""

    def __init__(self, default_byte, default_unit, singles, leads, first_second, last_second,
                 rows, best_fit):
        self.default_byte = default_byte
        self.default_unit = default_unit
        self.singles = singles
        self.leads = leads
        self.first_second = first_second
        self.last_second = last_second
        self.rows = rows
        self.best_fit = best_fit
        # A character that some byte sequence gives is written as the first such
        # sequence: single bytes before pairs, each in byte order.
        encode = {}
        for b in range(256):
            if b not in leads:
                encode.setdefault(singles[b], bytes([b]))
        for lead in sorted(leads):
            for i, unit in enumerate(rows[lead]):
                encode.setdefault(unit, bytes([lead, first_second + i]))
        self.decodable = set(encode)
        for unit, code in best_fit.items():
            encode[unit] = code
        self.encode_table = encode

    def encode(self, unit):
        return self.encode_table.get(unit, bytes([self.default_byte]))

    def decode(self, data):
        out = []
        i = 0
        while i < len(data):
            b = data[i]
            # A zero byte never completes a pair: the lead byte goes alone.
            if b in self.leads and i + 1 < len(data) and data[i + 1] != 0:
                second = data[i + 1]
                if self.first_second <= second <= self.last_second:
                    out.append(self.rows[b][second - self.first_second])
                else:
                    out.append(self.default_unit)
                i += 2
            else:
                out.append(self.singles[b])
                i += 1
        return out


def build_model(units, singles, pairs):
    default_byte = units[0xD800]
    if len(default_byte) != 1:
        fail("a lone surrogate does not give one byte")
    default_byte = default_byte[0]

    single = {}
    for b, got in singles.items():
        if len(got) != 1:
            fail(f"byte {b:02X} alone gives {len(got)} units")
        single[b] = got[0]

    # A lead byte takes the next byte with it: 'A' after it gives no second unit.
    leads = {b for b in range(256) if len(pairs[(b << 8) | 0x41]) == 1}
    if not leads:
        fail("no lead bytes in the dump")
    default_unit = single[min(leads)]

    seconds = [s for lead in leads for s in range(1, 256)
               if pairs[(lead << 8) | s] != [default_unit]]
    first_second, last_second = min(seconds), max(seconds)

    rows = {}
    for lead in sorted(leads):
        row = []
        for s in range(first_second, last_second + 1):
            got = pairs[(lead << 8) | s]
            if len(got) != 1:
                fail(f"pair {lead:02X}{s:02X} gives {len(got)} units")
            row.append(got[0])
        rows[lead] = row

    # Best fit: what Windows writes for characters no byte sequence gives. Filled
    # in after a first model, which tells which characters those are.
    model = Model(default_byte, default_unit, single, leads, first_second, last_second, rows, {})
    best_fit = {}
    for unit, code in units.items():
        if model.encode(unit) == code:
            continue
        if unit in model.decodable:
            fail(f"U+{unit:04X} is given by {model.encode(unit).hex()} but written as {code.hex()}")
        if len(code) not in (1, 2):
            fail(f"U+{unit:04X} gives {len(code)} bytes")
        best_fit[unit] = code
    return Model(default_byte, default_unit, single, leads, first_second, last_second, rows,
                 best_fit)


def check(model, units, singles, pairs):
    for unit, code in units.items():
        if model.encode(unit) != code:
            fail(f"U+{unit:04X}: table {model.encode(unit).hex()}, Windows {code.hex()}")
        # Every code unit's bytes must come back as exactly one unit, or a
        # text's bytes would not split back into its characters.
        if len(model.decode(code)) != 1:
            fail(f"U+{unit:04X}: its bytes {code.hex()} do not read back as one unit")
    for b, got in singles.items():
        if model.decode(bytes([b])) != got:
            fail(f"byte {b:02X}: table {model.decode(bytes([b]))}, Windows {got}")
    for key, got in pairs.items():
        data = bytes([key >> 8, key & 0xFF])
        if model.decode(data) != got:
            fail(f"bytes {data.hex()}: table {model.decode(data)}, Windows {got}")


# Characters written as they are in the rows, so the table reads like a code
# chart; everything else (private use, spaces, controls, combining marks, format
# characters) as an escape. Fixed ranges rather than Python's Unicode database,
# so the file does not change with the Python version.
LITERAL = [(0x00A1, 0x00AC), (0x00AE, 0x02FF), (0x0370, 0x1FFF), (0x2010, 0x2027), (0x2030, 0x205E),
           (0x2070, 0x2FFF), (0x3001, 0xD7FF), (0xF900, 0xFDFF), (0xFE30, 0xFEFE),
           (0xFF01, 0xFFEF)]


def literal(unit):
    return any(lo <= unit <= hi for lo, hi in LITERAL)


def c_text(units):
    out = []
    for u in units:
        if u in (0x22, 0x5C):
            out.append("\\" + chr(u))
        elif 0x20 <= u < 0x7F or literal(u):
            out.append(chr(u))
        else:
            out.append(f"\\u{u:04X}")
    return "".join(out)


def write(model, header, out_path):
    n_leads = len(model.leads)
    lo, hi = min(model.leads), max(model.leads)
    if sorted(model.leads) != list(range(lo, hi + 1)):
        fail("the lead bytes are not one range")
    width = model.last_second - model.first_second + 1
    wine = header.get("wine", "unknown")

    lines = []
    add = lines.append
    add("// Code page 936 (GBK) as Windows converts it with CP_ACP and no flags, for the")
    add("// builds that have no Windows to ask. Generated; do not edit. Made by")
    add("// tools/dump-code-page.cpp, which writes down what the program's own Windows")
    add(f"// conversion gives for every code unit and byte sequence, run under Wine {wine}")
    add("// with LANG=zh_CN.UTF-8, and tools/make-code-page-data.py, which checked these")
    add("// tables against every line of that dump. Regenerate with `make code-page-data`.")
    add("//")
    add("// Wine builds its code page 936 from the tables Microsoft published for Windows,")
    add("// best-fit entries included.")
    add("")
    add('#include "common/CodePage936Data.h"')
    add("")
    add("#include <algorithm>")
    add("")
    add("namespace CodePage936 {")
    add("")
    add(f"const uint8_t kDefaultByte = 0x{model.default_byte:02X};")
    add(f"const char16_t kDefaultUnit = 0x{model.default_unit:04X};")
    add(f"const uint8_t kFirstLead = 0x{lo:02X};")
    add(f"const uint8_t kLastLead = 0x{hi:02X};")
    add(f"const uint8_t kFirstSecond = 0x{model.first_second:02X};")
    add(f"const uint8_t kLastSecond = 0x{model.last_second:02X};")
    add("")
    add("// Each byte on its own: not followed by a second byte (a lead byte at the end),")
    add("// or not a lead byte.")
    add("const char16_t kSingleByte[256] = {")
    for row in range(0, 256, 8):
        cells = ", ".join(f"0x{model.singles[b]:04X}" for b in range(row, row + 8))
        add(f"    {cells},  // {row:02X}")
    add("};")
    add("")
    add("namespace {")
    add("")
    add(f"// For each lead byte, the characters of its second bytes "
        f"{model.first_second:02X}..{model.last_second:02X} in order.")
    add(f"constexpr std::u16string_view kRows[{n_leads}] = {{")
    for lead in range(lo, hi + 1):
        add(f'    u"{c_text(model.rows[lead])}",  // {lead:02X}')
    add("};")
    add(f"static_assert(std::ranges::all_of(kRows, [](std::u16string_view row) {{ "
        f"return row.size() == {width}; }}));")
    add("")
    add("// Characters no byte sequence gives, and the bytes Windows writes for them;")
    add("// a code below 0x100 is one byte. The comment shows the character, then what")
    add("// its bytes read back as.")
    add(f"constexpr BestFit kBestFitList[{len(model.best_fit)}] = {{")
    for unit in sorted(model.best_fit):
        code = model.best_fit[unit]
        value = int.from_bytes(code, "big")
        back = model.decode(code)[0]
        shown = ""
        if literal(unit) and (literal(back) or 0x20 < back < 0x7F):
            shown = f"  // {chr(unit)} {chr(back)}"
        add(f"    {{0x{unit:04X}, 0x{value:02X}}},{shown}")
    add("};")
    add("")
    add("}  // namespace")
    add("")
    add("const std::span<const std::u16string_view> kLeadRows(kRows);")
    add("const std::span<const BestFit> kBestFit(kBestFitList);")
    add("")
    add("}  // namespace CodePage936")
    Path(out_path).write_text("\n".join(lines) + "\n", encoding="utf-8")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    out_path = sys.argv[2] if len(sys.argv) == 3 else ROOT / "common" / "CodePage936Data.cpp"
    header, units, singles, pairs = read_dump(sys.argv[1])
    model = build_model(units, singles, pairs)
    check(model, units, singles, pairs)
    write(model, header, out_path)
    print(f"{out_path}: {len(model.leads)} lead bytes, "
          f"{sum(len(r) for r in model.rows.values())} pairs, {len(model.best_fit)} best-fit entries")


if __name__ == "__main__":
    main()
