"""Reading MARC 21 records from MARC XML files into the content form.

Every element named "record" (in any namespace) is one record: "leader" gives ``L.1``,
each "controlfield" its tag's content variable, each "datafield" its indicators and its
subfields (texts kept exactly, blanks included).  Occurrences are numbered 1, 2, ... per
tag in the order of the file; the variables are then put in the record's usual order
(leader, then tags in ascending order).
"""

from __future__ import annotations

import xml.etree.ElementTree as ET
from pathlib import Path

from .records import LEADER, join_subfields, name_of, variable_order


def _local(tag: str) -> str:
    return tag.rsplit("}", 1)[-1]


def record_variables(element: ET.Element) -> list[tuple[str, str]]:
    """The variables of one MARC XML record element, in content form."""
    variables: list[tuple[str, str]] = []
    occurrences: dict[str, int] = {}
    leader = ""
    for child in element:
        kind = _local(child.tag)
        if kind == "leader":
            leader = child.text or ""
        elif kind in ("controlfield", "datafield"):
            tag = (child.get("tag") or "").strip()
            if len(tag) != 3 or not tag.isdigit():
                continue
            n = occurrences.get(tag, 0) + 1
            if kind == "controlfield":
                text = child.text or ""
                if not text:
                    continue
                occurrences[tag] = n
                variables.append((name_of(tag, "Z", n), text))
                continue
            pairs = []
            for sub in child:
                if _local(sub.tag) == "subfield":
                    code = (sub.get("code") or " ")[:1]
                    pairs.append((code, sub.text or ""))
            if not pairs:
                continue
            occurrences[tag] = n
            for part, attr in (("A", "ind1"), ("B", "ind2")):
                ind = (child.get(attr) or " ")[:1]
                if ind.strip():
                    variables.append((name_of(tag, part, n), ind))
            variables.append((name_of(tag, "Z", n), join_subfields(pairs)))
    if leader:
        variables.insert(0, (LEADER, leader))
    return sorted(variables, key=variable_order)


def read_file(path: Path) -> list[list[tuple[str, str]]]:
    """The records of a MARC XML file, each as its list of variables."""
    root = ET.parse(path).getroot()
    if _local(root.tag) == "record":
        return [record_variables(root)]
    return [record_variables(el) for el in root.iter() if _local(el.tag) == "record"]
