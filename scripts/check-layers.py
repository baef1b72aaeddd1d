#!/usr/bin/env python3
"""Fails on an #include that the folders' CMake declarations do not allow.

What a folder may use is declared once, in CMake: the DEPS and PRIVATE_DEPS of its
plumvane_library call, and for the sub-folders that keep an order of their own inside one library
(platform/'s), the plumvane_folder calls beside that library's. This script reads those calls and
checks every source of the program against them, reading both include forms ("..." and <...>),
each normalised as the compiler resolves it (a quoted one beside the including file first, then
from the top), so "./" and "../" neither hide a header's folder nor climb above the top:

- a program header may be included from its own library, from a library that declares its
  library, or from one that declares such a library in turn: DEPS pass on, PRIVATE_DEPS do not,
  as CMake passes them on. Between the sub-folders of one library the same holds for the folders
  each plumvane_folder names. A library that names FOLDERS of such a library (platform/core)
  may include only from those and what they use in turn, not from the whole of it.
- a header of an outside library that this script knows (Qt, jsoncpp, SQLite, OpenSSL, libcurl,
  libjpeg and every pkg-config module) needs its CMake target declared the same way; a Qt header
  needs the Qt module that holds it (Qt6::Widgets for <QWidget>), found among Qt's installed
  headers.
- a public header may not include what its library declares as PRIVATE_DEPS, so a private
  dependency stays out of its users' sight; a private header (PRIVATE_HEADER_SUFFIXES) is for its
  own library only.
- every declared folder and every declared outside library of known headers is included by a
  file of the folder that declares it; the declarations form no cycle; every folder of sources
  lies in a declared one.

Every offence is printed as file:line, or as the CMakeLists.txt that declares too much. Tests,
benchmarks and fuzz drivers stand outside (they may include anything). --graph prints the
declared graph instead; --qt-headers names the folder of Qt's headers where it is not one of
QT_HEADER_FOLDERS.
"""

import argparse
import glob
import pathlib
import posixpath
import re
import sys

# Folders of the tree that hold no part of the program.
OUTSIDE = {"tests", "bench", "fuzz", "cmake", "scripts", "resources", "docs"}
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
HEADER_SUFFIXES = {".h", ".hpp"}
# Headers that may hold what their library keeps private (Qt types, for one).
PRIVATE_HEADER_SUFFIXES = ("_internal.h",)

# Headers of the outside libraries found with find_package, by CMake target; a name ending in "/"
# is a folder of headers. Targets not listed here or under pkg-config (Threads::Threads) only link.
PACKAGE_HEADERS = {
    "SQLite::SQLite3": ("sqlite3.h",),
    "OpenSSL::SSL": ("openssl/",),
    "OpenSSL::Crypto": ("openssl/",),
    "CURL::libcurl": ("curl/",),
    "JPEG::JPEG": ("jpeglib.h", "jerror.h"),
}
# A pkg-config module's headers are the folder named after it, except these.
MODULE_HEADERS = {"jsoncpp": "json/", "libpulse": "pulse/"}
QT_HEADER = re.compile(r"^Q[A-Za-z0-9]*(/|$)")
# Where Qt 6 keeps its headers, one folder per module (QtCore/, QtWidgets/, ...).
QT_HEADER_FOLDERS = ("/usr/include/*/qt6", "/usr/include/qt6", "/usr/local/include/qt6")

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
CMAKE_CALL = re.compile(r"\b(plumvane_library|plumvane_folder|set|pkg_check_modules)\s*\(",
                        re.IGNORECASE)
CMAKE_TOKEN = re.compile(r'"((?:[^"\\]|\\.)*)"|([^\s"]+)')
KEYWORD = re.compile(r"^[A-Z][A-Z_]*$")


def program_files(root, pattern):
    """The files of the program's folders; build folders (build/, build-asan/, ...) and the
    folders outside the program are never walked."""
    for top in sorted(root.iterdir()):
        if top.is_dir() and top.name not in OUTSIDE and not top.name.startswith((".", "build")):
            yield from top.rglob(pattern)


