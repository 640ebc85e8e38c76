#!/usr/bin/env python3
"""The house of src/, drawn from its #include lines, and checked.

Each folder of src/ is one library on one floor. A file may include headers
of its own folder and of folders on lower floors only: an include that runs
sideways or up, a folder the house does not place, or a folder without an
opening comment (the first line of its CMakeLists.txt) fails the check.

    tools/layers.py [SRC]     draw the house of SRC (default: src/), check it
    tools/layers.py --self-test
                              show that the check refuses a back arrow, a
                              sideways one and an unplaced folder
"""

import pathlib
import re
import sys

# Floors from the bottom up. arith and platform share the ground floor and
# know nothing of each other; textio reads and writes numbers over both; the
# solver needs only the arithmetic; the dialogue, on top, drives them all.
FLOORS = [
    ["arith", "platform"],
    ["textio", "solver"],
    ["dialogue"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = {".h", ".cpp", ".c", ".inc"}


def floor_of():
    return {folder: level for level, folders in enumerate(FLOORS) for folder in folders}


def check(folders, includes, floors):
    """folders: {name: has_opening_comment}; includes: [(file, folder, target)].
    Returns (arrows {folder: set of folders used}, list of problems)."""
    problems = []
    for name, commented in sorted(folders.items()):
        if name not in floors:
            problems.append(f"src/{name}: a folder the house does not place (add it to FLOORS)")
        elif not commented:
            problems.append(f"src/{name}/CMakeLists.txt: no opening comment saying what the folder holds")
    arrows = {name: set() for name in folders}
    for file, folder, target in includes:
        if "/" not in target:
            problems.append(f'{file}: #include "{target}" is not written folder/file from src/')
            continue
        used = target.split("/", 1)[0]
        if used == folder:
            continue
        if used not in folders:
            problems.append(f'{file}: #include "{target}" names no folder of src/')
            continue
        arrows[folder].add(used)
        if folder in floors and used in floors and floors[used] >= floors[folder]:
            way = "sideways" if floors[used] == floors[folder] else "up"
            problems.append(f'{file}: #include "{target}" runs {way}, {folder} -> {used}')
    return arrows, problems


def read_tree(src):
    folders, includes = {}, []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        cmake = folder / "CMakeLists.txt"
        first = cmake.read_text(encoding="utf-8").lstrip("\n").split("\n", 1)[0] if cmake.exists() else ""
        folders[folder.name] = first.startswith("#")
        for file in sorted(folder.rglob("*")):
            if file.suffix in SOURCE_SUFFIXES and file.is_file():
                text = file.read_text(encoding="utf-8", errors="replace")
                for target in INCLUDE.findall(text):
                    includes.append((str(file.relative_to(src.parent)), folder.name, target))
    return folders, includes


def draw(arrows, floors):
    lines = []
    width = max(len(name) for name in arrows) if arrows else 0
    for level in range(len(FLOORS) - 1, -1, -1):
        names = [name for name in FLOORS[level] if name in arrows]
        for i, name in enumerate(names):
            label = f"floor {level}:" if i == 0 else ""
            used = sorted(arrows[name], key=lambda n: (floors.get(n, -1), n))
            lines.append(f"{label:9} {name:{width}}  uses {', '.join(used) if used else 'nothing'}")
    return "\n".join(lines)


def self_test():
    floors = floor_of()
    sound_folders = {name: True for name in floors}
    cases = [
        ("a back arrow", sound_folders, [("src/arith/extended.cpp", "arith", "textio/io_error.h")], "runs up"),
        ("a sideways arrow", sound_folders, [("src/solver/x.cpp", "solver", "textio/real_text.h")], "runs sideways"),
        ("an unplaced folder", {**sound_folders, "extra": True}, [], "does not place"),
        ("a folder without its comment", {**sound_folders, "textio": False}, [], "no opening comment"),
        ("an include not written folder/file", sound_folders, [("src/arith/x.cpp", "arith", "wide.h")],
         "not written folder/file"),
    ]
    failed = 0
    for what, folders, includes, expected in cases:
        _, problems = check(folders, includes, floors)
        if not any(expected in p for p in problems):
            print(f"FAIL: {what} passed the check ({problems})")
            failed += 1
    _, problems = check(sound_folders, [("src/dialogue/run.cpp", "dialogue", "solver/linear_system.h"),
                                        ("src/textio/x.cpp", "textio", "platform/platform.h")], floors)
    if problems:
        print(f"FAIL: downward arrows refused: {problems}")
        failed += 1
    print("self-test:", "failed" if failed else "the check refuses every bad house it was shown")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    src = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src"
    floors = floor_of()
    folders, includes = read_tree(src)
    arrows, problems = check(folders, includes, floors)
    print(draw(arrows, floors))
    for problem in problems:
        print("error:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
