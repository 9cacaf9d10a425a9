"""The attached files of the demo records, made here with the standard library.

When the database is built, the book U9 (and the services record, see
``vesk.catalogue.services``) gets one file of every kind clients meet:

| Name | Content |
|---|---|
| ``okładka.jpg`` | a baseline JPEG, 40 × 56, grey |
| ``strona tytułowa.jpeg`` | a baseline JPEG, 64 × 48 (a ".jpeg" name: the picture window wants "JPG") |
| ``skan strony.jpg`` | a baseline JPEG, 720 × 720, over 10,000 bytes (more than one block) |
| ``ilustracja.png`` | a PNG, 48 × 32, RGB |
| ``spis treści.pdf`` | a one-page PDF with a table of contents in text |
| ``recenzja.docx`` | a word-processing document: a ZIP with the three parts a reader needs |

The JPEG encoder writes grey pictures whose 8 × 8 blocks are each of one shade: every
block is its DC coefficient alone (quantised by 8, so the coefficient is the shade
minus 128), coded with the DC table of the standard's examples and an AC table that
holds only the end of block.  That is a complete baseline JPEG (JFIF) that every
decoder reads.
"""

from __future__ import annotations

import io
import struct
import zipfile
import zlib

DEMO_RECORD = "U9"


# --- JPEG --------------------------------------------------------------------------------

# DC luminance table of the standard's examples (Annex K): code lengths 2-9 for the
# categories 0-11.
_DC_BITS = (0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0)
_DC_VALUES = tuple(range(12))
# The AC table: the end of block (0x00) and ZRL (0xF0), two codes of two bits.
_AC_BITS = (0, 2) + (0,) * 14
_AC_VALUES = (0x00, 0xF0)


def _huffman_codes(bits: tuple[int, ...], values: tuple[int, ...]) -> dict[int, tuple[int, int]]:
    """symbol -> (code, length), assigned in the canonical order of the standard."""
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class _BitWriter:
    def __init__(self) -> None:
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def write(self, value: int, length: int) -> None:
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0x00)           # byte stuffing
                self.acc, self.n = 0, 0

    def flush(self) -> bytes:
        if self.n:
            self.write((1 << (8 - self.n)) - 1, 8 - self.n)   # pad with one bits
        return bytes(self.out)


def _segment(marker: int, payload: bytes) -> bytes:
    return struct.pack(">HH", 0xFF00 | marker, len(payload) + 2) + payload


def jpeg(width: int, height: int, shade) -> bytes:
    """A grey baseline JPEG whose block at (bx, by) (in 8 × 8 blocks) has the shade
    ``shade(bx, by)`` (0-255)."""
    dc = _huffman_codes(_DC_BITS, _DC_VALUES)
    ac = _huffman_codes(_AC_BITS, _AC_VALUES)
    bits = _BitWriter()
    previous = 0
    for by in range((height + 7) // 8):
        for bx in range((width + 7) // 8):
            value = max(0, min(255, int(shade(bx, by)))) - 128
            diff, previous = value - previous, value
            category = abs(diff).bit_length()
            bits.write(*dc[category])
            if category:
                bits.write(diff if diff > 0 else diff + (1 << category) - 1, category)
            bits.write(*ac[0x00])                   # end of block: no AC coefficients
    jfif = b"JFIF\x00" + bytes([1, 1, 0]) + struct.pack(">HH", 1, 1) + b"\x00\x00"
    quant = b"\x00" + bytes([8] * 64)
    frame = bytes([8]) + struct.pack(">HH", height, width) + bytes([1, 1, 0x11, 0])
    tables = (b"\x00" + bytes(_DC_BITS) + bytes(_DC_VALUES)
              + b"\x10" + bytes(_AC_BITS) + bytes(_AC_VALUES))
    scan = bytes([1, 1, 0x00, 0, 63, 0])
    return (b"\xff\xd8" + _segment(0xE0, jfif) + _segment(0xDB, quant)
            + _segment(0xC0, frame) + _segment(0xC4, tables) + _segment(0xDA, scan)
            + bits.flush() + b"\xff\xd9")


def _noise(x: int, y: int) -> int:
    """A fixed pseudo-random value 0-255 for a block (the same on every build)."""
    h = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h ^ (h >> 16)) & 0xFF


# --- PNG ---------------------------------------------------------------------------------

def _chunk(kind: bytes, data: bytes) -> bytes:
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png(width: int, height: int, pixel) -> bytes:
    """An 8-bit RGB PNG; ``pixel(x, y)`` gives (r, g, b)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)                              # filter: none
        for x in range(width):
            raw += bytes(pixel(x, y))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


# --- PDF ---------------------------------------------------------------------------------

def pdf(lines: list[str]) -> bytes:
    """A one-page PDF (A4) showing the lines in Helvetica; the text is ASCII."""
    text = ["BT", "/F1 14 Tf", "72 770 Td", "18 TL"]
    for line in lines:
        escaped = line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
        text.append(f"({escaped}) Tj T*")
    text.append("ET")
    stream = "\n".join(text).encode("ascii")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
        b"/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Length " + str(len(stream)).encode() + b" >>\nstream\n" + stream
        + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{n} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n".encode() + b"0000000000 65535 f \n"
    out += b"".join(f"{o:010d} 00000 n \n".encode() for o in offsets)
    out += (f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\n"
            f"startxref\n{xref}\n%%EOF\n").encode()
    return bytes(out)


# --- DOCX --------------------------------------------------------------------------------

_CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" '
    'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/'
    'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'
    '</Types>')
_RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/officeDocument" Target="word/document.xml"/>'
    '</Relationships>')


def docx(paragraphs: list[str]) -> bytes:
    """A word-processing document of plain paragraphs (the text escaped for XML)."""
    from xml.sax.saxutils import escape
    body = "".join(f"<w:p><w:r><w:t>{escape(p)}</w:t></w:r></w:p>" for p in paragraphs)
    document = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
        f'<w:body>{body}</w:body></w:document>')
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in (("[Content_Types].xml", _CONTENT_TYPES), ("_rels/.rels", _RELS),
                           ("word/document.xml", document)):
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 15, 12, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode("utf-8"))
    return buffer.getvalue()


# --- the demo files ----------------------------------------------------------------------

def demo_files() -> list[tuple[str, bytes]]:
    """(name, bytes) of the files a demo record carries, in name order."""
    files = [
        ("okładka.jpg", jpeg(40, 56, lambda x, y: 60 + 30 * y + 10 * x)),
        ("strona tytułowa.jpeg", jpeg(64, 48, lambda x, y: 230 if (x + y) % 2 else 200)),
        ("skan strony.jpg", jpeg(720, 720, lambda x, y: 40 + _noise(x, y) * 3 // 4
                                 - (40 if 20 <= x < 60 and 20 <= y < 60 else 0))),
        ("ilustracja.png", png(48, 32, lambda x, y: (5 * x, 8 * y, 255 - 5 * x))),
        ("spis treści.pdf", pdf(["Spis tresci", "", "1. Wprowadzenie ........ 1",
                                 "2. Skalary i listy ..... 15", "3. Wyrazenia regularne . 47",
                                 "4. Moduly .............. 90"])),
        ("recenzja.docx", docx(["Recenzja", "Zwięzły podręcznik z ćwiczeniami; "
                                "zadania rosną stopniowo od skalarów do modułów."])),
    ]
    return sorted(files)
