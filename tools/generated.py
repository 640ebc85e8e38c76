"""The command line the tree's generators share: with no argument the script
writes its file to standard output; with --check FILE it compares FILE with
what it writes and fails, showing the difference, where they differ."""
import difflib
import sys


def write_or_check(text, argv, usage):
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="ascii") as f:
            committed = f.read()
        if committed == text:
            return 0
        sys.stdout.writelines(difflib.unified_diff(
            committed.splitlines(True), text.splitlines(True), argv[2], "generated"))
        print(f"{argv[2]} is not what {argv[0]} writes: run it again")
        return 1
    if len(argv) != 1:
        sys.stderr.write(usage)
        return 2
    sys.stdout.write(text)
    return 0
