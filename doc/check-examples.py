#!/usr/bin/env python3
"""Checks that what the documents show is what the program and the tree are.

check-examples.py PROGRAM gauss.1 SOURCE_DIR

The documents are README.md, CONTRIBUTING.md and every doc/*.md of
SOURCE_DIR, and the manual page gauss.1; an example is checked wherever it
stands, so text can move from one document to another and stay checked.

Examples run again and compared line by line with the text:
- a terminal session, a ```console block that opens with "$ gauss": the
  answers are the lines after each prompt and the last line (the closing
  pause); without them the rest is the program's standard output;
- a run from a file: "$ printf '...' > F", the program run on F, "$ echo $?"
  and the status, then "$ tail -n K R" and the K lines it shows;
- a report: "$ echo WORD | gauss", the prompt on standard output, then the
  report on standard error, then "$ echo $?" and the status. The code offset
  depends on the build, so eight hexadecimal digits stand for any offset.
The manual page's literal blocks (.Bd -literal) hold a session and a report
of their own. Each kind must be found at least once, in some document.

Facts of the tree, compared with the documents:
- every preset a cmake or ctest command names (in a code block or a code
  span) is one of CMakePresets.json, of the kind the command takes;
- every environment variable a test preset sets is named in some document;
- the table of layers (the Markdown table whose header starts with
  "| folder | library | uses |") has one row per folder of src/, its library
  defined in that folder's CMakeLists.txt, and in "uses" exactly the folders
  whose headers the folder's files include; the include lines must draw no
  loop. Every folder of src/ must also appear in the diagram above it.

Lines of output are compared without their CR and trailing blanks, which a
terminal does not show and the texts do not keep. The program must be named
gauss, as the report's module name is part of the text.
"""
import glob
import json
import os
import re
import subprocess
import sys

PROMPT = re.compile(r"^Entre com .*:$")
OFFSET = re.compile(r" at [0-9A-F]{8}\.$")
REPORT_COMMAND = re.compile(r"\$ echo (\S+) \| gauss")
PRINTF_COMMAND = re.compile(r"\$ printf '([^']*)' > \S+")

failures = []


def fail(label, text):
    failures.append(label)
    print(f"{label}: {text}")


def run(program, data):
    done = subprocess.run([program], input=data.encode(), capture_output=True, timeout=60)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def shown(text):
    """The lines as a terminal shows them: no CR, no trailing blanks."""
    return [line.rstrip(" \r") for line in text.split("\n")][:-1] if text else []


def blocks(text, start, end):
    """Every run of lines from a line equal to start to the next line equal to end."""
    found, current = [], None
    for line in text.split("\n"):
        if current is None:
            if line == start:
                current = []
        elif line == end:
            found.append(current)
            current = None
        else:
            current.append(line)
    return found


def fenced(text):
    """Every fenced code block of a Markdown text, as (info string, lines),
    the lines without the fence's indent (a block may stand in a list item)."""
    found, current, info, indent = [], None, "", 0
    for line in text.split("\n"):
        stripped = line.strip()
        if current is None:
            if stripped.startswith("```"):
                current, info = [], stripped[3:].strip()
                indent = len(line) - len(line.lstrip(" "))
        elif stripped == "```":
            found.append((info, current))
            current = None
        else:
            current.append(line[indent:] if line[:indent].strip() == "" else line)
    return found


def compare(label, expected, got):
    if [OFFSET.sub(" at OFFSET.", l) for l in expected] != [OFFSET.sub(" at OFFSET.", l) for l in got]:
        fail(label, "the text differs from the program's output")
        print("  text:    " + "\n           ".join(expected))
        print("  program: " + "\n           ".join(got))
    else:
        print(f"{label}: {len(expected)} lines as the program prints them")


# ------------------------------------------------------------- examples

def check_session(label, program, lines):
    """A terminal session: lines after '$ gauss' up to the block's end."""
    session = lines[lines.index("$ gauss") + 1:]
    answers, output = [], []
    for i, line in enumerate(session):
        if (i > 0 and PROMPT.match(session[i - 1])) or i == len(session) - 1:
            answers.append(line)
        else:
            output.append(line)
    status, out, err = run(program, "".join(a + "\n" for a in answers))
    compare(label, output, shown(out) + shown(err))
    if status != 0:
        fail(label, f"exit status {status}")


