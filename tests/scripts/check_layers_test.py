#!/usr/bin/env python3
"""The layer check over a small tree of its own: three libraries over a base whose sub-folders
keep an order, one outside library by pkg-config and Qt as the base's private dependency, with
a folder of Qt headers of its own in place of the installed Qt's."""

import importlib.util
import pathlib
import tempfile
import textwrap
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layers.py"
_spec = importlib.util.spec_from_file_location("check_layers", SCRIPT)
check_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layers)


def qt_include(header):
    """A toolkit include line of the fixture tree, which only the base's files may hold; built
    here so that this test, which lives outside the base, holds no such line itself."""
    return "#include <" + header + ">\n"


# lib uses base publicly and jsoncpp privately; top uses lib (and through it base); side uses
# base alone. base's sub-folders: low <- mid <- high.
TREE = {
    "CMakeLists.txt": """
        pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
        set(QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets)  # ${NOT_READ} in a comment
        """,
    "base/CMakeLists.txt": """
        plumvane_library(p_base EXCLUDE "/tool/" DEPS Threads::Threads PRIVATE_DEPS ${QT_LIBS})
        plumvane_folder(low)
        plumvane_folder(mid DEPS low)
        plumvane_folder(high DEPS mid)
        """,
    "base/low/low.h": "#include <cstdint>\n",
    "base/mid/mid.h": '#include "base/low/low.h"\n',
    "base/high/high.h": '#include "base/mid/mid.h"\n#include "base/low/low.h"\n',
    "base/high/view_internal.h": qt_include("QWidget"),
    "base/high/view.cpp": '#include "view_internal.h"\n' + qt_include("QtCore/qglobal.h"),
    "base/high/tool/tool.h": qt_include("QImage"),
    "lib/CMakeLists.txt": "plumvane_library(p_lib DEPS p_base PRIVATE_DEPS PkgConfig::JSONCPP)\n",
    "lib/doc.h": '#include "base/mid/mid.h"\n',
    "lib/doc.cpp": '#include "lib/doc.h"\n#include <json/value.h>\n',
    "top/CMakeLists.txt": "plumvane_library(p_top DEPS p_lib)\n",
    "top/form.h": "",
    "top/form.cpp": '#include <lib/doc.h>\n#include "base/high/high.h"\n',
    "side/CMakeLists.txt": "plumvane_library(p_side DEPS p_base)\n",
    "side/side.h": '#include "base/low/low.h"\n',
    "tests/anything_test.cpp": '#include "top/form.h"\n' + qt_include("QWidget"),
    "build/generated/moc_x.cpp": '#include "side/side.h"\n',
}

# The Qt headers the fixture's Qt modules hold.
QT_HEADERS = ["QtCore/QString", "QtCore/qglobal.h", "QtGui/QImage", "QtWidgets/QWidget",
              "QtMultimedia/QAudioSink"]


