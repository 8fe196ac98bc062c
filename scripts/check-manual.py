#!/usr/bin/env python3
"""Fails when a manual page misses an option of its program, or when groff warns about the page.
The options of quorvel-cli are those its --help lists; the switches of the desktop program are
those its command-line parser matches.

Usage: check-manual.py QUORVEL_CLI MANUAL_PAGE
       check-manual.py --switches COMMAND_LINE_SOURCE MANUAL_PAGE

QUORVEL_EMULATOR, when set, is the program that runs QUORVEL_CLI (wine for a Windows build).
"""
import os
import re
import shutil
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[a-z][a-z-]*)")
SWITCH = re.compile(r'Is\(name, "(\w+)"\)')


def help_options(cli: str) -> set:
    runner = [os.environ["QUORVEL_EMULATOR"]] if os.environ.get("QUORVEL_EMULATOR") else []
    help_text = subprocess.run(runner + [cli, "--help"], check=True, capture_output=True, text=True).stdout
    # The options are the words that open a line of an option list, "-o, --output FILE".
    options = set()
    for line in help_text.splitlines():
        if line.startswith("  -"):
            options.update(OPTION.findall(line.split("  ")[1]))
    return options


def parsed_switches(source: str) -> set:
    return {"-" + name for name in SWITCH.findall(open(source, encoding="utf-8").read())}


def main() -> int:
    if sys.argv[1] == "--switches":
        options, page = parsed_switches(sys.argv[2]), sys.argv[3]
        if not options:
            print(f"{sys.argv[2]}: no switches found", file=sys.stderr)
            return 1
    else:
        options, page = help_options(sys.argv[1]), sys.argv[2]
    manual = open(page, encoding="utf-8").read().replace("\\-", "-")
    missing = sorted(o for o in options if o not in manual)
    for option in missing:
        print(f"{page}: does not mention {option}", file=sys.stderr)
    problems = len(missing)
    if shutil.which("groff"):
        warnings = subprocess.run(["groff", "-man", "-ww", "-z", page], capture_output=True,
                                  text=True).stderr
        if warnings:
            print(warnings, file=sys.stderr, end="")
            problems += 1
    if problems:
        return 1
    print(f"manual: all {len(options)} options are in {page}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
