#!/usr/bin/env python3
"""Writes CharsetTables.cpp: the code-page tables, the ALA sequences and the tilde-notation
results, read from the character-set description (Markdown) rather than typed in by hand.

    python3 src/import/charset/generate_tables.py DESCRIPTION.md > src/import/charset/CharsetTables.cpp

The tables as documented are wrong in a few places; the corrections below are applied on top
and the result is checked (kinds 5 and 8 must undo each other on every letter)."""
import re
import sys
import unicodedata

# Corrections to the tables as documented.
# Code page 852 -> Windows-1250: Ť, Ě, ď, Í, Î, Ţ and Ô were missing or misplaced. The bytes that
# frees (box drawing, the acute accent) are paired again with the typographic bytes left over.
KIND5_FIXES = {0x9B: 0x8D, 0xB7: 0xCC, 0xD4: 0xEF, 0xD6: 0xCD, 0xD7: 0xCE, 0xDD: 0xDE, 0xE2: 0xD4,
               0xB0: 0xAB, 0xB1: 0xB2, 0xCC: 0x9B, 0xCD: 0xB7, 0xCE: 0xD7, 0xEF: 0x98}
# Windows-1250 -> code page 852: the inverse of the above.
KIND8_FIXES = {0x8D: 0x9B, 0xCC: 0xB7, 0xCD: 0xD6, 0xCE: 0xD7, 0xD4: 0xE2, 0xDE: 0xDD, 0xEF: 0xD4,
               0xAB: 0xB0, 0xB2: 0xB1, 0x9B: 0xCC, 0xB7: 0xCD, 0xD7: 0xCE, 0x98: 0xEF}
# ALA: the caron is E9 (not the breve E6) for Ň ň Š š, Š carries no stray ESC "s", and ß is the
# single byte C7 rather than Greek beta.
ALA_FIXES = {0xD5: [0xE9, 0x4E], 0xE5: [0xE9, 0x6E], 0xE6: [0xE9, 0x53], 0xE7: [0xE9, 0x73],
             0xE1: [0xC7]}
# Tilde notation: "~'l" is ĺ, "~5o" the small ǒ, "~)0" the superscript zero.
TILDE_FIXES = {("'", "l"): [0x013A], ("5", "o"): [0x01D2], (")", "0"): [0x2070]}


def section(lines):
    start = next(i for i, l in enumerate(lines) if l.startswith("# ") and "Character-set converters" in l)
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith("# "))
    return lines[start:end]


def pairs(text):
    return {int(a, 16): int(b, 16) for a, b in re.findall(r"\b([0-9A-F]{2})→([0-9A-F]{2})\b", text)}


def paragraph(part, prefix):
    return next(l for l in part if l.startswith(prefix))


def byte_table(part, prefix, count, fixes=None):
    text = paragraph(part, prefix)
    entries = pairs(text)
    if len(entries) != count:
        sys.exit(f"{prefix}: {len(entries)} entries, expected {count}")
    table = list(range(256))
    for a, b in entries.items():
        table[a] = b
    for a, b in (fixes or {}).items():
        table[a] = b
    return table


def case_table(part, prefix, lo, hi, delta):
    table = byte_table(part, prefix, len(pairs(paragraph(part, prefix))))
    for c in range(lo, hi + 1):
        table[c] = c + delta
    return table


def sort_table(part):
    text = paragraph(part, "Kind 11,")
    weights = re.search(r'the string "([^"]+)"', text).group(1)
    if len(weights) != 0x7A - 0x42 + 1:
        sys.exit("sort key: wrong weight string")
    table = list(range(256))
    for i, ch in enumerate(weights):
        table[0x42 + i] = ord(ch)
    rest = text[text.index("belong to the letters with diacritics"):]
    for a, b in pairs(rest).items():
        table[a] = b
    return table


def ala_table(part):
    text = next(l for l in part if l.startswith("80→F0 43;"))
    entries = {}
    for item in text.rstrip(".").split(";"):
        code, seq = item.strip().split("→")
        entries[int(code, 16)] = [int(x, 16) for x in seq.split()]
    entries.update(ALA_FIXES)
    return [entries.get(c, []) for c in range(0x80, 0xFE)]


def code_points(token):
    """A result written as a character, "U+hhhh", or a character followed by "(U+hhhh)"."""
    m = re.fullmatch(r"U\+([0-9A-F]{4})", token)
    if m:
        return [int(m.group(1), 16)]
    m = re.fullmatch(r".\s*\(U\+([0-9A-F]{4})\)", token)
    if m:
        return [int(m.group(1), 16)]
    if len(token) == 1:
        return [ord(token)]
    sys.exit(f"tilde: cannot read result {token!r}")


def expand_range(token):
    """"0–9" or "U+2080–U+2089" into single tokens."""
    m = re.fullmatch(r"(.)–(.)", token)
    if m:
        return [chr(c) for c in range(ord(m.group(1)), ord(m.group(2)) + 1)]
    m = re.fullmatch(r"U\+([0-9A-F]{4})–U\+([0-9A-F]{4})", token)
    if m:
        return [f"U+{c:04X}" for c in range(int(m.group(1), 16), int(m.group(2), 16) + 1)]
    return [token]


