#!/usr/bin/env python3
"""Fails when what ships defines code that only the tests and the benchmarks use: a function or
object of the program or of the media module beside it that nothing shipped refers to, while a
test, the shared test main or a benchmark does (a seam setter, an accessor "for tests").

What is test code must not depend on the build type: a function the program calls only from its
own source file is inlined there at -O3 and then nothing refers to it. So which objects make each
shipped file comes from its link map, and each of those objects is compiled once more, one fixed
way whatever the build type (no optimisation, no debug information, assertions off as shipped),
from the build's compile_commands.json, for reading what refers to what (the objects'
relocations, those of debug information aside). A name the program looks a module entry up by
(a text in the program equal to an exported symbol of a module) counts as a reference to it.

The symbols still defined only for the tests are listed, one demangled name a line, in
scripts/program-test-only.txt: the check fails on any other, and on a listed one that is no longer
defined for the tests alone (strike it off). The list may only lose entries: RECORDED below holds
a fingerprint of each entry it may hold, and the check fails on an entry without one, and on a
fingerprint whose entry is gone (strike both off together), so a new entry is a change to this
check a review sees, never a line slipped into a list.

Usage: check-program-clean.py BUILD_DIR PROGRAM [MODULE...] (each with its map, FILE.map).
"""

import concurrent.futures
import hashlib
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

LISTED = pathlib.Path(__file__).resolve().parent / "program-test-only.txt"

# The entries program-test-only.txt may hold: sha256 of each demangled name, first 12 digits.
RECORDED = frozenset("""
001167aaa183 01c6eab8b6d4 01cc2807e2b0 0224b384ff35 030274e38b5c 0487eef28e7f 04b15f63f488
05a09d652e47 06ca873a5998 080a789f1ca3 08c499db111f 090df24ed541 096610fbe2e9 0c588361830e
0e7e6151d03e 11a8f7cb6fb2 1532697f3de8 1764eef2472d 1baae898bfec 1c32b8cb5e6b
1d18793d06d0 20e8124e71af 228356101e6b 2296ca1a8fd3 22b7657ab66a 2894574e0847 29843fe8b653
2cdfba6a8ffe 2f3e17d0a072 30e955dfc668 32d15f02d1d3 39be18b33922 3b78f6adba25 3ba9891258d5
3d572beb8f3e 3d5e4d5b333d 3d875951e439 41e8f2dc2982 420e972aa837 43c7ec8b8a40 4867262c661f
4a3c64b73ebb 4c1d2c9450d5 507c11785958 57e3c6ed8dba 597063fd4f8b 5a9c4b182d2f 5bd85d0e26c7
5c82ebc37c1e 5d3e06b856d8 5f76c2c5f6a7 5fd5c0c12b6e 61be63c1e699 61fdbac2615d 6d275016ecfa
71af1e64932f 736c40ea7f4e 75abab0e785a 7b9d31e19706 7f90504ec87d 82988d5902bd 839be0736d80
85bdb2da1e26 8912af3ce915 8cf40e402c01 90496c75fddd 91fc697237d0 92cd93dd6630 9712da2c082b
990c88f6e106 9b8c48e781ee 9bca2bb4fe7e 9c7d8af2eca9 9cec97e5050c a00967d69849 a317645a8391
a4cf357f85aa a54bd439a4d0 a7a64025f146 a7a70eed09f3 a89bef090bcf a8c2002159f3 ab367d35f61c
ad8bb5ea9d44 adcd82b8ac3a ae46a6b7d2f1 b19116eb0ff5 b191df0d41b8 b1aa991987c8 b47801df0dcf
b97de60b294e c261c05c47f4 c569644953df c712893d637f ca87aaa920aa cc12057c2ae0 cd7d8f6ed888
cf5e57765647 d1648230095a d24117c4fb60 d251eb6ba055 d25d51ec4c19 d68d65f9d27c dcb7a92a33bb
de7ff07b7cf9 dfbf527118f7 e1a9577edad8 e1ba56b9c6bd e2dde3f1283a e4a0141b0999 e540916ffa5b
e5471a787373 ed1789bcd49a ed64f4e49d78 ef0bbacb09a2 f119050c8522 f78a9d2a5abc f85fd908df43
ff26c03af523 ff5d9ce750f6 ffddd5b44108
""".split())