def find_qt_headers():
    """The folder of the installed Qt's headers, or nothing."""
    for pattern in QT_HEADER_FOLDERS:
        for folder in sorted(glob.glob(pattern)):
            if (pathlib.Path(folder) / "QtCore").is_dir():
                return pathlib.Path(folder)
    return None


class CQtModules:
    """The Qt module (as its CMake target) of each Qt header: <QtGui/x.h> names its module;
    <QWidget> is the one of the module folder that holds it. Without the module, any include of
    Qt would count for every Qt target declared."""

    def __init__(self, folder):
        self.folder = folder
        self.modules = sorted(path.name for path in folder.iterdir()
                              if path.is_dir() and path.name.startswith("Qt")) if folder else []
        self.found = {}

    def targets_of(self, header):
        first = header.split("/")[0]
        if "/" in header and first.startswith("Qt") and len(first) > 2:
            return {"Qt6::" + first[2:]}
        if header not in self.found:
            self.found[header] = {"Qt6::" + module[2:] for module in self.modules
                                  if (self.folder / module / header).is_file()}
        return self.found[header]


class CLibrary:
    def __init__(self, name, folder, public, private, exclude, cmake, uses_folders=()):
        self.name = name
        self.uses_folders = list(uses_folders)  # ordered sub-folders of other libraries
        self.folder = folder  # "util", "platform/media/engine"
        self.public = public
        self.private = private
        self.exclude = [re.compile(pattern) for pattern in exclude]
        self.cmake = cmake
        self.folders = {}  # its sub-folders that keep an order, by path


class CFolder:
    def __init__(self, path, library, deps, cmake):
        self.path = path
        self.library = library
        self.deps = deps
        self.cmake = cmake


def strip_comments(text):
    kept = []
    for line in text.splitlines():
        quoted = False
        for index, char in enumerate(line):
            if char == '"' and (index == 0 or line[index - 1] != "\\"):
                quoted = not quoted
            elif char == "#" and not quoted:
                line = line[:index]
                break
        kept.append(line)
    return "\n".join(kept)


def read_calls(text):
    """Yields (command, arguments) for the CMake commands this script reads."""
    text = strip_comments(text)
    for match in CMAKE_CALL.finditer(text):
        depth, end = 1, match.end()
        while end < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            end += 1
        args = []
        for quoted, bare in CMAKE_TOKEN.findall(text[match.end():end - 1]):
            args.append(re.sub(r"\\(.)", r"\1", quoted) if quoted else bare)
        yield match.group(1).lower(), args


def split_keywords(args):
    """The arguments after each keyword (DEPS, PRIVATE_DEPS, EXCLUDE, ...), by keyword."""
    lists, current = {}, None
    for arg in args:
        if KEYWORD.match(arg):
            current = lists.setdefault(arg, [])
        elif current is not None:
            current.append(arg)
    return lists