def check_report(label, program, lines):
    """'$ echo WORD | gauss', its output, '$ echo $?' and the status."""
    word = REPORT_COMMAND.fullmatch(lines[0]).group(1)
    if "$ echo $?" not in lines[:-1]:
        fail(label, "no '$ echo $?' followed by the status")
        return
    question = lines.index("$ echo $?")
    status, out, err = run(program, word + "\n")
    compare(label, [l.rstrip() for l in lines[1:question]], shown(out) + shown(err))
    if str(status) != lines[question + 1]:
        fail(label, f"exit status {status}, the text says {lines[question + 1]}")


def check_file_run(label, program, lines):
    """'$ printf ... > F', '$ gauss < F > R', '$ echo $?', status, '$ tail -n K R', lines."""
    data = PRINTF_COMMAND.fullmatch(lines[0]).group(1).encode().decode("unicode_escape")
    status, out, _ = run(program, data)
    if "$ echo $?" in lines[:-1] and str(status) != lines[lines.index("$ echo $?") + 1]:
        fail(label, f"exit status {status}")
    at = next(i for i, l in enumerate(lines) if l.startswith("$ tail -n "))
    count = int(lines[at].split()[3])
    compare(label, [l.rstrip() for l in lines[at + 1:]], shown(out)[-count:])
    if len(lines) - at - 1 != count:
        fail(label, f"tail -n {count} shows {count} lines, the text has {len(lines) - at - 1}")


def is_session(lines):
    return bool(lines) and lines[0] == "$ gauss"


def is_report(lines):
    return bool(lines) and REPORT_COMMAND.fullmatch(lines[0]) is not None


def is_file_run(lines):
    return (bool(lines) and PRINTF_COMMAND.fullmatch(lines[0]) is not None
            and any(l.startswith("$ tail -n ") for l in lines))


def check_examples(program, documents, page_path):
    found = {"terminal session": 0, "report": 0, "run from a file": 0}
    for path, text in documents.items():
        for info, lines in fenced(text):
            if info != "console":
                continue
            if is_session(lines):
                check_session(f"{path}: terminal session", program, lines)
                found["terminal session"] += 1
            elif is_report(lines):
                check_report(f"{path}: report", program, lines)
                found["report"] += 1
            elif is_file_run(lines):
                check_file_run(f"{path}: run from a file", program, lines)
                found["run from a file"] += 1
    for kind, count in found.items():
        if count == 0:
            fail(kind, "not found in any document")

    page = open(page_path, encoding="utf-8").read()
    literal = blocks(page, ".Bd -literal -offset indent", ".Ed")
    page_sessions = [b for b in literal if is_session(b)]
    page_reports = [b for b in literal if is_report(b)]
    for kind, found_blocks in (("manual terminal session", page_sessions), ("manual report", page_reports)):
        if not found_blocks:
            fail(kind, "not found")
    for b in page_sessions:
        check_session("manual terminal session", program, b)
    for b in page_reports:
        check_report("manual report", program, b)


# ------------------------------------------------------- facts of the tree

PRESET_KINDS = {
    "configure": "configurePresets", "build": "buildPresets", "test": "testPresets",
    "package": "packagePresets", "workflow": "workflowPresets",
}


def command_texts(text):
    """The commands a document shows: lines of its code blocks, and its code spans."""
    lines = [l for info, b in fenced(text) if info in ("sh", "console", "bash", "") for l in b]
    # A code span may run over a line end; it never runs over an empty line.
    spans = [" ".join(s.split()) for s in
             re.findall(r"`([^`]+)`", re.sub(r"```.*?```", "", text, flags=re.S)) if "\n\n" not in s]
    return lines + spans


def load_presets(path):
    """A presets file with every file it includes, their lists of presets joined."""
    presets = json.load(open(path, encoding="utf-8"))
    for included in presets.get("include", []):
        more = load_presets(os.path.join(os.path.dirname(path), included))
        for key, value in more.items():
            if key.endswith("Presets"):
                presets.setdefault(key, []).extend(value)
    return presets


