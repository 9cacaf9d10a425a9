"""JSON text the way katalog's clients write it, and their string escaping.

Layout: every object and array opens at the end of the current line; each member or
element stands on a line of its own, indented by two blanks per level, a member as
the quoted name, ":", one blank and the value; "," ends every member and element but
the last; the closing bracket stands on a line of its own at the outer indentation;
every line ends with CR LF, the last one too.

Strings are escaped as the clients escape theirs: backspace, tab, line feed, form feed
and carriage return as \\b \\t \\n \\f \\r; the double quote, "/" and "\\" with a
backslash in front; every other character below 32 and every UTF-16 code unit from 128
up as \\u and four upper-case hexadecimal digits (a character outside the Basic
Multilingual Plane becomes its two surrogates).  Reading uses the standard JSON
reader, which takes all of these.
"""

from __future__ import annotations

from .textforms import code_units

EOL = "\r\n"
INDENT = "  "
_SHORT = {8: "\\b", 9: "\\t", 10: "\\n", 12: "\\f", 13: "\\r", 34: '\\"', 47: "\\/",
          92: "\\\\"}


def escape(text: str) -> str:
    out = []
    for unit in code_units(text):
        if unit in _SHORT:
            out.append(_SHORT[unit])
        elif unit < 32 or unit >= 128:
            out.append(f"\\u{unit:04X}")
        else:
            out.append(chr(unit))
    return "".join(out)


def _scalar(value) -> str:
    if value is None:
        return "null"
    if value is True:
        return "true"
    if value is False:
        return "false"
    if isinstance(value, (int, float)):
        return repr(value) if isinstance(value, float) else str(value)
    if isinstance(value, str):
        return '"' + escape(value) + '"'
    raise TypeError(f"no JSON form for {type(value).__name__}")


def serialise(value) -> str:
    """The text of a value (dicts, lists and tuples, strings, numbers, booleans,
    None)."""
    lines: list[str] = []

    def write(v, head: str, indent: str) -> None:
        if isinstance(v, dict):
            lines.append(head + "{")
            members = list(v.items())
            for i, (name, member) in enumerate(members):
                write(member, indent + INDENT + '"' + escape(name) + '": ', indent + INDENT)
                if i < len(members) - 1:
                    lines[-1] += ","
            lines.append(indent + "}")
        elif isinstance(v, (list, tuple)):
            lines.append(head + "[")
            for i, element in enumerate(v):
                write(element, indent + INDENT, indent + INDENT)
                if i < len(v) - 1:
                    lines[-1] += ","
            lines.append(indent + "]")
        else:
            lines.append(head + _scalar(v))

    write(value, "", "")
    return EOL.join(lines) + EOL
