#!/usr/bin/env python3
"""Reads MARC 21 files with yaz-marcdump and with katalog-tool marc-dump and compares what each
record becomes: the same records, tags, indicators and subfield data, nothing invented, nothing
lost. yaz's reading is turned into the variables an import builds by the import's own rules:
the leader with its length and base address as question marks; a control field's data under
"Z"; a data field's indicators under "A" and "B" when not blank and its subfields under "Z",
each "^" and its code, every subfield after the first preceded by one blank, a "^" of the data
written twice; every occurrence of a tag numbered in turn.

Usage: compare_with_yaz.py KATALOG_TOOL FILE LAYOUT CHARSET [FILE LAYOUT CHARSET ...]
LAYOUT is iso or xml; CHARSET is utf8 or marc8 (how both read it), or "-" for the leader's;
"/repaired-leader" after it leaves out a broken leader, which yaz rewrites.
Exit status 0 when every file agrees."""

import subprocess
import sys
import unicodedata
import xml.etree.ElementTree as ET

NS = "{http://www.loc.gov/MARC21/slim}"


def markers(text, delimiter="\x1f"):
    out = []
    for i, c in enumerate(text):
        if c == "^":
            out.append("^^")
        elif c != delimiter:
            out.append(c)
        elif i == 0 or text[i - 1] == " ":
            out.append("^")
        else:
            out.append(" ^")
    return "".join(out)


def nfc(text):
    return unicodedata.normalize("NFC", text)


def yaz_xml(path, layout, conversion):
    args = ["yaz-marcdump", "-o", "marcxml"]
    if layout == "xml":
        args += ["-i", "marcxml"]
    out = subprocess.run(args + conversion + [path], capture_output=True, check=False).stdout
    text = out.decode("utf-8", errors="replace")
    return ET.fromstring("<all>" + text.replace('<?xml version="1.0"?>', "") + "</all>")


def yaz_records(path, layout, charset):
    conversion = []
    if charset == "marc8":
        conversion = ["-f", "MARC-8", "-t", "UTF-8"]
    elif charset == "utf8":
        conversion = ["-f", "UTF-8", "-t", "UTF-8"]
    root = yaz_xml(path, layout, conversion)
    # yaz marks every record it writes as MARC XML as UTF-8 in its leader: the leaders are taken
    # from its line dump instead.
    # yaz marks every record it writes as MARC XML as UTF-8 in its leader: the leaders are taken
    # from its ISO 2709 output without conversion instead (which it writes well-formed).
    args = ["yaz-marcdump", "-o", "marc"] + (["-i", "marcxml"] if layout == "xml" else [])
    iso = subprocess.run(args + [path], capture_output=True, check=False).stdout
    leaders = []
    while len(iso) >= 24 and iso[:5].isdigit():
        leaders.append(iso[:24].decode("latin-1"))
        iso = iso[int(iso[:5]):]
    records = []
    for index, record in enumerate(root.iter(NS + "record")):
        variables = {}
        order = []
        counts = {}

        def put(name, value):
            if name not in variables:
                order.append(name)
            variables[name] = value

        for element in record:
            name = element.tag.replace(NS, "")
            if name == "leader":
                leader = leaders[index] if index < len(leaders) else element.text or ""
                # ISO 2709 readers keep the leader without its length and base address; MARC XML
                # gives it as it is.
                put("L.1", leader if layout == "xml" else "?????" + leader[5:12] + "?????" + leader[17:24])
                continue
            tag_text = element.get("tag", "")
            try:
                tag = int(tag_text)
            except ValueError:
                continue
            if name == "controlfield":
                data = nfc(element.text or "")
                if len(data) + 1 <= 2:
                    continue
                n = counts.get(tag_text, 0) + 1
                counts[tag_text] = n
                if data:
                    put(f"{tag_text}Z.1.1.{n}.1", data)
            elif name == "datafield":
                ind1 = (element.get("ind1") or " ")[:1] or " "
                ind2 = (element.get("ind2") or " ")[:1] or " "
                body = "".join("\x1f" + (sf.get("code") or "")[:1] + nfc(sf.text or "")
                               for sf in element.findall(NS + "subfield"))
                if len(body) + 3 <= 2:
                    continue
                n = counts.get(tag_text, 0) + 1
                counts[tag_text] = n
                if ind1 != " ":
                    put(f"{tag_text}A.1.1.{n}.1", ind1)
                if ind2 != " ":
                    put(f"{tag_text}B.1.1.{n}.1", ind2)
                z = markers(body)
                if z:
                    put(f"{tag_text}Z.1.1.{n}.1", z)
        records.append(variables)
    return records


def our_records(tool, path, layout, charset):
    args = [tool, "marc-dump", path, "--layout", layout, "--keep-control-subfields"]
    if charset == "utf8":
        args += ["--charset", "utf8"]
    elif charset == "marc8":
        args += ["--charset", "marc8"]
    out = subprocess.run(args, capture_output=True, check=False).stdout.decode("utf-8")
    records = []
    for block in out.split("\n\n"):
        if not block.strip("\n"):
            continue
        variables = {}
        for line in block.split("\n"):
            if line:
                name, _, value = line.partition("=")
                variables[name] = value
        records.append(variables)
    return records


def main(argv):
    tool = argv[1]
    failures = 0
    for i in range(2, len(argv), 3):
        path, layout, charset = argv[i], argv[i + 1], argv[i + 2]
        # "/repaired-leader": yaz rewrites the file's broken leader, which is then not compared.
        charset, _, flag = charset.partition("/")
        theirs = yaz_records(path, layout, charset)
        ours = our_records(tool, path, layout, charset)
        for a, b in zip(theirs, ours):
            for record in (a, b):
                leader = record.get("L.1")
                if leader is not None:
                    # yaz writes position 9 (the character coding) as it converts, not as read, and
                    # the length and base address of the records it writes itself.
                    record["L.1"] = (None if flag == "repaired-leader"
                                     else leader[5:9] + "#" + leader[10:12] + leader[17:])
        if len(theirs) != len(ours):
            print(f"{path}: yaz reads {len(theirs)} records, katalog-tool {len(ours)}")
            failures += 1
            continue
        for number, (a, b) in enumerate(zip(theirs, ours), 1):
            if a != b:
                failures += 1
                for name in sorted(set(a) | set(b)):
                    if a.get(name) != b.get(name):
                        print(f"{path} record {number} {name}: yaz {a.get(name)!r} katalog-tool {b.get(name)!r}")
        print(f"{path}: {len(ours)} records compared")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