def check_presets(documents, source_dir):
    presets = load_presets(os.path.join(source_dir, "CMakePresets.json"))
    names = {kind: {p["name"] for p in presets.get(key, [])} for kind, key in PRESET_KINDS.items()}
    checked = 0
    for path, text in documents.items():
        for command in command_texts(text):
            # One command of a line joined by && or ;, each checked on its own.
            for part in re.split(r"&&|;|\|\|", command):
                words = part.split()
                if "--preset" not in words or words.index("--preset") + 1 >= len(words):
                    continue
                tool = next((w for w in words if w in ("cmake", "ctest", "cpack")), None)
                if tool is None:
                    continue
                if tool == "ctest":
                    kind = "test"
                elif tool == "cpack":
                    kind = "package"
                elif "--workflow" in words:
                    kind = "workflow"
                elif "--build" in words:
                    kind = "build"
                else:
                    kind = "configure"
                name = words[words.index("--preset") + 1].strip("`'\"")
                checked += 1
                if name not in names[kind]:
                    fail(f"{path}: preset", f"'{part.strip()}' names no {kind} preset of CMakePresets.json")
    print(f"presets: {checked} preset names in commands, each one of CMakePresets.json")

    variables = sorted({v for p in presets.get("testPresets", []) for v in p.get("environment", {})})
    everything = "\n".join(documents.values())
    for variable in variables:
        if variable not in everything:
            fail("test preset variables", f"{variable}, set by a test preset, is named in no document")
    print(f"test preset variables: {', '.join(variables)} named in the documents")


def include_graph(source_dir):
    """folder -> the other folders of src/ whose headers its files include."""
    src = os.path.join(source_dir, "src")
    folders = sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d)))
    uses = {f: set() for f in folders}
    include = re.compile(r'^\s*#\s*include\s+"([^/"]+)/[^"]+"', re.M)
    for folder in folders:
        for path in glob.glob(os.path.join(src, folder, "**", "*"), recursive=True):
            if not path.endswith((".h", ".cpp", ".c", ".inc")):
                continue
            for target in include.findall(open(path, encoding="utf-8").read()):
                if target != folder and target in uses:
                    uses[folder].add(target)
    return uses


def loop_in(uses):
    """A folder on a loop of the graph, or None."""
    state = {}

    def visit(node):
        state[node] = "open"
        for nxt in uses[node]:
            if state.get(nxt) == "open" or (nxt not in state and visit(nxt)):
                return True
        state[node] = "done"
        return False

    return next((n for n in uses if n not in state and visit(n)), None)


def check_layers(documents, source_dir):
    uses = include_graph(source_dir)
    looped = loop_in(uses)
    if looped is not None:
        fail("layers", f"the include lines of src/ draw a loop through {looped}")
    header = re.compile(r"^\|\s*folder\s*\|\s*library\s*\|\s*uses\s*\|", re.I)
    tables = []
    for path, text in documents.items():
        lines = text.split("\n")
        for i, line in enumerate(lines):
            if header.match(line):
                rows = []
                for row in lines[i + 2:]:
                    if not row.startswith("|"):
                        break
                    rows.append([c.strip() for c in row.strip().strip("|").split("|")])
                before = "\n".join(lines[:i])
                diagram = fenced(before)[-1][1] if fenced(before) else []
                tables.append((path, rows, diagram))
    if not tables:
        fail("layers", "no table of layers ('| folder | library | uses |') in any document")
        return
    for path, rows, diagram in tables:
        label = f"{path}: layers"
        listed = {}
        for cells in rows:
            folder = cells[0].strip("`").removeprefix("src/").strip("/")
            listed[folder] = cells
        for folder in sorted(set(uses) - set(listed)):
            fail(label, f"src/{folder} has no row")
        for folder in sorted(set(listed) - set(uses)):
            fail(label, f"the row of src/{folder} names no folder of src/")
        for folder in sorted(set(uses) & set(listed)):
            cells = listed[folder]
            library = cells[1].strip("`")
            cmake = os.path.join(source_dir, "src", folder, "CMakeLists.txt")
            if not re.search(r"add_library\(\s*" + re.escape(library) + r"\b",
                             open(cmake, encoding="utf-8").read()):
                fail(label, f"src/{folder}/CMakeLists.txt defines no library {library}")
            written = {w.strip("`") for w in re.split(r"[,\s]+", cells[2]) if w.strip("`") not in ("", "-", "—")}
            if written != uses[folder]:
                fail(label, f"src/{folder} uses {', '.join(sorted(uses[folder])) or 'nothing'} "
                            f"by its includes; the table says {', '.join(sorted(written)) or 'nothing'}")
            if not any(re.search(r"\b" + re.escape(folder) + r"\b", l) for l in diagram):
                fail(label, f"src/{folder} is not in the diagram above the table")
        arrows = sum(len(v) for v in uses.values())
        print(f"{label}: {len(uses)} folders and {arrows} arrows as the include lines draw them")


