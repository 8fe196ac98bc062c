#!/usr/bin/env python3
"""Fails when a source folder includes a folder it may not use, or Qt appears below view/.

Usage: check-layering.py [SOURCE_ROOT]   (default: src/ beside this script's folder)
"""
import pathlib
import re
import sys

# What each folder of src/ may include besides itself.
ALLOWED = {
    "platform": set(),
    "framework": {"platform"},
    "codecs": {"platform"},
    "disk": {"framework", "platform"},
    "machine": {"disk", "framework", "platform"},
    "convert": {"disk", "codecs", "platform"},
    "measure": {"convert", "disk", "codecs", "platform"},
    "doc": {"convert", "measure", "disk", "codecs", "framework", "platform"},
    "view": {"doc", "convert", "measure", "disk", "codecs", "framework", "platform"},
    "app": {"view", "doc", "convert", "measure", "disk", "codecs", "framework", "platform"},
    "cli": {"doc", "convert", "measure", "machine", "disk", "codecs", "framework", "platform"},
    "web": {"doc", "convert", "measure", "machine", "disk", "codecs", "framework", "platform"},
}
QT_ALLOWED = {"view", "app"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Q[A-Za-z]+|Qt[A-Za-z]*/.*)$")


def main() -> int:
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else \
        pathlib.Path(__file__).resolve().parent.parent / "src"
    problems = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in {".h", ".cpp", ".hpp", ".cc"}:
            continue
        folder = path.relative_to(root).parts[0]
        if folder not in ALLOWED:
            problems.append(f"{path}: folder {folder}/ has no place in the layering")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, header = match.groups()
            where = f"{path.relative_to(root.parent)}:{number}"
            if kind == "<" and QT_HEADER.match(header) and folder not in QT_ALLOWED:
                problems.append(f"{where}: {folder}/ includes Qt ({header})")
            if kind == '"' and "/" in header:
                target = header.split("/", 1)[0]
                if target in ALLOWED and target != folder and target not in ALLOWED[folder]:
                    problems.append(f"{where}: {folder}/ may not include {header}")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"layering: {len(problems)} include(s) break the layering", file=sys.stderr)
        return 1
    print("layering: every include keeps to its folder's layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
