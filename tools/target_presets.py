#!/usr/bin/env python3
"""Writes cmake/target-presets.json: the presets of every target of
cmake/targets.txt but the native build, which CMakePresets.json includes.

    python3 tools/target_presets.py > cmake/target-presets.json
    python3 tools/target_presets.py --check cmake/target-presets.json

Each row gets a configure preset of its name (inheriting the hidden "cross"
of cmake/base-presets.json, with the row's toolchain file, compiler triple,
processor and emulator), a build and a test preset, and the workflow
test-<target>; a row with a Debian architecture, or a Windows program, a
package preset and the workflow package-<target> too. --check compares a file
with what the script writes and fails on any difference.
"""
import json
import os
import sys

from generated import write_or_check

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "targets.txt")
COLUMNS = ["target", "program", "debian", "path", "e2e-skip", "toolchain", "triple", "processor",
           "emulator", "packages"]
PACKAGES = "${sourceDir}/build/packages"


def rows(path=TABLE):
    """The table's rows as dictionaries, "-" read as None."""
    found = []
    with open(path, encoding="ascii") as f:
        for number, line in enumerate(f, 1):
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split()
            if len(fields) != len(COLUMNS):
                raise SystemExit(f"{path}:{number}: {len(fields)} fields, not {len(COLUMNS)}")
            found.append({c: (None if v == "-" else v) for c, v in zip(COLUMNS, fields)})
    return found


def emulator_command(emulator):
    """The emulator column as a command: its words, a path relative to the tree made absolute."""
    words = emulator.split(",")
    if "/" in words[0]:
        words[0] = "${sourceDir}/" + words[0]
    return words


def configure_preset(row):
    kernel, _, command = row["emulator"].rpartition("|") if row["emulator"] else ("", "", None)
    words = emulator_command(command) if command else []
    runner = " ".join(w.rsplit("/", 1)[-1] for w in words) or "the build machine's kernel"
    if kernel == "kernel":
        runner = f"the build machine's kernel where it runs them, else {runner}"
    compiler = f" ({row['triple']})" if row["triple"] else ""
    preset = {
        "name": row["target"],
        "displayName": f"{row['target']}: cmake/{row['toolchain']}.cmake{compiler}, tests under {runner}",
        "inherits": "cross",
        "toolchainFile": "${sourceDir}/cmake/" + row["toolchain"] + ".cmake",
    }
    cache = {}
    if row["triple"]:
        cache["GAUSS_CROSS_PREFIX"] = row["triple"]
    if row["processor"]:
        cache["GAUSS_CROSS_PROCESSOR"] = row["processor"]
    if words:
        cache["CMAKE_CROSSCOMPILING_EMULATOR"] = ";".join(words)
    if kernel == "kernel":
        cache["CMAKE_PROJECT_gauss_INCLUDE"] = "${sourceDir}/cmake/kernel-probe.cmake"
    elif kernel:
        raise SystemExit(f"{row['target']}: '{kernel}|' before the emulator means nothing")
    if cache:
        preset["cacheVariables"] = cache
    return preset


def package_preset(row):
    if row["debian"]:
        return {"name": row["target"], "displayName": f"Debian package ({row['debian']})",
                "configurePreset": row["target"], "generators": ["DEB"],
                "packageDirectory": PACKAGES}
    if row["program"].endswith(".exe"):
        return {"name": row["target"], "displayName": "Windows .zip",
                "configurePreset": row["target"], "generators": ["ZIP"],
                "packageDirectory": PACKAGES}
    return None


def workflow(name, preset, last):
    return {"name": name, "steps": [{"type": "configure", "name": preset},
                                     {"type": "build", "name": preset},
                                     {"type": last, "name": preset}]}


def presets(table):
    # The first row is the native build, whose presets CMakePresets.json keeps.
    targets = table[1:]
    packaged = [(row, package_preset(row)) for row in targets]
    packaged = [(row, p) for row, p in packaged if p]
    document = {
        "version": 6,
        "include": ["base-presets.json"],
        "configurePresets": [configure_preset(row) for row in targets],
        "buildPresets": [{"name": row["target"], "configurePreset": row["target"]} for row in targets],
        "testPresets": [{"name": row["target"], "inherits": "base", "configurePreset": row["target"]}
                        for row in targets],
        "packagePresets": [p for _, p in packaged],
        "workflowPresets": [workflow("test-" + row["target"], row["target"], "test") for row in targets]
        + [workflow("package-" + row["target"], row["target"], "package") for row, _ in packaged],
    }
    return json.dumps(document, indent=2) + "\n"


def main(argv):
    return write_or_check(presets(rows()), argv, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