# Flags that differ between build types or only add checks and warnings; the fixed compile drops
# them and adds FIXED_FLAGS.
VARYING_FLAG = re.compile(r"^(-O.*|-g.*|-DNDEBUG|-DQT_NO_DEBUG|-Werror.*|-f(no-)?sanitize.*|"
                          r"-fprofile.*|--coverage|-M[DM]?)$")
VARYING_FLAG_WITH_VALUE = {"-MF", "-MT", "-MQ"}
FIXED_FLAGS = ["-O0", "-g0", "-w", "-DNDEBUG", "-DQT_NO_DEBUG"]


def fingerprint(name):
    return hashlib.sha256(name.encode("utf-8")).hexdigest()[:12]


def run(*command, given=None):
    return subprocess.run(command, check=True, capture_output=True, text=True,
                          input=given).stdout


def demangle(symbols):
    return dict(zip(symbols, run("c++filt", given="\n".join(symbols)).splitlines()))


def defined(path):
    """Strong global symbols an object defines."""
    symbols = set()
    for line in run("nm", "--defined-only", "-g", path).splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "TDBRG":
            symbols.add(fields[2])
    return symbols


def referenced(path):
    """Symbols an object's code and data refer to (debug information aside)."""
    symbols = set()
    skip = False
    for line in run("readelf", "-rW", path).splitlines():
        m = re.match(r"^Relocation section '([^']+)'", line)
        if m:
            skip = m.group(1).startswith((".rela.debug", ".rel.debug"))
            continue
        fields = line.split()
        if not skip and len(fields) >= 5 and re.match(r"^[0-9a-f]{8,}$", fields[0]):
            symbols.add(fields[4].split("@")[0])
    return symbols


def exported(path):
    """Functions and objects a shared library exports."""
    out = run("nm", "-D", "--defined-only", path)
    return {f[2] for f in (line.split() for line in out.splitlines())
            if len(f) == 3 and f[1] in "TDBRGVWiu"}


class Compiles:
    """The build's compile commands, by the object each writes."""

    def __init__(self, build):
        self.by_object = {}
        try:
            entries = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))
        except (OSError, ValueError) as error:
            raise SystemExit(f"check-program-clean: cannot read compile_commands.json: {error}")
        for entry in entries:
            words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
            folder = pathlib.Path(entry["directory"])
            if "-o" in words:
                target = os.path.normpath(folder / words[words.index("-o") + 1])
                self.by_object[target] = (folder, words)

    def fixed(self, obj, out):
        """The command that compiles obj's source the fixed way into out, or None."""
        if obj not in self.by_object:
            return None
        folder, words = self.by_object[obj]
        command, skip = [words[0]] + FIXED_FLAGS, False
        for word in words[1:]:
            if skip:
                skip = False
            elif word in VARYING_FLAG_WITH_VALUE:
                skip = True
            elif not VARYING_FLAG.match(word):
                command.append(word)
        command[command.index("-o") + 1] = str(out)
        return folder, command


def linked_objects(binary, build, compiles):
    """The objects of the build a binary was linked from, as its link map names them."""
    try:
        link_map = pathlib.Path(str(binary) + ".map").read_text(encoding="utf-8", errors="replace")
    except OSError as error:
        raise SystemExit(f"check-program-clean: cannot read the link map: {error}")
    here = binary.resolve().parent
    top = str(build.resolve()) + os.sep

    def ours(path):
        path = os.path.normpath(os.path.join(here, path))
        return path if path.startswith(top) else None

    objects = {o for o in (ours(o) for o in re.findall(r"^LOAD (\S+\.o)\s*$", link_map, re.M)) if o}
    # An archive member is named only by its file name: it is the object of that name that the
    # archive's target compiled.
    for archive, member in re.findall(r"^\s*(\S+\.a)\(([^)]+\.o)\)", link_map, re.M):
        archive = ours(archive)
        if not archive:
            continue
        target = re.sub(r"^lib|\.a$", "", os.path.basename(archive))
        folder = f"{os.sep}CMakeFiles{os.sep}{target}.dir{os.sep}"
        objects |= {o for o in compiles.by_object
                    if folder in o and os.path.basename(o) == member}
    if not objects:
        raise SystemExit(f"check-program-clean: the link map of {binary.name} names no object")
    return sorted(objects)