def tilde_table(part):
    start = next(i for i, l in enumerate(part) if l.startswith("| Mark |"))
    marks = []  # (mark characters, {letter: code points}, default kind, default code points)
    for row in part[start + 2:]:
        if not row.startswith("|"):
            break
        cells = [c.strip() for c in row.strip().strip("|").split("|")]
        mark_cell, own, default = cells
        names = re.findall(r'"(.)"', mark_cell) or (['"'] if mark_cell.startswith('""""') else [])
        if mark_cell.startswith('""""'):
            names = ['"']
        results = {}
        if own != "none":
            if "→" in own:
                for group in own.split(";"):
                    left, right = group.split("→")
                    keys = [k for t in left.split() for k in expand_range(t)]
                    values = [v for t in right.split() for v in expand_range(t)]
                    if len(keys) != len(values):
                        sys.exit(f"tilde: {mark_cell}: {len(keys)} letters, {len(values)} results")
                    for k, v in zip(keys, values):
                        results[k] = code_points(v)
            else:
                for item in own.split(","):
                    letter, result = item.strip().split(" ", 1)
                    results[letter] = code_points(result.strip())
        if default == "the letter alone":
            rule = ("alone", [])
        elif default.startswith("letter + U+"):
            rule = ("after", [int(default[-4:], 16)])
        elif default.startswith('letter + "'):
            rule = ("after", [ord(default[-2])])
        elif default.endswith('" + letter'):
            rule = ("before", [ord(default[1])])
        else:
            sys.exit(f"tilde: cannot read rule {default!r}")
        for name in names:
            fixed = dict(results)
            for (mark, letter), value in TILDE_FIXES.items():
                if mark == name:
                    fixed[letter] = value
            marks.append((name, fixed, rule))
    return marks


def check_inverse(k5, k8):
    def letter(ch):
        return unicodedata.category(ch) in ("Lu", "Ll")
    for b in range(0x80, 0x100):
        ch = bytes([b]).decode("cp852")
        if letter(ch) and k8[k5[b]] != b:
            sys.exit(f"code page 852 {b:02X} does not come back")
        try:
            ch = bytes([b]).decode("cp1250")
        except UnicodeDecodeError:
            continue
        if letter(ch) and k5[k8[b]] != b:
            sys.exit(f"Windows-1250 {b:02X} does not come back")


def c_bytes(table):
    rows = []
    for i in range(0, 256, 16):
        rows.append("    " + ", ".join(f"0x{b:02X}" for b in table[i:i + 16]) + ",")
    return "\n".join(rows)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    part = section(open(sys.argv[1], encoding="utf-8").read().split("\n"))
    k3 = byte_table(part, "Kind 3,", 38)
    k4 = byte_table(part, "Kind 4,", 82)
    k5 = byte_table(part, "Kind 5,", 108, KIND5_FIXES)
    k8 = byte_table(part, "Kind 8,", 107, KIND8_FIXES)
    k9 = case_table(part, "Kind 9,", 0x61, 0x7A, -0x20)
    k10 = case_table(part, "Kind 10,", 0x41, 0x5A, 0x20)
    k11 = sort_table(part)
    check_inverse(k5, k8)
    ala = ala_table(part)
    tilde = tilde_table(part)

    out = ["// Generated by generate_tables.py from the character-set description; do not edit.",
           '#include "import/charset/CharsetTables.h"', "", "namespace CharsetTables {", ""]
    for name, table in (("kMazovia", k3), ("kBohemia", k4), ("kCp852ToWindows", k5),
                        ("kWindowsToCp852", k8), ("kUpperCase", k9), ("kLowerCase", k10),
                        ("kSortKey", k11)):
        out += [f"const unsigned char {name}[256] = {{", c_bytes(table), "};", ""]
    out.append("const AlaSequence kAla[kAlaCount] = {")
    for code, seq in zip(range(0x80, 0xFE), ala):
        padded = seq + [0] * (4 - len(seq))
        out.append(f"    {{{len(seq)}, {{{', '.join(f'0x{b:02X}' for b in padded)}}}}}, // {code:02X}")
    out += ["};", ""]
    total = 0
    out.append("const TildeResult kTildeResults[] = {")
    for name, results, _ in tilde:
        shown = "backslash" if name == "\\" else name
        for letter, points in results.items():
            if len(points) != 1:
                sys.exit(f"tilde: {name}{letter}: one character expected")
            out.append(f"    {{0x{ord(name):04X}, 0x{ord(letter):04X}, 0x{points[0]:04X}}}, // {shown}{letter}")
            total += 1
    out += ["};", f"const int kTildeResultCount = {total};", ""]
    out.append("const TildeMark kTildeMarks[] = {")
    for name, _, (kind, points) in tilde:
        shown = "backslash" if name == "\\" else name
        enum = {"alone": "TildeRule::LetterAlone", "after": "TildeRule::LetterThenMark",
                "before": "TildeRule::MarkThenLetter"}[kind]
        mark = f"0x{points[0]:04X}" if points else "0"
        out.append(f"    {{0x{ord(name):04X}, {enum}, {mark}}}, // {shown}")
    out += ["};", f"const int kTildeMarkCount = {len(tilde)};", "", "} // namespace CharsetTables", ""]
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