FILE_NAME = re.compile(r"^[\w.+-]+(/[\w.+-]+)*\.(cpp|h|c|cmake|txt|py|sh|json|md|mjs|js|in)$")
NUMBER_WORDS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
                "eighteen", "nineteen", "twenty"]


def tree_files(source_dir):
    listed = subprocess.run(["git", "-C", source_dir, "ls-files", "--cached", "--others",
                             "--exclude-standard"], capture_output=True, text=True)
    if listed.returncode != 0:
        return None
    return set(listed.stdout.split())


def check_facts(documents, source_dir, program):
    """File names and counts in the prose, against the tree."""
    files = tree_files(source_dir)
    checked = 0
    if files is not None:
        basenames = {f.rsplit("/", 1)[-1] for f in files}
        for path, text in documents.items():
            spans = re.findall(r"`([^`\s]+)`", re.sub(r"```.*?```", "", text, flags=re.S))
            for span in spans:
                # Not the tree's: what a build or an install makes, and
                # placeholders of a name.
                if not FILE_NAME.match(span) or span.startswith(("build/", "/")) or "NAME" in span:
                    continue
                if "/" in span:
                    # From the top of the tree, or from a folder of it
                    # (arith/fused.h in src/, src/page.js in web/).
                    checked += 1
                    if not any(f == span or f.endswith("/" + span) for f in files):
                        fail(f"{path}: file", f"'{span}' is no file of the tree")
                elif span.rsplit(".", 1)[-1] in ("cpp", "h", "c", "cmake", "py", "sh", "mjs"):
                    checked += 1
                    if span not in basenames:
                        fail(f"{path}: file", f"no file of the tree is named '{span}'")
        print(f"files: {checked} file names in the documents, each one of the tree")
    # A count of the targets or of the native suite's tests in the prose must
    # be today's: the rows of cmake/targets.txt, and what ctest lists.
    targets = sum(1 for line in open(os.path.join(source_dir, "cmake", "targets.txt"), encoding="ascii")
                  if line.strip() and not line.startswith("#"))
    listing = subprocess.run(["ctest", "-N", "--test-dir", os.path.dirname(program)],
                             capture_output=True, text=True)
    found = re.search(r"Total Tests: (\d+)", listing.stdout)
    tests = int(found.group(1)) if found else None
    number = "|".join(NUMBER_WORDS) + r"|\d+"
    for path, text in documents.items():
        prose = re.sub(r"```.*?```", "", text, flags=re.S)
        for count, what in re.findall(rf"\b({number}) (targets|ctest tests)\b", prose, flags=re.I):
            value = int(count) if count.isdigit() else NUMBER_WORDS.index(count.lower())
            actual = targets if what == "targets" else tests
            if actual is not None and value > 4 and value != actual:
                fail(f"{path}: count", f"'{count} {what}': there are {actual}")
    print(f"counts: {targets} targets, {tests} ctest tests")


def main():
    program, page_path, source_dir = sys.argv[1:4]
    paths = [os.path.join(source_dir, name) for name in ("README.md", "CONTRIBUTING.md")]
    paths += sorted(glob.glob(os.path.join(source_dir, "doc", "*.md")))
    documents = {os.path.relpath(p, source_dir): open(p, encoding="utf-8").read()
                 for p in paths if os.path.exists(p)}
    check_examples(program, documents, page_path)
    check_presets(documents, source_dir)
    check_layers(documents, source_dir)
    check_facts(documents, source_dir, program)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
