"""The driver's judge of whether a result box leaves the match window's score line in
view, on screens drawn here: a match window (its light colour, the goal line under the
score, the goal frame, a score in black marks) before its box, and the same screen with a
box somewhere. A box that touches the score line's rows or the goal line must be found;
one below them or above the window must pass; on a compositor's black background and
with a stretched window, whose goal line shows one more pixel, too. A screen without the
goal line is no screen to judge.
Usage: score_in_view_test.py WAYLAND_DRIVE_PY FOLDER"""
import importlib.util
import os
import subprocess
import sys

# The driver is read from the source tree, which gets no compiled copy of it.
sys.dont_write_bytecode = True
spec = importlib.util.spec_from_file_location("wayland_drive", sys.argv[1])
drive = importlib.util.module_from_spec(spec)
spec.loader.exec_module(drive)
folder = sys.argv[2]
os.makedirs(folder, exist_ok=True)


def screen(path, background, left, top, line_width, box=None, goal_line=True):
    """A 1024x768 screen with the match window's client area at left, top: at its fixed
    size, or stretched to the screen's right and bottom edges where its goal line shows
    its last pixel, as a maximised one does."""
    right, bottom = (left + 239, top + 251) if line_width == 240 else (1023, 767)
    draw = [f"fill #efefef rectangle {left},{top} {right},{bottom}"]
    if goal_line:
        draw.append(f"fill black rectangle {left},{top + 24} {left + line_width - 1},{top + 24}")
    # The goal frame, down to the goal line, and the score's marks.
    draw.append(f"fill none stroke black rectangle {left + 96},{top} {left + 137},{top + 24}")
    draw.append(f"fill black stroke none rectangle {left + 10},{top + 6} {left + 60},{top + 16}")
    if box is not None:
        x, y, width, height = box
        # A title bar, and a body in the window colour inside a one-pixel border.
        draw.append(f"fill #efefef stroke #285577 rectangle {x},{y} {x + width - 1},{y + height - 1}")
        draw.append(f"fill #285577 stroke none rectangle {x},{y} {x + width - 1},{y + 22}")
    command = ["convert", "-size", "1024x768", f"xc:{background}"]
    for item in draw:
        command += ["-draw", item]
    subprocess.run(command + [path], check=True)


# name, background, window's left and top, goal line's width, the box (x, y, width,
# height) relative to the window, whether the score line stays in view.
CASES = [
    ("box on the pitch", "#404040", 392, 258, 240, (60, 60, 120, 90), True),
    ("box over the score", "#404040", 392, 258, 240, (0, 4, 120, 90), False),
    ("box's top on the goal line", "#404040", 392, 258, 240, (60, 24, 120, 90), False),
    ("box's bottom in the score line", "#404040", 392, 258, 240, (150, -80, 120, 85), False),
    ("box above the window", "#404040", 392, 258, 240, (60, -120, 120, 100), True),
    ("box beside the window", "#404040", 392, 258, 240, (250, 0, 120, 90), True),
    ("fixed window on black, box on the pitch", "#000000", 0, 0, 240, (60, 60, 120, 90), True),
    ("fixed window on black, box over the score", "#000000", 0, 0, 240, (10, 10, 120, 90), False),
    ("stretched window, box centred", "#000000", 3, 30, 241, (450, 300, 120, 90), True),
    ("stretched window, box over the score", "#000000", 3, 30, 241, (20, 0, 120, 90), False),
]

failures = []
for number, (name, background, left, top, line, box, in_view) in enumerate(CASES, 1):
    before = os.path.join(folder, f"case{number}-before.png")
    after = os.path.join(folder, f"case{number}-box.png")
    screen(before, background, left, top, line)
    screen(after, background, left, top, line, (left + box[0], top + box[1], box[2], box[3]))
    try:
        drive.check_score_in_view(before, after, number)
        judged = True
    except drive.Failure as failure:
        judged = False
        print(f"{name}: {failure}")
    if judged != in_view:
        failures.append(f"{name}: judged {'in view' if judged else 'covered'}")

# No goal line: nothing to judge by, which must fail rather than pass.
before = os.path.join(folder, "no-line-before.png")
screen(before, "#404040", 392, 258, 240, goal_line=False)
try:
    drive.check_score_in_view(before, before, 0)
    failures.append("a screen without the goal line passed")
except drive.Failure as failure:
    print(f"no goal line: {failure}")

if failures:
    print("FAIL: " + "; ".join(failures), file=sys.stderr)
    sys.exit(1)
print(f"score in view: {len(CASES) + 1} screens judged as they should be")