class CheckLayersTest(unittest.TestCase):
    def run_check(self, changes=None, appended=None):
        """Offences found in TREE with whole files replaced and lines appended to files."""
        files = dict(TREE)
        files.update(changes or {})
        for name, line in (appended or {}).items():
            files[name] = files.get(name, "") + line + "\n"
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder) / "tree"
            qt = pathlib.Path(folder) / "qt6"
            for path, text in [(root / name, textwrap.dedent(text))
                               for name, text in files.items()] + [
                                   (qt / name, "") for name in QT_HEADERS]:
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text, encoding="utf-8")
            # A header above the tree's top: an include that climbs there names a real file.
            (pathlib.Path(folder) / "outside.h").write_text("", encoding="utf-8")
            return check_layers.check(root, qt)

    def assertOffence(self, offences, *fragments):
        self.assertEqual(len(offences), 1, offences)
        for fragment in fragments:
            self.assertIn(fragment, offences[0])

    def test_tree_as_declared_passes(self):
        self.assertEqual(self.run_check(), [])

    def test_includes_the_declarations_do_not_allow(self):
        cases = [
            ("sibling library, quoted", "top/form.cpp", '#include "side/side.h"',
             "top/ does not declare side/"),
            ("sibling library, angle brackets", "top/form.cpp", "#include <side/side.h>",
             "top/ does not declare side/"),
            ("a library below reaching up", "lib/doc.cpp", '#include "top/form.cpp"',
             "lib/ does not declare top/"),
            ("the private dependency of a library used", "top/form.cpp",
             "#include <json/value.h>", "top/ declares no PkgConfig::JSONCPP"),
            ("Qt outside the base", "lib/doc.cpp", qt_include("QString").strip(),
             "lib/ declares no Qt6::Core"),
            ("a Qt module the base does not declare", "base/high/view.cpp",
             qt_include("QAudioSink").strip(), "base/ declares no Qt6::Multimedia"),
            ("a Qt module named by its folder", "base/high/view.cpp",
             qt_include("QtMultimedia/qaudiosink.h").strip(), "base/ declares no Qt6::Multimedia"),
            ("a Qt header of no module", "base/high/view.cpp", qt_include("QNoSuchClass").strip(),
             "a Qt header of no module"),
            ("a private dependency in a public header", "lib/doc.h", "#include <json/reader.h>",
             "lib/doc.h:2", "a public header of lib/"),
            ("Qt in a public header of the base", "base/high/high.h", qt_include("QString").strip(),
             "a public header of base/"),
            ("a private header from another library", "top/form.cpp",
             '#include "base/high/view_internal.h"', "a private header of base/"),
            ("a sub-folder reaching up", "base/low/low.h", '#include "base/high/high.h"',
             "base/low/ does not declare base/high/"),
        ]
        for name, source, line, *fragments in cases:
            with self.subTest(name):
                self.assertOffence(self.run_check(appended={source: line}), *fragments)

    def test_a_library_declared_private_stays_out_of_public_headers(self):
        # top uses side privately: its sources and private headers may include side/, its
        # public headers may not, nor may they pass it on to what includes them.
        private_side = {
            "top/CMakeLists.txt": "plumvane_library(p_top DEPS p_lib PRIVATE_DEPS p_side)"}
        for source in ("top/form.cpp", "top/form_internal.h"):
            with self.subTest(source):
                self.assertEqual(self.run_check(private_side, appended={
                    source: '#include "side/side.h"'}), [])
        self.assertOffence(self.run_check(private_side,
                                          appended={"top/form.h": '#include "side/side.h"'}),
                           "top/form.h:1", "a public header of top/ uses side/",
                           "PRIVATE_DEPS")

    def test_paths_are_judged_where_the_compiler_finds_them(self):
        # Each form of "../" and "./", from top/ (which may use lib/ and base/, not side/).
        allowed = [
            ("./ beside the file", "top/form.h", '#include "./form.h"'),
            ("../ that stays inside the folder", "top/form.h", '#include "../top/form.h"'),
            ("../ to a declared library", "top/form.h", '#include "../lib/doc.h"'),
            ("inner a/../b within a declared library", "top/form.h",
             '#include "lib/../lib/doc.h"'),
        ]
        for name, source, line in allowed:
            with self.subTest(name):
                self.assertEqual(self.run_check(appended={source: line}), [])
        refused = [
            ("leading ../ escaping to another folder", '#include "../side/side.h"',
             "top/ does not declare side/"),
            ("inner a/../b escaping to another folder", '#include "lib/../side/side.h"',
             "top/ does not declare side/"),
            ("inner a/../b, angle brackets", "#include <lib/../side/side.h>",
             "top/ does not declare side/"),
            ("./ then ../", '#include "./../side/side.h"', "top/ does not declare side/"),
            ("../ into a private header", '#include "../base/high/view_internal.h"',
             "a private header of base/"),
            ("../ above the top, to a file there", '#include "../../outside.h"', "above the top"),
            ("inner a/../.. above the top, to a file there", "#include <lib/../../outside.h>",
             "above the top"),
            ("../ above the top, to no file", '#include "../../missing.h"', "above the top"),
        ]
        for name, line, fragment in refused:
            with self.subTest(name):
                self.assertOffence(self.run_check(appended={"top/form.cpp": line}), fragment)
        # Between the ordered sub-folders of one library too.
        self.assertOffence(
            self.run_check(appended={"base/low/low.h": '#include "../high/high.h"'}),
            "base/low/ does not declare base/high/")

    def test_a_library_that_names_folders_sees_only_those(self):
        # lib names base's mid/: it may include mid/ and low/, which mid/ uses, not high/.
        named = {"lib/CMakeLists.txt": "plumvane_library(p_lib DEPS p_base PRIVATE_DEPS "
                                       "PkgConfig::JSONCPP FOLDERS base/mid)"}
        self.assertEqual(self.run_check(named, appended={"lib/doc.cpp": '#include "base/low/low.h"'}),
                         [])
        self.assertOffence(
            self.run_check(named, appended={"lib/doc.cpp": '#include "base/high/high.h"'}),
            "lib/doc.cpp:3", "names FOLDERS base/mid of base/", "base/high/ is none of them")
        cases = [
            ("a folder no file includes", "FOLDERS base/mid base/high",
             "names FOLDERS base/high, which no file of lib/ includes"),
            ("a folder no one declares", "FOLDERS base/mid base/none",
             "names FOLDERS base/none, which no plumvane_folder declares"),
        ]
        for name, folders, fragment in cases:
            with self.subTest(name):
                self.assertOffence(self.run_check({"lib/CMakeLists.txt": (
                    "plumvane_library(p_lib DEPS p_base PRIVATE_DEPS PkgConfig::JSONCPP "
                    + folders + ")")}), fragment)

    def test_declared_but_never_included(self):
        cases = [
            ("a library", {"top/CMakeLists.txt": "plumvane_library(p_top DEPS p_lib p_side)"},
             "p_top declares p_side"),
            ("an outside library", {
                "side/CMakeLists.txt": "plumvane_library(p_side DEPS p_base JPEG::JPEG)"},
             "p_side declares JPEG::JPEG"),
            # base includes Qt's Core, Gui and Widgets, and no header of Multimedia.
            ("a Qt module", {"base/CMakeLists.txt": TREE["base/CMakeLists.txt"].replace(
                "${QT_LIBS}", "${QT_LIBS} Qt6::Multimedia")}, "p_base declares Qt6::Multimedia"),
            ("a sub-folder", {"base/mid/mid.h": "#include <cstdint>\n"},
             "base/mid/ declares base/low/"),
        ]
        for name, changes, fragment in cases:
            with self.subTest(name):
                self.assertOffence(self.run_check(changes), fragment)
        # A target of no known headers only links.
        self.assertEqual(self.run_check({
            "side/CMakeLists.txt": "plumvane_library(p_side DEPS p_base Something::Else)"}), [])

    def test_declarations_form_no_cycle(self):
        offences = self.run_check({"lib/CMakeLists.txt": "plumvane_library(p_lib DEPS p_base)",
                                   "base/CMakeLists.txt": TREE["base/CMakeLists.txt"].replace(
                                       "DEPS Threads::Threads", "DEPS p_lib")},
                                  appended={"base/low/low.h": '#include "lib/doc.h"'})
        self.assertTrue(any("the libraries use each other" in line for line in offences),
                        offences)
        # Among the ordered sub-folders of one library: low, declared first, uses high, which
        # uses it through mid; every include is declared, so only the cycle is reported.
        self.assertOffence(
            self.run_check({"base/CMakeLists.txt": TREE["base/CMakeLists.txt"].replace(
                "plumvane_folder(low)", "plumvane_folder(low DEPS high)")},
                appended={"base/low/low.h": '#include "base/high/high.h"'}),
            "base/CMakeLists.txt", "the sub-folders use each other",
            "base/high -> base/mid -> base/low -> base/high")

    def test_every_folder_of_sources_is_declared(self):
        self.assertOffence(self.run_check(appended={"base/new/new.cpp": ""}),
                           "folder base/new/ lies in no")
        self.assertOffence(self.run_check(appended={"loose/x.cpp": ""}),
                           "folder loose/ lies in no")

    def test_a_nested_folder_follows_its_parent_or_its_own_declaration(self):
        # Inside high/ without a declaration of its own: high's rules.
        self.assertEqual(self.run_check(appended={
            "base/high/engine/engine.cpp": '#include "base/mid/mid.h"'}), [])
        # With a library of its own: its own DEPS, whatever high/ may use.
        offences = self.run_check(appended={
            "base/high/engine/CMakeLists.txt": "plumvane_library(p_engine SHARED DEPS p_lib)",
            "base/high/engine/engine.cpp": '#include "lib/doc.h"\n#include "side/side.h"'})
        self.assertOffence(offences, "base/high/engine/ does not declare side/")


if __name__ == "__main__":
    unittest.main()
