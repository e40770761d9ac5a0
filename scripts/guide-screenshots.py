#!/usr/bin/env python3
"""Takes the pictures of the user's guide from the demo register.

Starts a virtual display (Xvfb) of its own, makes the demo register in a scratch home with
`kivaro-admin demo`, starts Kivaro there and drives it with xdotool as a user would, and takes each
picture of one window with xwd, cut to the window (or a part of it) and reduced to a palette of
256 colours. Nothing outside the scratch folder and the pictures' folder is touched.

Usage: guide-screenshots.py [FOLDER]   (docs/guide by default; build/bin must hold the programs)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(ROOT, "build", "bin")
SCREEN = (1400, 1000)

# Window titles, as xdotool's regular expressions.
MAIN = r"Dunvey FC Kivaro $"
MESSAGE = r"^Olvarin Software Kivaro$"


def controls(form):
    """Each named control of a form laid out by fixed positions: its rectangle in the window."""
    found = {}

    def walk(widget, left, top):
        for child in widget.findall("widget"):
            rect = child.find("property[@name='geometry']/rect")
            x, y = left, top
            if rect is not None:
                x += int(rect.find("x").text)
                y += int(rect.find("y").text)
                found[child.get("name")] = (x, y, int(rect.find("width").text),
                                            int(rect.find("height").text))
            walk(child, x, y)

    walk(ElementTree.parse(os.path.join(ROOT, "src", form)).getroot().find("widget"), 0, 0)
    return found


MAIN_FORM = controls("windows/main/uMainForm.ui")
NON_MEMBERS = controls("windows/registers/uNonMembers.ui")
DELETED = controls("windows/registers/uDeletedMembers.ui")
PRINT_REPORTS = controls("reports/uPrintReports.ui")
LABEL_OPTIONS = controls("reports/uLabelOptions.ui")


def xdotool(*arguments):
    return subprocess.run(["xdotool", *[str(a) for a in arguments]], check=True, text=True,
                          stdout=subprocess.PIPE).stdout


def pause(seconds=0.6):
    time.sleep(seconds)


class Display:
    """A virtual X display of the script's own."""

    def __init__(self):
        number = next(n for n in range(90, 200) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                      and not os.path.exists(f"/tmp/.X{n}-lock"))
        self.name = f":{number}"
        self.process = subprocess.Popen(
            ["Xvfb", self.name, "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.environ["DISPLAY"] = self.name
        for _ in range(100):
            if subprocess.run(["xdotool", "getmouselocation"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.1)
        sys.exit("Xvfb did not start")

    def end(self):
        self.process.terminate()
        self.process.wait()


def visible(title, pid=None):
    arguments = ["xdotool", "search", "--onlyvisible"]
    if pid:
        arguments += ["--all", "--pid", str(pid)]
    return subprocess.run(arguments + ["--name", title], text=True, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout.split()


def window(title, pid=None, timeout=15):
    """The newest visible window whose title matches."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        found = visible(title, pid)
        if found:
            pause()
            return found[-1]
        time.sleep(0.2)
    sys.exit(f"no window titled {title!r} appeared")


def gone(title, timeout=15):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if not visible(title):
            pause()
            return
        time.sleep(0.2)
    sys.exit(f"the window titled {title!r} stayed open")


def geometry(window_id):
    values = dict(re.findall(r"^(\w+)=(\d+)$", xdotool("getwindowgeometry", "--shell", window_id),
                             re.M))
    return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def keys(window_id, *names):
    xdotool("windowfocus", "--sync", window_id)
    for name in names:
        xdotool("key", "--clearmodifiers", name)
        pause(0.15)
    pause()


def type_text(window_id, text):
    xdotool("windowfocus", "--sync", window_id)
    xdotool("type", "--delay", 40, text)
    pause()


def click(window_id, rect, button=1, at=None):
    """A click in the middle of a control, or at a point of it."""
    x, y, width, height = rect
    dx, dy = at if at else (width // 2, height // 2)
    xdotool("mousemove", "--window", window_id, x + dx, y + dy, "click", button)
    pause()


def pointer_away():
    xdotool("mousemove", SCREEN[0] - 1, SCREEN[1] - 1)
    pause(0.3)


def pnm(command, data=b""):
    return subprocess.run(command, input=data, check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout


def capture(window_id):
    """The window alone. A capture of the whole screen shows windows of another depth, as Qt's
    message boxes and menus are, as black rectangles, so each window is captured by itself."""
    return pnm(["xwdtopnm"], pnm(["xwd", "-id", str(window_id), "-silent"]))


class Pictures:
    def __init__(self, folder, scratch):
        self.folder = folder
        self.scratch = scratch

    def take(self, name, window_id, over=(), part=None):
        """The window with the windows over it (message boxes, menus) in their places; a part of
        it when given as (left, top, width, height) within the window."""
        pointer_away()
        image = capture(window_id)
        left, top, _, _ = geometry(window_id)
        for upper in over:
            x, y, _, _ = geometry(upper)
            image = pnm(["pnmpaste", "-replace", self._file("over.pnm", capture(upper)),
                         str(x - left), str(y - top), self._file("under.pnm", image)])
        if part:
            x, y = part[0], part[1]
            width, height = map(int, re.match(rb"P\d\s+(\d+)\s+(\d+)", image).groups())
            image = pnm(["pnmcut", "-left", str(x), "-top", str(y), "-width",
                         str(min(part[2], width - x)), "-height", str(min(part[3], height - y))],
                        image)
        with open(os.path.join(self.folder, name + ".png"), "wb") as picture:
            picture.write(pnm(["pnmtopng", "-compression", "9"], pnm(["pnmquant", "256"], image)))
        print(f"  {name}.png")

    def _file(self, name, data):
        path = os.path.join(self.scratch, name)
        with open(path, "wb") as file:
            file.write(data)
        return path


def environment_in(home, programs):
    environment = dict(os.environ, KIVARO_BIN=programs)
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    environment.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                       XDG_RUNTIME_DIR=runtime, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="xcb")
    return environment


class Kivaro:
    """One copy of the program, started with the settings of a home."""

    def __init__(self, environment):
        self.process = subprocess.Popen([os.path.join(environment["KIVARO_BIN"], "kivaro")],
                                        env=environment,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def window(self, title):
        return window(title, pid=self.process.pid)

    def windows(self):
        return visible("", self.process.pid)

    def answer_every_message(self, key, until):
        """Answers each message box with the key until a window titled `until` shows."""
        deadline = time.time() + 30
        while time.time() < deadline:
            boxes = visible(MESSAGE, self.process.pid)
            if boxes:
                keys(boxes[-1], key)
            elif visible(until, self.process.pid):
                pause()
                return
            else:
                time.sleep(0.3)
        sys.exit("the program did not start")

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()


def find(main, text):
    """Types into the main window's find box anew and chooses the first member it leaves."""
    clear_find(main)
    type_text(main, text)
    keys(main, "Return")


def clear_find(main):
    keys(main, "ctrl+f", "ctrl+a", "BackSpace")


def first_start(pictures, scratch, programs):
    """Kivaro started before any register was made."""
    kivaro = Kivaro(environment_in(os.path.join(scratch, "new-home"), programs))
    kivaro.answer_every_message("Return", MAIN)
    pictures.take("no-register", kivaro.window(MAIN))
    kivaro.end()


def main_window_and_find(pictures, kivaro, main):
    find(main, "abbott")
    clear_find(main)
    pictures.take("main-window", main)

    keys(main, "ctrl+f")
    type_text(main, "murphy")
    pictures.take("find", main, part=(0, 0, 560, 793))
    clear_find(main)


def change(pictures, kivaro, main):
    """A typed change left for another member: the question it asks."""
    click(main, MAIN_FORM["sedtAddress"])
    keys(main, "ctrl+a")
    type_text(main, "14 Harbor Road")
    find(main, "baker")
    box = kivaro.window(MESSAGE)
    pictures.take("change", main, over=[box])
    keys(box, "y")
    gone(MESSAGE)
    clear_find(main)


def add(pictures, kivaro, main):
    # Add waits until no member is on view.
    click(main, MAIN_FORM["BtnCancel"])
    click(main, MAIN_FORM["BtnAdd"])
    for text in ("Quigley", "Rose", "27 Ferry Lane", "Port Ellery", "NY", "11702", "Engine",
                 "Active"):
        type_text(main, text)
        keys(main, "Tab")
    keys(main, "ctrl+a")
    type_text(main, "05/14/1990")
    click(main, MAIN_FORM["sEdtRelation"])
    type_text(main, "Husband")
    click(main, MAIN_FORM["sedtKivLastName"])
    for text in ("Quigley", "Martin", "27 Ferry Lane", "Port Ellery", "NY", "11702"):
        type_text(main, text)
        keys(main, "Tab")
    type_text(main, "(516) 555-0142")
    pictures.take("add", main)
    click(main, MAIN_FORM["BtnSave"])


def remove_and_bring_back(pictures, kivaro, main):
    find(main, "becker")
    click(main, MAIN_FORM["sDeleteReason"])
    type_text(main, "Moved away")
    click(main, MAIN_FORM["BtnDelete"])
    box = kivaro.window(MESSAGE)
    pictures.take("remove", main, over=[box])
    keys(box, "y")
    gone(MESSAGE)

    click(main, MAIN_FORM["ViewDeleteButton"])
    archive = kivaro.window(r"Kivaro Deleted Members$")
    click(archive, DELETED["LBMembers"], at=(40, 8))
    click(archive, DELETED["BtnRestore"])
    keys(kivaro.window(MESSAGE), "y")
    gone(MESSAGE)
    click(archive, DELETED["LBMembers"], at=(40, 8))
    pictures.take("bring-back", archive)
    click(archive, DELETED["BtnClose"])
    gone(r"Kivaro Deleted Members$")
    clear_find(main)


def non_members(pictures, kivaro, main):
    click(main, MAIN_FORM["BtnNonMembers"])
    window_id = kivaro.window(r"Kivaro Non Members$")
    click(window_id, NON_MEMBERS["LBMembers"], at=(40, 8))
    pictures.take("non-members", window_id)
    click(window_id, NON_MEMBERS["BtnMakeMember"])
    gone(r"Kivaro Non Members$")
    pictures.take("make-member", main)
    click(main, MAIN_FORM["BtnSave"])


def documents_and_card_marks(pictures, kivaro, main):
    find(main, "abbott")
    pictures.take("documents", main, part=(250, 450, 842, 235))

    clear_find(main)
    before = set(kivaro.windows())
    click(main, MAIN_FORM["LBMembers"], button=3, at=(60, 6))
    menu = window_added(kivaro, before)
    pictures.take("card-marks", main, over=[menu], part=(0, 0, 560, 793))
    keys(menu, "Escape")


def window_added(kivaro, before):
    deadline = time.time() + 10
    while time.time() < deadline:
        added = [w for w in kivaro.windows() if w not in before]
        if added:
            pause()
            return added[-1]
        time.sleep(0.2)
    sys.exit("no new window appeared")


def printouts(pictures, kivaro, main):
    click(main, MAIN_FORM["BtnPrint"])
    reports = kivaro.window(r"Kivaro Print Reports$")
    pictures.take("printouts", reports)
    before = set(kivaro.windows())
    click(reports, PRINT_REPORTS["BtnPrint"])
    preview = window_added(kivaro, before)
    # Without a window manager the preview is not maximised: it is given a size.
    xdotool("windowsize", preview, 1000, 700)
    pause(2)
    pictures.take("preview", preview, part=(0, 0, 1000, 640))
    keys(preview, "Escape")
    # The labels are the seventh printout: the first chosen, then six down.
    click(reports, PRINT_REPORTS["MainPrintOptions"], at=(30, 25))
    keys(reports, *["Down"] * 6)
    click(reports, PRINT_REPORTS["BtnPrint"])
    labels = kivaro.window(r"Kivaro Label Options$")
    pictures.take("labels", labels)
    click(labels, LABEL_OPTIONS["BtnCancel"])
    click(reports, PRINT_REPORTS["BtnClose"])
    gone(r"Kivaro Print Reports$")


def dues(pictures, kivaro, main):
    find(main, "alvarez")
    click(main, MAIN_FORM["BtnDues"])
    member_dues = kivaro.window(r"Kivaro Dues$")
    pictures.take("dues", member_dues)
    # Print is the last button but one, at the bottom right.
    _, _, width, height = geometry(member_dues)
    click(member_dues, (width - 78, height - 20, 0, 0))
    choice = kivaro.window(r"Kivaro Print Dues$")
    pictures.take("dues-printouts", choice)
    keys(choice, "Escape")
    gone(r"Kivaro Print Dues$")
    keys(member_dues, "Escape")
    gone(r"Kivaro Dues$")

    click(main, MAIN_FORM["BtnCollectDues"])
    collect = kivaro.window(r"Kivaro Collect Dues$")
    # The lines of the list, 14 pixels apart from the first at 47; ticked at their boxes.
    for line in (0, 3, 4):
        click(collect, (21, 47 + 14 * line, 0, 0))
    click(collect, (90, 47 + 14 * 4, 0, 0))
    click(collect, (400, 39, 0, 0))
    type_text(collect, "2217")
    pictures.take("collect-dues", collect)
    keys(collect, "Escape")
    gone(r"Kivaro Collect Dues$")


def history(pictures, kivaro, main):
    find(main, "abbott")
    click(main, MAIN_FORM["BtnHistory"])
    changes = kivaro.window(r"Kivaro History$")
    pictures.take("history", changes, part=(0, 0, 900, 150))
    keys(changes, "Escape")
    gone(r"Kivaro History$")


def close_with_backup(pictures, kivaro, main):
    """Closing offers a backup when there is none of the register yet."""
    click(main, MAIN_FORM["BtnClose"])
    box = kivaro.window(MESSAGE)
    pictures.take("backup-question", main, over=[box])
    keys(box, "y")
    kivaro.process.wait(timeout=60)


def backup(pictures, environment, register):
    """kivaro-admin backup in a terminal."""
    script = ("cd \"$1\"; printf '$ kivaro-admin backup\\n'; \"$2\" backup; "
              "printf '\\n$ ls Backups\\n'; ls Backups; sleep 60")
    terminal = subprocess.Popen(
        ["xterm", "-geometry", "96x12", "-fa", "Liberation Mono", "-fs", "10", "-bg", "white",
         "-fg", "black", "-title", "kivaro-admin backup", "-e", "bash", "-c", script, "backup",
         register, os.path.join(environment["KIVARO_BIN"], "kivaro-admin")],
        env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        shown = window(r"^kivaro-admin backup$")
        pause(3)
        pictures.take("backup", shown)
    finally:
        terminal.terminate()
        terminal.wait()


def shared(pictures, environment, first, main):
    """Two copies of Kivaro on one register: the second saves a member the first is changing."""
    find(main, "chen")
    click(main, MAIN_FORM["sEdtTown"])
    keys(main, "ctrl+a")
    type_text(main, "Cedar Hollow")
    second = Kivaro(environment)
    try:
        other = second.window(MAIN)
        find(other, "chen")
        click(other, MAIN_FORM["sedtZipCode"])
        keys(other, "ctrl+a")
        type_text(other, "11704")
        click(other, MAIN_FORM["BtnSave"])
    finally:
        second.end()
    pause(2)
    click(main, MAIN_FORM["BtnSave"])
    box = first.window(MESSAGE)
    pictures.take("shared", main, over=[box])
    keys(box, "Return")
    gone(MESSAGE)
    click(main, MAIN_FORM["BtnCancel"])
    clear_find(main)


def take_every_picture():
    folder = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                             os.path.join(ROOT, "docs", "guide"))
    for program in ("kivaro", "kivaro-admin"):
        if not os.access(os.path.join(BIN, program), os.X_OK):
            sys.exit(f"build/bin/{program} is missing: build first")
    scratch = tempfile.mkdtemp(prefix="kivaro-guide-")
    # Copies, so that a build meanwhile cannot change the programs in the middle.
    programs = os.path.join(scratch, "bin")
    os.mkdir(programs)
    for program in ("kivaro", "kivaro-admin"):
        shutil.copy2(os.path.join(BIN, program), programs)
    display = Display()
    try:
        pictures = Pictures(folder, scratch)
        environment = environment_in(os.path.join(scratch, "home"), programs)
        register = os.path.join(scratch, "register")
        subprocess.run([os.path.join(programs, "kivaro-admin"), "demo", register],
                       env=environment, check=True, stdout=subprocess.DEVNULL)
        print(f"Pictures of the demo register into {folder}:")
        first_start(pictures, scratch, programs)
        kivaro = Kivaro(environment)
        try:
            main_window = kivaro.window(MAIN)
            for task in (main_window_and_find, change, add, remove_and_bring_back, non_members,
                         documents_and_card_marks, printouts, dues, history):
                task(pictures, kivaro, main_window)
            shared(pictures, environment, kivaro, main_window)
            close_with_backup(pictures, kivaro, main_window)
        finally:
            kivaro.end()
        backup(pictures, environment, register)
    finally:
        display.end()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    take_every_picture()
