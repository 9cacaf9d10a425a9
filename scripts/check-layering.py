#!/usr/bin/env python3
"""Checks that every source includes only headers of libraries its target links.

Usage: scripts/check-layering.py BUILD_DIR [--no-configure]

BUILD_DIR is a configured CMake build directory of the project. The check asks CMake for the
targets through the File API (codemodel v2: each target's type, sources and include
directories) and for the links between them with their visibility through `cmake --graphviz`
(solid edge PUBLIC, dashed INTERFACE, dotted PRIVATE), so no CMakeLists.txt is parsed here. Both
are produced by configuring BUILD_DIR once more; --no-configure reads what an earlier run left.

Which library a header belongs to: the target that compiles the source of the same name beside
it (`QtPrinterSystem.h` belongs to whoever compiles `QtPrinterSystem.cpp`), otherwise the one
library whose sources live in the header's folder (`browse/LMserwer.h` is katalog_browse's). A
header in a folder without a library's sources, or in one that several libraries share, belongs
to no library: nothing needs linking for it, and its own includes are checked where it is
included.

What a target may include, following CMake's usage requirements:
- a source of target T sees T itself, every library T links PUBLIC or PRIVATE, and what those
  libraries pass on: their PUBLIC and INTERFACE links, recursively. A library's PRIVATE links are
  its own business; they reach the final link line of a static library's users but not their
  compiler, so a user that includes such a library's header must link it itself. T's own
  INTERFACE links are for T's users only.
- a header of library L is read by L's users, who see only what L passes on: its includes are
  checked against L and its PUBLIC and INTERFACE links. A dependency a header needs must be
  linked PUBLIC; a PRIVATE link serves the library's sources only.
- a header that belongs to no library (a test's helper) is checked from every source that
  includes it, in that source's target.

Quoted includes are resolved as the compiler resolves them: beside the including file, then in
the target's include directories inside the source tree. Angle-bracket includes (Qt, the system)
and generated files are not checked.

Exit status: 0 when the tree passes, 1 with one line per violation, 2 when the targets could not
be read.
"""

import argparse
import json
import os
import re
import subprocess
import sys
from pathlib import Path

LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "OBJECT_LIBRARY", "MODULE_LIBRARY",
                 "INTERFACE_LIBRARY"}
SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".cxx"}
HEADER_SUFFIXES = {".h", ".hh", ".hpp", ".hxx"}
QUERY_CLIENT = "client-katalog-layering"
GRAPH_FILE = Path("layering") / "targets.dot"
# Written into the build directory, where `cmake --graphviz` looks for its options: one graph of
# the whole tree is enough, without a file per target.
GRAPH_OPTIONS = ("set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\n"
                 "set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
GRAPH_NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"((?:[^"\\]|\\.)*)"', re.MULTILINE)
GRAPH_EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"\s*(?:\[([^\]]*)\])?', re.MULTILINE)
EDGE_STYLE = re.compile(r'style\s*=\s*(\w+)')
VISIBILITY_OF_STYLE = {"solid": "PUBLIC", "dashed": "INTERFACE", "dotted": "PRIVATE"}


class LayeringError(Exception):
    """The targets or their links could not be read."""


class Target:
    def __init__(self, name, kind, sources, include_dirs):
        self.name = name
        self.kind = kind
        self.sources = sources            # absolute paths of the sources in the source tree
        self.include_dirs = include_dirs  # absolute include directories inside the source tree

    @property
    def is_library(self):
        return self.kind in LIBRARY_TYPES