class CDeclarations:
    """Every declaration of the tree: libraries, their ordered sub-folders, outside headers."""

    def __init__(self, root, qt_headers=None):
        self.root = root
        self.qt = CQtModules(qt_headers if qt_headers is not None else find_qt_headers())
        self.libraries = {}
        self.headers = {name: list(found) for name, found in PACKAGE_HEADERS.items()}
        self.errors = []
        variables = {}
        lists = [root / "CMakeLists.txt"] + sorted(program_files(root, "CMakeLists.txt"))
        for cmake in lists:
            if cmake.is_file():
                self.read(cmake, variables)
        self.by_folder = sorted(self.libraries.values(), key=lambda lib: -len(lib.folder))

    def read(self, cmake, variables):
        folder = cmake.parent.relative_to(self.root).as_posix()
        where = cmake.relative_to(self.root).as_posix()
        for command, args in read_calls(cmake.read_text(encoding="utf-8")):
            expanded = []
            for arg in args:
                name = re.fullmatch(r"\$\{(\w+)\}", arg)
                expanded += variables.get(name.group(1), [arg]) if name else [arg]
            if command == "set" and expanded:
                variables[expanded[0]] = expanded[1:]
            elif command == "pkg_check_modules" and expanded:
                modules = split_keywords(expanded).get("IMPORTED_TARGET", [])
                self.headers[f"PkgConfig::{expanded[0]}"] = [
                    MODULE_HEADERS.get(m, m + "/") for m in (re.split(r"[<>=]", m)[0]
                                                             for m in modules)]
            elif command == "plumvane_library" and expanded:
                keywords = split_keywords(expanded[1:])
                self.libraries[expanded[0]] = CLibrary(
                    expanded[0], folder, keywords.get("DEPS", []),
                    keywords.get("PRIVATE_DEPS", []), keywords.get("EXCLUDE", []), where,
                    keywords.get("FOLDERS", []))
            elif command == "plumvane_folder" and expanded:
                library = next((lib for lib in self.libraries.values() if lib.cmake == where),
                               None)
                if library is None:
                    self.errors.append(f"{where}: plumvane_folder({expanded[0]}) beside no "
                                       "plumvane_library")
                    continue
                deps = split_keywords(expanded[1:]).get("DEPS", [])
                path = f"{folder}/{expanded[0]}" if folder != "." else expanded[0]
                library.folders[path] = CFolder(path, library,
                                                [f"{folder}/{dep}" for dep in deps], where)

    def find_library(self, rel):
        """The library whose folder holds the path (the deepest one)."""
        for library in self.by_folder:
            if rel == library.folder or rel.startswith(library.folder + "/"):
                return library
        return None

    @staticmethod
    def find_folder(library, rel):
        """The library's ordered sub-folder that holds the path (the deepest one), if any."""
        best = None
        for path, folder in library.folders.items():
            if (rel == path or rel.startswith(path + "/")) and (
                    best is None or len(path) > len(best.path)):
                best = folder
        return best

    def targets_of(self, header):
        """The outside targets that provide a header, or nothing for one of no known library;
        a Qt header of no module found gives QT_UNKNOWN."""
        if QT_HEADER.match(header):
            return self.qt.targets_of(header) or {QT_UNKNOWN}
        found = set()
        for target, headers in self.headers.items():
            for name in headers:
                if header == name or (name.endswith("/") and header.startswith(name)):
                    found.add(target)
        return found


# What resolve_include answers for a path that climbs above the tree's top.
OUTSIDE_TREE = ".."


def leaves_tree(path):
    return path == ".." or path.startswith("../")


def resolve_include(root, folder, spec, quoted, top_folders):
    """The tree-relative path an include names, normalised as the compiler resolves it: a quoted
    one beside the including file first, then (either form) from the top, which is on the include
    path; OUTSIDE_TREE for one that climbs above the top; nothing for one of no program folder.
    Judged unnormalised, "manager/../controller/x.h" would count as a header of manager/."""
    if posixpath.isabs(spec):
        return None
    if quoted:
        beside = posixpath.normpath(posixpath.join(folder, spec))
        if leaves_tree(beside):
            return OUTSIDE_TREE
        if (root / beside).is_file():
            return beside
    from_top = posixpath.normpath(spec)
    if leaves_tree(from_top):
        return OUTSIDE_TREE
    if (root / from_top).is_file() or (from_top.split("/")[0] in top_folders and "/" in from_top):
        return from_top
    return None


# What targets_of answers for a Qt header that no module folder of Qt's headers holds.
QT_UNKNOWN = "Qt6::?"


def is_qt(target):
    return target.startswith("Qt6::")


def covers(declared, targets):
    """Whether a declared outside target provides a header of one of the targets."""
    return declared in targets


def reach(libraries, start, through_private):
    """Libraries and outside targets a library sees: its own deps (private ones too when asked),
    then what each library reached passes on through its DEPS."""
    seen_libraries, outside = set(), set()
    first = start.public + (start.private if through_private else [])
    pending = list(first)
    while pending:
        name = pending.pop()
        library = libraries.get(name)
        if library is None:
            outside.add(name)
        elif name not in seen_libraries:
            seen_libraries.add(name)
            pending += library.public
    return seen_libraries, outside


