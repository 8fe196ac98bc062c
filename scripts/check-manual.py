#!/usr/bin/env python3
"""Fails when a manual page misses a command, an option or an option's value of its program, or
when groff warns about the page. The commands, options and values of quorvel-cli are those of its
table of commands, as CLI_TABLE_LISTING prints it, and the section of convert names each picture
format of the table of formats that the listing prints too; the switches of the desktop program
are those its command-line parser matches.

Usage: check-manual.py CLI_TABLE_LISTING MANUAL_PAGE
       check-manual.py --switches COMMAND_LINE_SOURCE MANUAL_PAGE

QUORVEL_EMULATOR, when set, is the program that runs CLI_TABLE_LISTING (wine for a Windows build).
"""
import os
import re
import shutil
import subprocess
import sys

SWITCH = re.compile(r'Is\(name, "(\w+)"\)')
FONT = re.compile(r"\\f[BIRP]")
ENTRY_END = re.compile(r"^\.(TP|SS|SH|PP)\b")


def mentions(text: str, word: str) -> bool:
    return re.search(r"(?<![\w-])" + re.escape(word) + r"(?![\w-])", text) is not None


def table(listing: str):
    """The commands, the options (name and alias) and each option's values, from the listing."""
    runner = [os.environ["QUORVEL_EMULATOR"]] if os.environ.get("QUORVEL_EMULATOR") else []
    lines = subprocess.run(runner + [listing], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    commands, options, choices, formats = [], {}, {}, []
    for line in lines:
        kind, *words = line.split()
        if kind == "command":
            commands.append(words[0])
        elif kind == "option":
            options[words[0]] = words
        elif kind == "choice" and words[1] not in choices.setdefault(words[0], []):
            choices[words[0]].append(words[1])
        elif kind == "format":
            formats.append(words[0])
    return commands, options, choices, formats


def entries(manual: str) -> list:
    """Each .TP entry of the page: its head line, then its text up to the next entry or section."""
    found, current = [], None
    for line in manual.splitlines():
        if ENTRY_END.match(line):
            if current is not None:
                found.append(current)
            current = [] if line.startswith(".TP") else None
        elif current is not None:
            current.append(line)
    if current is not None:
        found.append(current)
    return [e for e in found if e]


def section(manual: str, command: str) -> str:
    """The text of the command's .SS section, up to the next section."""
    match = re.search(r"^\.SS " + re.escape(command) + r"$(.*?)(?=^\.S[SH] |\Z)", manual,
                      re.M | re.S)
    return match.group(1) if match else ""


def table_problems(listing: str, manual: str) -> list:
    commands, options, choices, formats = table(listing)
    if not commands:
        return [f"{listing}: no commands listed"]
    problems = [f"no section for the command {c}" for c in commands
                if not re.search(r"^\.SS " + re.escape(c) + r"$", manual, re.M)]
    problems += [f"does not mention {w}" for words in options.values() for w in words
                 if not mentions(manual, w)]
    described = entries(manual)
    for option, values in choices.items():
        own = [e for e in described if mentions(e[0], option)]
        if not any(all(mentions(" ".join(e), v) for v in values) for e in own):
            problems.append(f"no entry for {option} names each of {', '.join(values)}")
    if not formats:
        problems.append(f"{listing}: no picture formats listed")
    convert = section(manual, "convert")
    problems += [f"the section of convert does not name the format {f}" for f in formats
                 if not mentions(convert, f)]
    print(f"manual: {len(commands)} commands, {len(options)} options, "
          f"{sum(map(len, choices.values()))} values, {len(formats)} picture formats checked")
    return problems


def main() -> int:
    page = sys.argv[-1]
    manual = FONT.sub("", open(page, encoding="utf-8").read().replace("\\-", "-"))
    if sys.argv[1] == "--switches":
        switches = {"-" + n for n in SWITCH.findall(open(sys.argv[2], encoding="utf-8").read())}
        if not switches:
            print(f"{sys.argv[2]}: no switches found", file=sys.stderr)
            return 1
        problems = [f"does not mention {s}" for s in sorted(switches) if not mentions(manual, s)]
    else:
        problems = table_problems(sys.argv[1], manual)
    for problem in problems:
        print(f"{page}: {problem}", file=sys.stderr)
    if shutil.which("groff"):
        warnings = subprocess.run(["groff", "-man", "-ww", "-z", page], capture_output=True,
                                  text=True).stderr
        if warnings:
            print(warnings, file=sys.stderr, end="")
            problems.append(warnings)
    if problems:
        return 1
    print(f"manual: {page} is complete")
    return 0


if __name__ == "__main__":
    sys.exit(main())
