#!/usr/bin/env python3
"""The program-clean check over a small program of its own, built the way CMake builds ours: a
library archived and linked into the program, a module the program opens by its entry's name,
and a test, each with its compile command and link map. The program calls Triple only from the
file that defines it, so an optimising build inlines it there."""

import hashlib
import importlib.util
import json
import pathlib
import shlex
import subprocess
import tempfile
import textwrap
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-program-clean.py"
_spec = importlib.util.spec_from_file_location("check_program_clean", SCRIPT)
check_program_clean = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_program_clean)

SOURCES = {
    "core.cpp": """
        int Triple(int x) { return x * 3; }
        int Run(int x) { return Triple(x) + 1; }
        int ForTestsOnly() { return 7; }
        int NobodyCalls() { return 8; }
        """,
    "main.cpp": """
        #include <cstdio>
        int Run(int);
        int main(int argc, char**) {
            std::puts("ModEntry");
            return Run(argc);
        }
        """,
    "mod.cpp": """
        #define EXPORT __attribute__((visibility("default")))
        EXPORT int ModWork(int v) { return v + 2; }
        EXPORT int ModForTestsOnly() { return 3; }
        extern "C" EXPORT int ModEntry(int v) { return ModWork(v); }
        """,
    "core_test.cpp": """
        int Triple(int); int Run(int); int ForTestsOnly();
        int ModWork(int); int ModForTestsOnly(); extern "C" int ModEntry(int);
        int main() {
            return Triple(1) + Run(1) + ForTestsOnly() + ModWork(1) + ModForTestsOnly()
                + ModEntry(1);
        }
        """,
}

# (source, object as CMake names it, extra flags)
OBJECTS = [
    ("core.cpp", "core/CMakeFiles/plumvane_core.dir/core.cpp.o", ""),
    ("main.cpp", "app/CMakeFiles/plumvane.dir/main.cpp.o", ""),
    ("mod.cpp", "mod/CMakeFiles/plumvane_mod.dir/mod.cpp.o", "-fPIC -fvisibility=hidden"),
    ("core_test.cpp", "tests/CMakeFiles/core_tests.dir/core_test.cpp.o", ""),
]

LISTED = ["ForTestsOnly()", "ModForTestsOnly()"]


def build_fixture(folder, optimisation, sources):
    """Compiles and links the fixture in folder/build; returns (build, program, module)."""
    src, build = folder / "src", folder / "build"
    for name, text in sources.items():
        (src / name).parent.mkdir(parents=True, exist_ok=True)
        (src / name).write_text(textwrap.dedent(text), encoding="utf-8")
    commands = []
    for source, obj, flags in OBJECTS:
        (build / obj).parent.mkdir(parents=True, exist_ok=True)
        command = f"c++ -std=c++20 {optimisation} {flags} -o {obj} -c {src / source}"
        subprocess.run(shlex.split(command), cwd=build, check=True)
        commands.append({"directory": str(build), "command": command, "file": str(src / source)})
    (build / "compile_commands.json").write_text(json.dumps(commands), encoding="utf-8")

    def link(cwd, *words):
        subprocess.run(["c++", *words], cwd=build / cwd, check=True)

    subprocess.run(["ar", "qc", "libplumvane_core.a", "CMakeFiles/plumvane_core.dir/core.cpp.o"],
                   cwd=build / "core", check=True)
    link("mod", "-shared", "-o", "libmod.so", "-Wl,-Map=libmod.so.map",
         "CMakeFiles/plumvane_mod.dir/mod.cpp.o")
    link("app", "-o", "prog", "-Wl,-Map=prog.map", "CMakeFiles/plumvane.dir/main.cpp.o",
         "../core/libplumvane_core.a")
    return build, build / "app" / "prog", build / "mod" / "libmod.so"


def fingerprints(names):
    return frozenset(hashlib.sha256(n.encode()).hexdigest()[:12] for n in names)


class CheckProgramCleanTest(unittest.TestCase):
    def run_check(self, optimisation="-O3", sources=None, listed=LISTED, recorded=LISTED):
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            build, program, module = build_fixture(folder, optimisation,
                                                   {**SOURCES, **(sources or {})})
            listed_file = folder / "program-test-only.txt"
            listed_file.write_text("# test code still listed\n" + "\n".join(listed) + "\n",
                                   encoding="utf-8")
            offences, _ = check_program_clean.check(build, [program, module], listed_file,
                                                    fingerprints(recorded))
            return offences

    def assertOffence(self, offences, *fragments):
        self.assertEqual(len(offences), 1, offences)
        for fragment in fragments:
            self.assertIn(fragment, offences[0])

    def test_one_answer_whatever_the_optimisation(self):
        # Triple is the program's at every level, though -O2 and -O3 inline its only call; the
        # module's entry counts as used because the program names it.
        for optimisation in ("-O0 -g", "-O2 -g", "-O3"):
            with self.subTest(optimisation):
                self.assertEqual(self.run_check(optimisation), [])

    def test_offences(self):
        cases = [
            ("program code only tests use, not listed", {}, ["ModForTestsOnly()"],
             ["ModForTestsOnly()"], "only tests use ForTestsOnly() [prog: core/"),
            ("module code only tests use, not listed", {}, ["ForTestsOnly()"],
             ["ForTestsOnly()"], "only tests use ModForTestsOnly() [libmod.so: mod/"),
            ("a module entry the program never names",
             {"main.cpp": "int Run(int);\nint main(int argc, char**) { return Run(argc); }\n"},
             LISTED, LISTED, "only tests use ModEntry [libmod.so"),
            ("a stale entry", {}, LISTED + ["Run(int)"], LISTED + ["Run(int)"],
             "Run(int) is no longer defined for tests alone: strike it off"),
            ("an entry not recorded", {}, LISTED, ["ForTestsOnly()"],
             "ModForTestsOnly() is not recorded", "may only lose entries"),
            ("a recorded entry struck off the list alone", {}, LISTED,
             LISTED + ["NobodyCalls()"], "has no entry in program-test-only.txt"),
        ]
        for name, sources, listed, recorded, *fragments in cases:
            with self.subTest(name):
                self.assertOffence(self.run_check(sources=sources, listed=listed,
                                                  recorded=recorded), *fragments)


if __name__ == "__main__":
    unittest.main()
