#!/usr/bin/env python3
"""Fails on any include in the game's folders that breaks the arrows between them.

app uses menus, match, tournament, state and platform; menus, match and tournament use
state and platform but not each other; state uses platform; only platform sees Qt.
tests/ and bench/ stand outside the layers and are not read.

Usage: check_layers.py SOURCE_ROOT
Prints one line per broken include and exits 1 if there is any.
"""

import os
import re
import sys

# What each folder may include, itself included.
ALLOWED = {
    "app": {"app", "menus", "match", "tournament", "state", "platform"},
    "menus": {"menus", "state", "platform"},
    "match": {"match", "state", "platform"},
    "tournament": {"tournament", "state", "platform"},
    "state": {"state", "platform"},
    "platform": {"platform"},
}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Qt's headers: <QWidget>, <QtCore/QObject>, <QtWidgets>, and the old <qobject.h>.
QT_HEADER = re.compile(r"^(Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/.*|q[a-z0-9_]+\.h)$")


def included_folder(root, source_dir, quote, name):
    """The layer folder an include names, or None when it names none of them."""
    if quote == '"':
        # The preprocessor looks beside the including file first.
        beside = os.path.normpath(os.path.join(source_dir, name))
        if os.path.exists(beside):
            rel = os.path.relpath(beside, root)
            top = rel.split(os.sep)[0]
            return top if top in ALLOWED else None
    normal = os.path.normpath(name)
    top = normal.split(os.sep)[0]
    return top if top in ALLOWED else None


def is_qt(name):
    return QT_HEADER.match(name) is not None


def check(root):
    problems = []
    for folder in sorted(ALLOWED):
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for filename in sorted(filenames):
                if not filename.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, filename)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, start=1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        quote, name = match.groups()
                        where = f"{rel}:{number}: #include {line.strip()[len('#include'):].strip()}"
                        if is_qt(os.path.basename(name)) or is_qt(name):
                            if folder != "platform":
                                problems.append(f"{where}: only platform/ includes Qt")
                            continue
                        target = included_folder(root, dirpath, quote, name)
                        if target is not None and target not in ALLOWED[folder]:
                            allowed = ", ".join(sorted(ALLOWED[folder] - {folder}))
                            problems.append(
                                f"{where}: {folder}/ may include only {allowed or 'Qt'}"
                                f" besides itself, not {target}/")
    return problems


def main(argv):
    if len(argv) != 2:
        print("usage: check_layers.py SOURCE_ROOT", file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1])
    missing = [f for f in ALLOWED if not os.path.isdir(os.path.join(root, f))]
    if missing:
        print(f"{root}: no folder {', '.join(missing)}", file=sys.stderr)
        return 2
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) break the layers")
        return 1
    print("every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