def configure(build_dir):
    """Configures build_dir again, with the File API query and the link graph."""
    query = build_dir / ".cmake" / "api" / "v1" / "query" / QUERY_CLIENT / "query.json"
    query.parent.mkdir(parents=True, exist_ok=True)
    query.write_text(json.dumps({"requests": [{"kind": "codemodel", "version": 2}]}))
    (build_dir / "CMakeGraphVizOptions.cmake").write_text(GRAPH_OPTIONS)
    (build_dir / GRAPH_FILE).parent.mkdir(parents=True, exist_ok=True)
    done = subprocess.run(["cmake", f"--graphviz={build_dir / GRAPH_FILE}", str(build_dir)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=600)
    if done.returncode != 0:
        raise LayeringError(f"configuring {build_dir} failed:\n{done.stdout}")


def read_codemodel(build_dir):
    """Returns (source root, {name: Target}) from the File API's newest codemodel reply."""
    reply = build_dir / ".cmake" / "api" / "v1" / "reply"
    indexes = sorted(reply.glob("index-*.json"))
    if not indexes:
        raise LayeringError(f"no CMake File API reply in {reply}: configure the build directory "
                            f"first (or leave out --no-configure)")
    index = json.loads(indexes[-1].read_text())
    codemodel_file = None
    for entry in index.get("objects", []):
        if entry.get("kind") == "codemodel" and entry.get("version", {}).get("major") == 2:
            codemodel_file = entry["jsonFile"]
    if codemodel_file is None:
        raise LayeringError(f"the File API reply in {reply} has no codemodel v2")
    codemodel = json.loads((reply / codemodel_file).read_text())
    source_root = Path(codemodel["paths"]["source"]).resolve()
    configuration = codemodel["configurations"][0]
    targets = {}
    for ref in configuration["targets"]:
        data = json.loads((reply / ref["jsonFile"]).read_text())
        sources = []
        for source in data.get("sources", []):
            if source.get("isGenerated"):
                continue
            path = (source_root / source["path"]).resolve()
            if is_inside(path, source_root) and not is_inside(path, build_dir):
                sources.append(path)
        include_dirs = []
        for group in data.get("compileGroups", []):
            for include in group.get("includes", []):
                path = Path(include["path"]).resolve()
                if (is_inside(path, source_root) and not is_inside(path, build_dir)
                        and path not in include_dirs):
                    include_dirs.append(path)
        targets[data["name"]] = Target(data["name"], data["type"], sources, include_dirs)
    return source_root, targets


def read_link_graph(graph_path):
    """Returns {target name: [(linked name, "PUBLIC"|"INTERFACE"|"PRIVATE")]} from a graphviz file."""
    if not graph_path.exists():
        raise LayeringError(f"no link graph {graph_path}: configure with --graphviz first (or "
                            f"leave out --no-configure)")
    text = graph_path.read_text()
    names = {node: bytes(label, "utf-8").decode("unicode_escape")
             for node, label in GRAPH_NODE.findall(text) if not node.startswith("legend")}
    links = {}
    for source, target, attributes in GRAPH_EDGE.findall(text):
        if source not in names or target not in names:
            continue
        style = EDGE_STYLE.search(attributes or "")
        visibility = VISIBILITY_OF_STYLE.get(style.group(1) if style else "solid")
        if visibility is None:
            raise LayeringError(f"unknown edge style in {graph_path}: {attributes}")
        links.setdefault(names[source], []).append((names[target], visibility))
    return links


def is_inside(path, folder):
    try:
        path.relative_to(folder)
        return True
    except ValueError:
        return False


class Layering:
    def __init__(self, source_root, targets, links):
        self.root = source_root
        self.targets = targets
        self.links = links
        self._passed_on = {}
        self._texts = {}
        self.owners_by_stem = {}
        self.owners_by_folder = {}
        for target in targets.values():
            for source in target.sources:
                self.owners_by_stem.setdefault((source.parent, source.stem), set()).add(target.name)
                self.owners_by_folder.setdefault(source.parent, set()).add(target.name)

    # What each target sees.
    def passed_on(self, name):
        """The target and everything it passes on to its users (PUBLIC and INTERFACE, recursively)."""
        if name not in self._passed_on:
            seen = {name}
            stack = [name]
            while stack:
                for linked, visibility in self.links.get(stack.pop(), []):
                    if visibility != "PRIVATE" and linked not in seen:
                        seen.add(linked)
                        stack.append(linked)
            self._passed_on[name] = frozenset(seen)
        return self._passed_on[name]

    def visible_to_sources(self, name):
        """What a target's own sources may use: itself, its PUBLIC and PRIVATE links and what they pass on."""
        seen = {name}
        for linked, visibility in self.links.get(name, []):
            if visibility != "INTERFACE":
                seen |= self.passed_on(linked)
        return frozenset(seen)

    # Who owns a header.
    def owners(self, header):
        """The targets that compile the header's own source, or else the one library of its folder.

        A header without a source of its own beside programs only (a test's helper), or in a
        folder that several libraries share, belongs to no library: nothing is linked for it."""
        by_stem = self.owners_by_stem.get((header.parent, header.stem))
        if by_stem:
            return by_stem
        libraries = {name for name in self.owners_by_folder.get(header.parent, set())
                     if self.targets[name].is_library}
        return libraries if len(libraries) == 1 else set()

    def owning_library(self, header):
        """The one library a header belongs to, or None."""
        libraries = [name for name in self.owners(header) if self.targets[name].is_library]
        return libraries[0] if len(libraries) == 1 else None

    # Reading files.
    def includes(self, path):
        if path not in self._texts:
            try:
                text = path.read_text(encoding="utf-8", errors="replace")
            except OSError:
                text = ""
            self._texts[path] = INCLUDE_LINE.findall(text)
        return self._texts[path]

    def resolve(self, spelling, including_file, include_dirs):
        for folder in [including_file.parent] + include_dirs:
            candidate = (folder / spelling).resolve()
            if candidate.is_file():
                return candidate if is_inside(candidate, self.root) else None
        return None

    def relative(self, path):
        return path.relative_to(self.root).as_posix()

    # The check.
    def violations(self):
        found = set()
        for target in sorted(self.targets.values(), key=lambda t: t.name):
            visible = self.visible_to_sources(target.name)
            for source in target.sources:
                if source.suffix in SOURCE_SUFFIXES:
                    self._check_file(source, target, visible, target.name, [], set(), found,
                                     header_of=None)
        for header in self._library_headers():
            library = self.owning_library(header)
            target = self.targets[library]
            self._check_file(header, target, self.passed_on(library), library, [], set(), found,
                             header_of=library)
        return sorted(found)

    def _library_headers(self):
        folders = {folder for folder, owners in self.owners_by_folder.items()
                   if any(self.targets[name].is_library for name in owners)}
        headers = []
        for folder in sorted(folders):
            for entry in sorted(folder.iterdir()):
                if entry.suffix in HEADER_SUFFIXES and entry.is_file() and self.owning_library(entry):
                    headers.append(entry)
        return headers

    def _check_file(self, path, target, visible, context, chain, followed, found, header_of):
        for spelling in self.includes(path):
            header = self.resolve(spelling, path, target.include_dirs)
            if header is None or header == path:
                continue
            owners = self.owners(header)
            if owners and not owners & visible:
                found.add(self._describe(chain + [path], spelling, header, owners, context,
                                         header_of))
                continue
            # Follow into headers no single library answers for; a library's own headers are
            # checked once, against what that library passes on.
            if self.owning_library(header) is None and header not in followed:
                followed.add(header)
                self._check_file(header, target, visible, context, chain + [path], followed,
                                 found, header_of)

    def _describe(self, chain, spelling, header, owners, context, header_of):
        where = self.relative(chain[0])
        if len(chain) > 1:
            where += " (through " + " -> ".join(self.relative(p) for p in chain[1:]) + ")"
        libraries = sorted(owners, key=lambda name: (not self.targets[name].is_library, name))
        owner_text = ", ".join(libraries)
        if header_of is None and set(owners) & self.passed_on(context):
            need = (f"which target {context} links only INTERFACE, for its users: link it PUBLIC "
                    f"or PRIVATE")
        elif header_of is None:
            need = f"which target {context} does not link"
        elif set(owners) & self.visible_to_sources(header_of):
            need = (f"which {header_of} links only PRIVATE, but its headers are read by its users: "
                    f"link it PUBLIC")
        else:
            need = f"which {header_of} does not link PUBLIC"
        return (f"{where}: includes \"{spelling}\" ({self.relative(header)}), a header of "
                f"{owner_text}, {need}")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build_dir", type=Path)
    parser.add_argument("--no-configure", action="store_true",
                        help="read the File API reply and link graph an earlier run left")
    args = parser.parse_args(argv)
    build_dir = args.build_dir.resolve()
    try:
        if not args.no_configure:
            configure(build_dir)
        source_root, targets = read_codemodel(build_dir)
        links = read_link_graph(build_dir / GRAPH_FILE)
    except (LayeringError, OSError, ValueError, KeyError, subprocess.SubprocessError) as error:
        print(f"check-layering: {error}", file=sys.stderr)
        return 2
    violations = Layering(source_root, targets, links).violations()
    for line in violations:
        print(line)
    if violations:
        print(f"check-layering: {len(violations)} include(s) of headers of libraries not linked",
              file=sys.stderr)
        return 1
    print(f"check-layering: {len(targets)} targets, every include is linked")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
