#!/usr/bin/env python3
"""Checks that the examples in the README and the manual page are what the
program really prints: each is run again and compared line by line.

check-examples.py PROGRAM README.md gauss.1

- the terminal session after "$ gauss": the answers are the lines after
  each prompt and the last line (the closing pause); without them the rest
  is the program's standard output;
- the README's singular system: the command's printf input and the lines
  "tail -n K" shows of its result;
- the report for "echo 2,5 | gauss": the prompt on standard output, then the
  report on standard error. The code offset depends on the build, so eight
  hexadecimal digits stand for any offset.

Lines are compared without their CR and trailing blanks, which a terminal
does not show and the texts do not keep. The program must be named gauss,
as the report's module name is part of the text.
"""
import re
import subprocess
import sys

PROMPT = re.compile(r"^Entre com .*:$")
OFFSET = re.compile(r" at [0-9A-F]{8}\.$")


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


failures = []


def compare(label, expected, got):
    if [OFFSET.sub(" at OFFSET.", l) for l in expected] != [OFFSET.sub(" at OFFSET.", l) for l in got]:
        failures.append(label)
        print(f"{label}: the text differs from the program's output")
        print("  text:    " + "\n           ".join(expected))
        print("  program: " + "\n           ".join(got))
    else:
        print(f"{label}: {len(expected)} lines as the program prints them")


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
        failures.append(label)
        print(f"{label}: exit status {status}")


def check_report(label, program, lines):
    """'$ echo WORD | gauss', its output, '$ echo $?' and the status."""
    command = lines[0]
    word = re.fullmatch(r"\$ echo (\S+) \| gauss", command).group(1)
    question = lines.index("$ echo $?")
    status, out, err = run(program, word + "\n")
    compare(label, [l.rstrip() for l in lines[1:question]], shown(out) + shown(err))
    if str(status) != lines[question + 1]:
        failures.append(label)
        print(f"{label}: exit status {status}, the text says {lines[question + 1]}")


def check_file_run(label, program, lines):
    """'$ printf ... > F', '$ gauss < F > R', '$ echo $?', status, '$ tail -n K R', lines."""
    data = re.fullmatch(r"\$ printf '([^']*)' > \S+", lines[0]).group(1).encode().decode("unicode_escape")
    status, out, _ = run(program, data)
    if str(status) != lines[lines.index("$ echo $?") + 1]:
        failures.append(label)
        print(f"{label}: exit status {status}")
    at = next(i for i, l in enumerate(lines) if l.startswith("$ tail -n "))
    count = int(lines[at].split()[3])
    shown_tail = shown(out)[-count:]
    compare(label, [l.rstrip() for l in lines[at + 1:]], shown_tail)
    if len(lines) - at - 1 != count:
        failures.append(label)
        print(f"{label}: tail -n {count} shows {count} lines, the text has {len(lines) - at - 1}")


def main():
    program, readme_path, page_path = sys.argv[1:4]
    readme = open(readme_path, encoding="utf-8").read()
    page = open(page_path, encoding="utf-8").read()

    consoles = blocks(readme, "```console", "```")
    sessions = [b for b in consoles if b and b[0] == "$ gauss"]
    reports = [b for b in consoles if b and re.fullmatch(r"\$ echo \S+ \| gauss", b[0])]
    file_runs = [b for b in consoles if any(l.startswith("$ tail -n ") for l in b)]
    literal = blocks(page, ".Bd -literal -offset indent", ".Ed")
    page_sessions = [b for b in literal if b and b[0] == "$ gauss"]
    page_reports = [b for b in literal if b and re.fullmatch(r"\$ echo \S+ \| gauss", b[0])]
    for kind, found in (("README terminal session", sessions), ("README report", reports),
                        ("README run from a file", file_runs),
                        ("manual terminal session", page_sessions),
                        ("manual report", page_reports)):
        if not found:
            failures.append(kind)
            print(f"{kind}: not found")

    for b in sessions:
        check_session("README terminal session", program, b)
    for b in page_sessions:
        check_session("manual terminal session", program, b)
    for b in reports:
        check_report("README report", program, b)
    for b in page_reports:
        check_report("manual report", program, b)
    for b in file_runs:
        check_file_run("README run from a file", program, b)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