def reach_folders(library, start):
    seen, pending = set(), list(start.deps)
    while pending:
        path = pending.pop()
        if path not in seen:
            seen.add(path)
            pending += library.folders[path].deps if path in library.folders else []
    return seen


def find_cycle(graph):
    """One cycle of the graph (node -> successors) as a list of nodes, or nothing."""
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for successor in graph.get(node, []):
            if successor not in graph:
                continue
            if state.get(successor) == "open":
                return trail[trail.index(successor):] + [successor]
            if successor not in state:
                cycle = visit(successor, trail + [successor])
                if cycle:
                    return cycle
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node, [node])
            if cycle:
                return cycle
    return None


def check(root, qt_headers=None):
    """Every offence against the declarations, as lines to print. qt_headers: the folder of Qt's
    headers (found among QT_HEADER_FOLDERS when not given)."""
    declared = CDeclarations(root, qt_headers)
    libraries = declared.libraries
    bad = list(declared.errors)
    top_folders = {lib.folder.split("/")[0] for lib in libraries.values()}
    used = {name: set() for name in libraries}
    used_folders = {}
    seen_everything = {name: reach(libraries, lib, True) for name, lib in libraries.items()}
    seen_publicly = {name: reach(libraries, lib, False) for name, lib in libraries.items()}
    undeclared = set()

    folders_of = {path: lib for lib in libraries.values() for path in lib.folders}
    used_named = {name: set() for name in libraries}
    for library in libraries.values():
        for path in library.uses_folders:
            if path not in folders_of:
                bad.append(f"{library.cmake}: {library.name} names FOLDERS {path}, which no "
                           "plumvane_folder declares")
        for folder in library.folders.values():
            used_folders[folder.path] = set()
            for dep in folder.deps:
                if dep not in library.folders:
                    bad.append(f"{folder.cmake}: {folder.path}/ uses {dep}/, which no "
                               "plumvane_folder declares")

    for path in sorted(program_files(root, "*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        rel = path.relative_to(root)
        source = rel.as_posix()
        library = declared.find_library(rel.parent.as_posix())
        folder = library and declared.find_folder(library, rel.parent.as_posix())
        if library is None or (library.folders and folder is None):
            where = rel.parent.as_posix()
            if where not in undeclared:
                undeclared.add(where)
                bad.append(f"{source}: folder {where}/ lies in no plumvane_library or "
                           "plumvane_folder declaration")
            continue
        public_header = (path.suffix in HEADER_SUFFIXES and
                         not source.endswith(PRIVATE_HEADER_SUFFIXES) and
                         not any(pattern.search(str(path)) for pattern in library.exclude))
        libs_seen, outside_seen = seen_everything[library.name]
        libs_public, outside_public = seen_publicly[library.name]
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            spec = match.group(1) or match.group(2)
            form = f'"{spec}"' if match.group(1) else f"<{spec}>"
            where = f"{source}:{number}: #include {form}"
            target = resolve_include(root, rel.parent.as_posix(), spec, bool(match.group(1)),
                                     top_folders)
            if target is OUTSIDE_TREE:
                bad.append(f"{where}: reaches above the top of the source tree")
                continue
            if target is not None:
                other = declared.find_library(str(pathlib.PurePosixPath(target).parent))
                if other is None:
                    continue
                if other is not library:
                    if target.endswith(PRIVATE_HEADER_SUFFIXES):
                        bad.append(f"{where}: a private header of {other.folder}/")
                    if other.name in library.public + library.private:
                        used[library.name].add(other.name)
                    if other.name not in libs_seen:
                        bad.append(f"{where}: {library.folder}/ does not declare "
                                   f"{other.folder}/ ({other.name}), nor does anything it "
                                   "declares")
                    named = [p for p in library.uses_folders if folders_of.get(p) is other]
                    into = declared.find_folder(other, str(pathlib.PurePosixPath(target).parent))
                    if named and into is not None:
                        reachable = set(named)
                        for path in named:
                            reachable |= reach_folders(other, other.folders[path])
                        if into.path in named:
                            used_named[library.name].add(into.path)
                        if into.path not in reachable:
                            bad.append(f"{where}: {library.folder}/ names FOLDERS "
                                       f"{' '.join(named)} of {other.folder}/, and "
                                       f"{into.path}/ is none of them nor used by them")
                    elif public_header and other.name not in libs_public:
                        bad.append(f"{where}: a public header of {library.folder}/ uses "
                                   f"{other.folder}/, which it declares as PRIVATE_DEPS")
                    continue
                into = declared.find_folder(library, str(pathlib.PurePosixPath(target).parent))
                if folder is None or into is None or into is folder:
                    continue
                if into.path in folder.deps:
                    used_folders[folder.path].add(into.path)
                if into.path not in reach_folders(library, folder):
                    bad.append(f"{where}: {folder.path}/ does not declare {into.path}/, nor "
                               "does anything it declares")
                continue
            targets = declared.targets_of(posixpath.normpath(spec))
            if not targets:
                continue  # the standard library, the system, or a generated file
            if targets == {QT_UNKNOWN}:
                where_qt = declared.qt.folder or "no folder of QT_HEADER_FOLDERS"
                bad.append(f"{where}: a Qt header of no module in {where_qt}")
                continue
            for dep in library.public + library.private:
                if covers(dep, targets):
                    used[library.name].add(dep)
            if not any(covers(dep, targets) for dep in outside_seen):
                names = " or ".join(sorted(targets))
                bad.append(f"{where}: {library.folder}/ declares no {names}")
            elif public_header and not any(covers(dep, targets) for dep in outside_public):
                bad.append(f"{where}: a public header of {library.folder}/ uses what it "
                           "declares as PRIVATE_DEPS")

    for name, library in sorted(libraries.items()):
        for path in library.uses_folders:
            if path in folders_of and path not in used_named[name]:
                bad.append(f"{library.cmake}: {name} names FOLDERS {path}, which no file of "
                           f"{library.folder}/ includes")
        for dep in library.public + library.private:
            known = dep in libraries or is_qt(dep) or dep in declared.headers
            if known and dep not in used[name]:
                bad.append(f"{library.cmake}: {name} declares {dep}, which no file of "
                           f"{library.folder}/ includes")
        for folder in library.folders.values():
            for dep in folder.deps:
                if dep in library.folders and dep not in used_folders[folder.path]:
                    bad.append(f"{folder.cmake}: {folder.path}/ declares {dep}/, which none "
                               "of its files includes")
        cycle = find_cycle({path: f.deps for path, f in library.folders.items()})
        if cycle:
            bad.append(f"{library.cmake}: the sub-folders use each other: "
                       + " -> ".join(cycle))
    cycle = find_cycle({name: lib.public + lib.private for name, lib in libraries.items()})
    if cycle:
        bad.append("the libraries use each other: " + " -> ".join(cycle))
    return bad


def describe(root, qt_headers=None):
    """The declared graph, one line per library and ordered sub-folder."""
    declared = CDeclarations(root, qt_headers)
    lines = []
    for name, library in sorted(declared.libraries.items(), key=lambda item: item[1].folder):
        uses = " ".join(library.public)
        if library.private:
            uses += (" " if uses else "") + "PRIVATE " + " ".join(library.private)
        lines.append(f"{library.folder}/ ({name}): {uses or '-'}")
        for path, folder in library.folders.items():
            lines.append(f"  {path}/: " + (" ".join(dep + "/" for dep in folder.deps) or "-"))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=pathlib.Path(__file__).parent.parent,
                        type=pathlib.Path)
    parser.add_argument("--graph", action="store_true", help="print the declared graph")
    parser.add_argument("--qt-headers", type=pathlib.Path,
                        help="the folder of Qt's headers (QtCore/, QtWidgets/, ...)")
    args = parser.parse_args()
    root = args.root.resolve()
    if args.graph:
        print("\n".join(describe(root, args.qt_headers)))
        return 0
    bad = check(root, args.qt_headers)
    for line in bad:
        print(line)
    if bad:
        print(f"check-layers: {len(bad)} offence(s) against the folders' declarations")
        return 1
    print("check-layers: every include follows the folders' declarations")
    return 0


if __name__ == "__main__":
    sys.exit(main())
