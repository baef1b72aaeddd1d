#!/usr/bin/env bash
# Fails when the program defines code that only the tests and the benchmarks use: a function or
# object of the program that no part of the program refers to, while a test, the shared test main
# or a benchmark does (a seam setter, an accessor "for tests"). Which objects make the program
# comes from its link map; what refers to what, from the objects' relocations (those of debug
# information aside). The symbols still defined only for the tests are listed, one demangled name
# a line, in scripts/program-test-only.txt: the check fails on any other, and on a listed one the
# program no longer defines for the tests alone (strike it off). Usage:
# check-program-clean.sh PROGRAM BUILD_DIR (the map is PROGRAM.map).
set -euo pipefail
program=${1:?usage: check-program-clean.sh PROGRAM BUILD_DIR}
build=${2:?usage: check-program-clean.sh PROGRAM BUILD_DIR}
listed="$(cd "$(dirname "$0")" && pwd)/program-test-only.txt"
exec python3 - "$program" "$build" "$listed" <<'PYTHON'
import os, re, subprocess, sys

program, build, listed = sys.argv[1], sys.argv[2], sys.argv[3]
try:
    link_map = open(program + ".map", encoding="utf-8", errors="replace").read()
except OSError as error:
    sys.exit(f"check-program-clean: cannot read the link map: {error}")

# The program's parts: the objects it was linked from, and the archive members the linker took.
# Paths in the map are the linker's, relative to the folder it ran in (the program's); only those
# under the build folder are the project's.
here = os.path.dirname(os.path.abspath(program))
top = os.path.abspath(build) + os.sep
def ours(path):
    path = os.path.normpath(os.path.join(here, path))
    return path if path.startswith(top) else None
members = [(ours(a), m) for a, m in re.findall(r"^\s*(\S+\.a)\(([^)]+\.o)\)", link_map, re.M)]
members = [(a, m) for a, m in members if a]
objects = [o for o in (ours(o) for o in re.findall(r"^LOAD (\S+\.o)\s*$", link_map, re.M)) if o]
if not members:
    sys.exit("check-program-clean: the link map names no archive member")

def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout

def defined(path):
    """(file, member) -> strong global symbols defined there."""
    out = {}
    key = None
    for line in run("nm", "-A", "--defined-only", "-g", path).splitlines():
        m = re.match(r"^(.*?):(?:(\S+\.o):)?\s*[0-9a-f]*\s+([A-Za-z])\s+(\S+)$", line)
        if m and m.group(3) in "TDBRG":
            out.setdefault(m.group(2) or os.path.basename(path), set()).add(m.group(4))
    return out

def referenced(path):
    """member -> symbols its code and data refer to (debug information aside)."""
    out = {}
    member = os.path.basename(path)
    skip = False
    for line in run("readelf", "-rW", path).splitlines():
        m = re.match(r"^File: .*\((\S+\.o)\)$", line)
        if m:
            member = m.group(1)
            continue
        m = re.match(r"^Relocation section '([^']+)'", line)
        if m:
            skip = m.group(1).startswith((".rela.debug", ".rel.debug"))
            continue
        fields = line.split()
        if not skip and len(fields) >= 5 and re.match(r"^[0-9a-f]{8,}$", fields[0]):
            name = fields[4]
            out.setdefault(member, set()).add(name.split("@")[0])
    return out

program_defined = {}
program_refs = set()
archives = sorted({a for a, _ in members})
taken = {(a, m) for a, m in members}
for archive in archives:
    for member, symbols in defined(archive).items():
        if (archive, member) in taken:
            for symbol in symbols:
                program_defined[symbol] = f"{os.path.basename(archive)}({member})"
    for member, symbols in referenced(archive).items():
        if (archive, member) in taken:
            program_refs |= symbols
for obj in objects:
    for symbols in referenced(obj).values():
        program_refs |= symbols

# What the tests, the shared test main and the benchmarks are made of.
test_files = []
for root, _, files in os.walk(build):
    parts = root.split(os.sep)
    owner = next((p for p in parts if p.endswith(".dir")), "")
    if not owner or (owner.startswith("plumvane_") and owner != "plumvane_test_main.dir"):
        continue
    test_files += [os.path.join(root, f) for f in files if f.endswith(".o")]
test_refs = set()
for path in test_files:
    for symbols in referenced(path).values():
        test_refs |= symbols
if not test_files:
    sys.exit("check-program-clean: no object of the tests under " + build)

only_tests = sorted(s for s in program_defined if s in test_refs and s not in program_refs)
names = dict(zip(only_tests, run("c++filt", *only_tests).splitlines())) if only_tests else {}
allowed = set()
with open(listed, encoding="utf-8") as lines:
    for line in lines:
        line = line.split("#", 1)[0].strip()
        if line:
            allowed.add(line)
new = [s for s in only_tests if names[s] not in allowed]
gone = sorted(allowed - set(names.values()))
for symbol in new:
    print(f"check-program-clean: only tests use {names[symbol]} [{program_defined[symbol]}]")
for name in gone:
    print(f"check-program-clean: {name} is no longer defined for tests alone: strike it off "
          f"{os.path.basename(listed)}")
if new or gone:
    sys.exit(1)
print(f"check-program-clean: the program defines nothing new for the tests alone "
      f"({len(allowed)} listed, {len(program_defined)} symbols, {len(test_files)} test objects)")
PYTHON
