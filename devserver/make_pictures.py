#!/usr/bin/env python3
"""Makes the picture files of the development server (``pictures/``) with ImageMagick's
``convert``; the server itself only reads them.

    python3 devserver/make_pictures.py [--data DIR] [--out DIR]

Every third bibliographic record of the demo catalogue (in number order: the third,
the sixth, ...) gets a cover: a small one for index cells (``okladka-N.jpg``, or
``okladka-N.png`` for music) and a large one (``okladka-N-duza.jpg``) with the title,
the first author and the year.  Then the pictures of the demonstration format (see
``vesk/catalogue/pictures.py``).  The files are a few kilobytes each; the same data
give the same files.
"""

from __future__ import annotations

import argparse
import colorsys
import shutil
import subprocess
import sys
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from vesk.catalogue import display as d  # noqa: E402
from vesk.catalogue import pictures as p  # noqa: E402
from vesk.catalogue.catalogue import load_demo  # noqa: E402
from vesk.cli import DEFAULT_DATA  # noqa: E402

FONT = "DejaVu-Sans"
BOLD = "DejaVu-Sans-Bold"
SMALL = (40, 56)
LARGE = (180, 252)


def covered(records) -> list:
    """The records that get a cover: every third bibliographic one."""
    return [r for r in records if not r.authority][2::3]


def colours(seed: str) -> tuple[str, str]:
    """Two shades of one hue, the hue from the text; grey for a missing cover."""
    if seed == "brak":
        return "#606468", "#c8cacc"
    hue = (zlib.crc32(seed.encode("utf-8")) % 360) / 360
    dark = colorsys.hls_to_rgb(hue, 0.30, 0.55)
    light = colorsys.hls_to_rgb(hue, 0.62, 0.45)
    return tuple("#" + "".join(f"{round(c * 255):02x}" for c in rgb) for rgb in (dark, light))


def run(convert: str, *args: str) -> None:
    subprocess.run([convert, *args], check=True)


def small_cover(convert: str, out: Path, label: str, seed: str) -> None:
    dark, light = colours(seed)
    w, h = SMALL
    fmt = ["-colors", "32"] if out.suffix == ".png" else ["-quality", "75"]
    run(convert, "-size", f"{w}x{h}", f"gradient:{light}-{dark}",
        "-fill", "none", "-stroke", "white", "-strokewidth", "1",
        "-draw", f"rectangle 2,2 {w - 3},{h - 3}", "-stroke", "none",
        "-font", BOLD, "-pointsize", "12", "-fill", "white", "-gravity", "center",
        "-annotate", "+0+0", label, "-strip", *fmt, str(out))


def large_cover(convert: str, out: Path, title: str, author: str, year: str,
                seed: str) -> None:
    dark, light = colours(seed)
    w, h = LARGE
    title = title if len(title) <= 90 else title[:87].rstrip() + "..."
    run(convert, "-size", f"{w}x{h}", f"gradient:{light}-{dark}",
        "-fill", "none", "-stroke", "white", "-strokewidth", "2",
        "-draw", f"rectangle 6,6 {w - 7},{h - 7}", "-stroke", "none",
        "(", "-size", f"{w - 28}x110", "-background", "none", "-fill", "white",
        "-font", BOLD, "-pointsize", "14", "-gravity", "center", f"caption:{title}", ")",
        "-gravity", "north", "-geometry", "+0+22", "-composite",
        "(", "-size", f"{w - 28}x60", "-background", "none", "-fill", "white",
        "-font", FONT, "-pointsize", "11", "-gravity", "center",
        f"caption:{author}\n{year}".strip(), ")",
        "-gravity", "south", "-geometry", "+0+22", "-composite",
        "-strip", "-quality", "60", str(out))


def badge(convert: str, out: Path, fill: str, text: str, quality: int) -> None:
    run(convert, "-size", "16x16", "xc:white", "-fill", fill,
        "-draw", "roundrectangle 0,0 15,15 4,4", "-fill", "white", "-font", BOLD,
        "-pointsize", "11", "-gravity", "center", "-annotate", "+0+0", text,
        "-strip", "-quality", str(quality), str(out))


def glyph(convert: str, out: Path, fill: str, char: str) -> None:
    run(convert, "-size", "16x16", "xc:none", "-fill", fill, "-font", FONT,
        "-pointsize", "15", "-gravity", "center", "-annotate", "+0+0", char,
        "-strip", str(out))


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--data", default=str(DEFAULT_DATA), help="folder of MARC XML files")
    ap.add_argument("--out", default=str(p.DEFAULT_FOLDER), help="the picture folder")
    args = ap.parse_args()
    convert = shutil.which("convert")
    if not convert:
        print("make_pictures.py: ImageMagick's convert is not on the PATH", file=sys.stderr)
        return 1
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    records = [r for r, _ in load_demo(Path(args.data))]
    for r in covered(records):
        extension = "png" if r.kind == "N" else "jpg"
        small_cover(convert, out / p.cover_name(r.number, extension), str(r.number), r.key)
        names = d.authors(r)
        large_cover(convert, out / p.large_cover_name(r.number), d.title(r) or r.key,
                    names[0] if names else "", d.year(r), r.key)
    small_cover(convert, out / p.NO_COVER, "?", "brak")
    large_cover(convert, out / p.NO_COVER_LARGE, "Brak okładki", "", "", "brak")
    glyph(convert, out / p.STAR, "#e0a000", "\u2605")
    glyph(convert, out / p.GEAR, "#505a64", "\u2699")
    badge(convert, out / p.BADGE, "#2050b0", "i", 70)
    # the Base64 picture is read by clients as escaped data too, so it must hold no
    # ESC byte: try qualities until one gives none
    for quality in range(70, 40, -1):
        badge(convert, out / p.SEAL, "#208040", "\u2713", quality)
        if b"\x1b" not in (out / p.SEAL).read_bytes():
            break
    else:
        print("make_pictures.py: every odznaka.jpg held an ESC byte", file=sys.stderr)
        return 1
    total = sum(f.stat().st_size for f in out.iterdir() if f.is_file())
    print(f"{sum(1 for f in out.iterdir() if f.is_file())} files, {total} bytes in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