def compile_fixed(objects, compiles, scratch):
    """Each object compiled the fixed way (an object of no compile command, as built)."""
    jobs = []
    for index, obj in enumerate(objects):
        fixed = compiles.fixed(obj, scratch / f"{index}.o")
        jobs.append((obj, fixed))

    def build(job):
        obj, fixed = job
        if not fixed:
            return obj
        folder, command = fixed
        done = subprocess.run(command, cwd=folder, capture_output=True, text=True)
        if done.returncode:
            raise SystemExit(f"check-program-clean: cannot compile {obj} again:\n{done.stderr}")
        return command[command.index("-o") + 1]

    workers = int(os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or os.cpu_count() or 1)
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        return dict(zip(objects, pool.map(build, jobs)))


def test_objects(build, shipped):
    """Objects of the tests, the shared test main and the benchmarks."""
    found = []
    for root, _, files in os.walk(build):
        owner = next((p for p in root.split(os.sep) if p.endswith(".dir")), "")
        if not owner or (owner.startswith("plumvane_") and owner != "plumvane_test_main.dir"):
            continue
        found += [os.path.join(root, f) for f in files
                  if f.endswith(".o") and os.path.join(root, f) not in shipped]
    return found


def read_list(listed):
    entries = []
    for line in listed.read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            entries.append(line)
    return entries


def check(build, binaries, listed=LISTED, recorded=RECORDED):
    """(offences, summary) for what the binaries built in build define for the tests alone."""
    build = pathlib.Path(build)
    binaries = [pathlib.Path(b) for b in binaries]
    compiles = Compiles(build)
    owner, refs, texts, exports, shipped = {}, set(), [], {}, set()
    with tempfile.TemporaryDirectory(prefix="check-program-clean-") as scratch:
        for number, binary in enumerate(binaries):
            objects = linked_objects(binary, build, compiles)
            shipped |= set(objects)
            folder = pathlib.Path(scratch) / str(number)
            folder.mkdir()
            for obj, fixed in compile_fixed(objects, compiles, folder).items():
                for symbol in defined(fixed):
                    owner[symbol] = f"{binary.name}: {os.path.relpath(obj, build)}"
                refs |= referenced(fixed)
                if not number:
                    texts.append(pathlib.Path(fixed).read_bytes())
            if number:
                exports[binary] = exported(binary)
    for binary, names in exports.items():
        for name in names:
            text = re.compile(rb"(?<![\w$.])" + re.escape(name.encode()) + rb"\0")
            if any(text.search(t) for t in texts):
                refs.add(name)

    tests = test_objects(build, shipped)
    if not tests:
        raise SystemExit(f"check-program-clean: no object of the tests under {build}")
    test_refs = set()
    for path in tests:
        test_refs |= referenced(path)

    only_tests = sorted(s for s in owner if s in test_refs and s not in refs)
    names = demangle(only_tests)
    entries = read_list(listed)
    offences = []
    for symbol in only_tests:
        if names[symbol] not in entries:
            offences.append(f"only tests use {names[symbol]} [{owner[symbol]}]")
    for name in sorted(set(entries) - set(names.values())):
        offences.append(f"{name} is no longer defined for tests alone: strike it off "
                        f"{listed.name} (and its fingerprint {fingerprint(name)} off RECORDED "
                        f"in {pathlib.Path(__file__).name})")
    for name in entries:
        if fingerprint(name) not in recorded:
            offences.append(f"{name} is not recorded: {listed.name} may only lose entries; "
                            f"move the code to platform/testing or tests/ instead")
    for print_ in sorted(recorded - {fingerprint(n) for n in entries}):
        offences.append(f"the recorded fingerprint {print_} has no entry in {listed.name}: "
                        f"strike it off RECORDED in {pathlib.Path(__file__).name}")
    summary = (f"nothing new is defined for the tests alone ({len(entries)} listed, {len(owner)} "
               f"symbols in {', '.join(b.name for b in binaries)}, {len(tests)} test objects)")
    return offences, summary


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__.rsplit("Usage: ", 1)[1].strip())
    offences, summary = check(argv[1], argv[2:])
    for offence in offences:
        print("check-program-clean: " + offence)
    if offences:
        sys.exit(1)
    print("check-program-clean: " + summary)


if __name__ == "__main__":
    main(sys.argv)
