#!/usr/bin/env python3
"""Fails on an #include that reaches up: from a folder into one that sits above it.

Two orders are checked, both written below as data, lowest first: the program's top-level
folders, and the sub-folders of platform/. A folder may include its own files and those of
any folder on a lower level; folders sharing a level may not include each other. Every
offending include is printed as file:line. Tests, benchmarks and fuzz drivers stand outside
the order (they may include anything); platform/testing/ is platform's top, which nothing of
platform/ includes.
"""

import pathlib
import re
import sys

# The program's folders, lowest first.
TOP_LEVELS = [
    ["platform"],
    ["util"],
    ["config"],
    ["data"],
    ["widgets"],
    ["displays"],
    ["panels"],
    ["controller"],
    ["manager", "update"],
    ["liveroom"],
    ["app"],
]

# platform/'s sub-folders, lowest first. No exceptions.
PLATFORM_LEVELS = [
    ["hooks"],  # the seams tests set; includes nothing of platform/
    ["core"],  # object root, events, loop, clock, timer queue, worker thread
    ["system"],  # files, INI, HTTPS, processes
    ["drawing"],  # pictures, fonts, the screen, resources
    ["controls"],  # child windows, timers, message boxes and the colour dialog
    ["forms"],  # top-level windows, file and font dialogs, the application entry
    ["media"],  # video, GIFs, sound, camera, the animation canvas
    ["testing"],  # fakes and recorders; never linked into the program
]

SKIPPED_TOP = {"tests", "bench", "fuzz", "cmake", "scripts", "resources"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def level_map(levels):
    return {name: index for index, names in enumerate(levels) for name in names}


def check(root):
    top_level = level_map(TOP_LEVELS)
    platform_level = level_map(PLATFORM_LEVELS)
    bad = []
    unknown = set()
    for path in sorted(root.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        rel = path.relative_to(root)
        # Build folders (build/, build-asan/, ...) hold generated sources of no level.
        if (rel.parts[0] in SKIPPED_TOP or rel.parts[0].startswith((".", "build"))
                or len(rel.parts) < 2):
            continue
        source_top = rel.parts[0]
        if source_top not in top_level:
            unknown.add(f"{rel}: folder {source_top}/ is in no level")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = pathlib.PurePosixPath(match.group(1)).parts
            if len(target) < 2 or target[0] not in top_level:
                continue  # a file beside this one, a generated header or a system header
            where = f"{rel}:{number}: #include \"{match.group(1)}\""
            target_top = target[0]
            if source_top != target_top:
                if top_level[target_top] >= top_level[source_top]:
                    bad.append(f"{where}: {source_top}/ may not use {target_top}/")
                continue
            if source_top != "platform" or len(rel.parts) < 3 or len(target) < 3:
                continue
            source_sub, target_sub = rel.parts[1], target[1]
            for sub in (source_sub, target_sub):
                if sub not in platform_level:
                    unknown.add(f"{where}: platform/{sub}/ is in no level")
            if source_sub == target_sub or not {source_sub, target_sub} <= platform_level.keys():
                continue
            if platform_level[target_sub] >= platform_level[source_sub]:
                bad.append(f"{where}: platform/{source_sub}/ may not use platform/{target_sub}/")
    return bad, sorted(unknown)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    bad, unknown = check(root.resolve())
    for line in bad + unknown:
        print(line)
    if bad or unknown:
        print(f"check-layers: {len(bad) + len(unknown)} include(s) against the folder order")
        return 1
    print("check-layers: every include follows the folder order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
