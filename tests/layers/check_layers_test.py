#!/usr/bin/env python3
"""The layer check on tiny planted trees: a clean tree passes, every kind of broken
include is reported with its file and line, and tests/ may include anything."""

import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")
FOLDERS = ("app", "menus", "match", "tournament", "state", "platform")

# A tree that follows every arrow, including the ones that are easy to get wrong.
CLEAN = {
    "platform/form.h": "#include <cstdint>\n",
    "platform/form.cpp": '#include "platform/form.h"\n#include <QWidget>\n#include <QtCore/QTimer>\n',
    "state/module1.h": '#include "platform/form.h"\n',
    "match/form1.h": '#include "state/module1.h"\n#include "platform/form.h"\n#include "shot.h"\n',
    "match/shot.h": "#include <functional>\n",
    "tournament/rules.h": '#include "state/module1.h"\n',
    "menus/frm0.h": '#include "state/module1.h"\n',
    "app/game.cpp": '#include "match/form1.h"\n#include "menus/frm0.h"\n#include "tournament/rules.h"\n',
    "tests/match/look_test.cpp": '#include <QTest>\n#include "tournament/rules.h"\n',
    "bench/engine.cpp": '#include <QApplication>\n#include "app/game.h"\n',
    "match/notes.txt": '#include "menus/frm0.h"\n',
}

# One broken include each: (file, its text, what the report must say).
BROKEN = [
    ("sibling game folder", "match/kick.cpp", '#include "tournament/rules.h"\n',
     "match/kick.cpp:1: #include \"tournament/rules.h\""),
    ("menus reaching into match", "menus/frm0.cpp", '\n#include "match/form1.h"\n',
     "menus/frm0.cpp:2:"),
    ("state reaching up", "state/module1.cpp", '  #  include "menus/frm0.h"\n',
     "state/module1.cpp:1:"),
    ("platform reaching up", "platform/runtime.cpp", '#include "state/module1.h"\n',
     "platform/runtime.cpp:1:"),
    ("anything reaching app", "tournament/frmt.cpp", '#include "app/game.h"\n',
     "tournament/frmt.cpp:1:"),
    ("relative path out of the folder", "match/flow.cpp", '#include "../menus/frm0.h"\n',
     "match/flow.cpp:1:"),
    ("Qt class header in a game folder", "state/draw.cpp", "#include <QString>\n",
     "only platform/ includes Qt"),
    ("Qt module path in a game folder", "menus/x.cpp", "#include <QtWidgets/QLabel>\n",
     "only platform/ includes Qt"),
    ("old lower-case Qt header", "tournament/y.cpp", "#include <qglobal.h>\n",
     "only platform/ includes Qt"),
    ("Qt in app", "app/main.cpp", "#include <QApplication>\n", "only platform/ includes Qt"),
]


def plant(root, files):
    for folder in FOLDERS:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)


def run(root):
    done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main():
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        clean = os.path.join(scratch, "clean")
        plant(clean, CLEAN)
        code, out = run(clean)
        if code != 0:
            failures.append(f"clean tree: exit {code}, expected 0\n{out}")

        for name, rel, text, expected in BROKEN:
            root = os.path.join(scratch, name.replace(" ", "_"))
            plant(root, dict(CLEAN, **{rel: text}))
            code, out = run(root)
            if code != 1 or expected not in out or out.count("break the layers") != 1:
                failures.append(f"{name}: exit {code}, expected 1 and {expected!r}\n{out}")

        code, out = run(os.path.join(scratch, "nowhere"))
        if code != 2:
            failures.append(f"missing tree: exit {code}, expected 2\n{out}")

    for failure in failures:
        print("FAIL", failure)
    print(f"{len(BROKEN) + 2} cases, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
