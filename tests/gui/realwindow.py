#!/usr/bin/env python3
"""The whole program in a real window, driven from outside as a person would.

Starts its own Xvfb (on a free display number that Xvfb picks) with openbox, runs the real olmaro binary
with a fresh home folder and settings, and drives it with xdotool: a pupil's whole run with right,
wrong and invalid answers and the printed report (read back from the PDF), a second pupil
interrupted by F1, the teacher's password, edit mode and a question file changed in the text tab of
the question editor (checked byte for byte on disk), a new exercise made by the teacher with two
questions filled in the editor, then an unsaved edit of its text that closing the window and F12
ask about, saved on F12; started again, a pupil answers the new exercise's questions; then, started
again on a configured library folder that is not there, the sign-in's message, the empty file list
and nothing created, until the folder comes and the next F1 finds it. Then a pupil and the teacher
on screens of 800 x 600 and 1920 x 1080: the window centred in its frame and every box on the
screen. Screenshots of every step are kept in the folder given by --shots.

    realwindow.py --olmaro build/olmaro --shots build/gui-screenshots

Exit codes: 0 passed, 1 failed, 77 skipped (Xvfb, xdotool, openbox or pdftotext missing).
"""

import argparse
import ctypes
import os
import select
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

SKIP = 77
TWIPS = 15  # twips per pixel
CLIENT_W, CLIENT_H = 11916 // TWIPS, 8388 // TWIPS  # 794 x 559


def px(twips):
    return round(twips / TWIPS)


# Control rectangles (left, top, width, height) in twips, as the window lays them out.
CONTROLS = {
    "Picture1": (1920, 3600, 336, 312),
    "Question": (840, 4440, 2412, 492),
    "fin": (720, 4440, 2652, 492),
    "Dir1": (2520, 6120, 2052, 2115),
    "File1": (0, 720, 4695, 5060),
    "Drive1": (0, 6120, 2410, 280),
    "Text1": (4680, 720, 7215, 7450),
}
# A place where the canvas always shows through once the lists are hidden.
CANVAS_SPOT = (150, 520)
# The middle of the end screen's « Élève suivant » button.
NEXT_PUPIL = (160, 472)

PUPIL = "Léa"
SECOND_PUPIL = "Tom"
TEACHER = "Régent"
PASSWORD = "Craie-Verte-42"

LIGHT_BLUE, BLACK, BLUE = (0, 0, 255), (0, 0, 0), (0, 0, 128)
OVERALL_SECONDS = 540  # the whole test; ctest's own timeout is longer, so cleanup always runs


class Failure(Exception):
    pass


def die_with_parent():
    """In a child before exec: end when this script ends, even if it is killed outright."""
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def fail_on_signal(signum, _frame):
    raise Failure(f"stopped by signal {signum}")


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(message):
    print(message, flush=True)


class Desktop:
    """An Xvfb with openbox, the program under test, and the means to look at and drive it."""

    def __init__(self, olmaro, shots, home, screen=(1024, 768)):
        self.olmaro = olmaro
        self.screen = screen
        self.shots = shots
        self.home = home
        self.procs = []
        self.program = None
        self.shot_no = 0
        self.display = None
        self.env = None
        self.origin = (0, 0)  # root position of the client area's top-left corner

    # --- setting up and tearing down -------------------------------------------------------

    def start(self):
        # Xvfb picks a free display itself and writes its number on the pipe once it listens: two
        # tests starting at the same moment can never end up on one display.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{self.screen[0]}x{self.screen[1]}x24", "-nolisten", "tcp", "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            pass_fds=(write_end,), preexec_fn=die_with_parent)
        os.close(write_end)
        self.procs.append(xvfb)
        number = b""
        deadline = time.monotonic() + 20
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                ready, _, _ = select.select([pipe], [], [], 0.1)
                if ready:
                    chunk = pipe.read(16)
                    if not chunk:
                        break
                    number += chunk
        if not number.strip().isdigit() or xvfb.poll() is not None:
            raise Failure("Xvfb did not start")
        self.display = int(number)
        log(f"Xvfb on :{self.display}")

        home = self.home
        for sub in (".config", ".local/share", ".cache", "runtime", "Documents"):
            (home / sub).mkdir(parents=True, exist_ok=True)
        (home / "runtime").chmod(0o700)
        (home / ".config/user-dirs.dirs").write_text('XDG_DOCUMENTS_DIR="$HOME/Documents"\n')
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "QT_", "DBUS_", "CUPS_", "LC_", "LANG"))}
        env.update({
            "HOME": str(home),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CACHE_HOME": str(home / ".cache"),
            "XDG_RUNTIME_DIR": str(home / "runtime"),
            "XDG_DOCUMENTS_DIR": str(home / "Documents"),
            # No print queue may be seen: the report must land in the documents folder.
            "CUPS_SERVER": str(home / "no-cups-here.sock"),
            "DISPLAY": f":{self.display}",
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        })
        self.env = env
        # A French keyboard, as in the classroom: é, è, à and ç are keys of their own, so typing
        # them needs no keycode remapped for the moment of one key press, which the program may
        # read only after the map was put back (the letter is then lost).
        subprocess.run(["setxkbmap", "-layout", "fr"], env=env, check=True, timeout=10)
        openbox = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   preexec_fn=die_with_parent)
        self.procs.append(openbox)
        # openbox is ready when it owns the window manager selection.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                 capture_output=True, text=True, timeout=10)
            if "window id" in out.stdout:
                break
            time.sleep(0.1)
        else:
            raise Failure("openbox did not start")

    def stop(self):
        procs = ([self.program] if self.program else []) + list(reversed(self.procs))
        for proc in procs:
            if proc.poll() is None:
                proc.terminate()
        for proc in procs:
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(5)

    def start_program(self, output="olmaro-output.txt"):
        if getattr(self, "stdout", None):
            self.stdout.close()
        self.stdout = open(self.shots / output, "w")
        self.program = subprocess.Popen([str(self.olmaro)], env=self.env, stdout=self.stdout,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                        preexec_fn=die_with_parent)
        log(f"olmaro started, pid {self.program.pid}")

    # --- looking ----------------------------------------------------------------------------

    def xdo(self, *args, timeout=20, check_rc=True):
        out = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env,
                             capture_output=True, text=True, timeout=timeout)
        if check_rc and out.returncode != 0:
            raise Failure(f"xdotool {' '.join(map(str, args))}: {out.stderr.strip()}")
        return out.stdout.strip()

    def alive(self):
        return self.program is not None and self.program.poll() is None

    def windows(self):
        """The program's mapped top-level windows, as {window id: title}."""
        check(self.alive(), f"the program ended (exit {self.program.returncode})")
        ids = self.xdo("search", "--onlyvisible", "--pid", self.program.pid, check_rc=False).split()
        titles = {}
        for wid in ids:
            name = subprocess.run(["xdotool", "getwindowname", wid], env=self.env,
                                  capture_output=True, timeout=10)
            if name.returncode == 0:
                titles[wid] = name.stdout.decode("utf-8", "replace").rstrip("\n")
        return titles

    def wait_for(self, describe, predicate, timeout=30):
        """Waits until predicate(titles) gives a window id; returns it."""
        deadline = time.monotonic() + timeout
        last = {}
        while time.monotonic() < deadline:
            last = self.windows()
            found = predicate(last)
            if found:
                return found
            time.sleep(0.05)
        raise Failure(f"waited {timeout} s for {describe}; windows: {list(last.values())}")

    def wait_title(self, title, timeout=30, exclude=()):
        """A window whose title is exactly title (character for character)."""
        return self.wait_for(
            f"a window titled {title!r}",
            lambda ws: next((w for w, t in ws.items() if t == title and w not in exclude), None),
            timeout)

    def wait_new_window(self, known, timeout=30):
        """A window other than those in known; returns (id, title)."""
        wid = self.wait_for("a new window",
                            lambda ws: next((w for w in ws if w not in known), None), timeout)
        return wid, self.windows().get(wid, "")

    def wait_gone(self, wid, timeout=20):
        self.wait_for(f"window {wid} to close", lambda ws: wid not in ws or "gone", timeout)

    def title(self, wid):
        return self.windows().get(wid)

    def geometry(self, wid):
        """Root position and size of a window's inside, as xwininfo gives them (xdotool's own
        geometry is off by the frame under a window manager)."""
        out = subprocess.run(["xwininfo", "-id", wid], env=self.env, capture_output=True,
                             text=True, timeout=10, check=True).stdout

        def field(name):
            return int(re.search(rf"{name}:\s+(-?\d+)", out).group(1))

        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                field("Height"))

    def frame(self, wid):
        """Root position and size of a window with the frame the window manager put round it."""
        x, y, width, height = self.geometry(wid)
        out = subprocess.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], env=self.env,
                             capture_output=True, text=True, timeout=10).stdout
        found = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        left, right, top, bottom = (int(v) for v in found.groups()) if found else (0, 0, 0, 0)
        return x - left, y - top, width + left + right, height + top + bottom

    def shot(self, name):
        self.shot_no += 1
        path = self.shots / f"{self.shot_no:02d}-{name}.png"
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, timeout=30,
                       check=True, capture_output=True)
        return path

    def pixel(self, shot, x, y):
        """The colour at client position (x, y) in a screenshot."""
        rx, ry = self.origin[0] + x, self.origin[1] + y
        out = subprocess.run(["convert", str(shot), "-crop", f"1x1+{rx}+{ry}", "-depth", "8",
                              "txt:-"], capture_output=True, text=True, timeout=30, check=True)
        match = re.search(r"\((\d+),(\d+),(\d+)", out.stdout.splitlines()[-1])
        return tuple(int(v) for v in match.groups())

    def colours(self, shot, x, y, width, height):
        """The set of colours in a client rectangle of a screenshot."""
        rx, ry = self.origin[0] + x, self.origin[1] + y
        out = subprocess.run(["convert", str(shot), "-crop", f"{width}x{height}+{rx}+{ry}",
                              "-depth", "8", "txt:-"], capture_output=True, text=True, timeout=30,
                             check=True)
        return {tuple(int(v) for v in m.groups())
                for m in re.finditer(r"\((\d+),(\d+),(\d+)", out.stdout)}

    # --- acting -----------------------------------------------------------------------------

    def activate(self, wid):
        self.xdo("windowactivate", "--sync", wid, check_rc=False)
        self.xdo("windowfocus", "--sync", wid, check_rc=False)

    def key(self, *keys):
        self.xdo("key", "--clearmodifiers", "--delay", "60", *keys)

    def type(self, text):
        self.xdo("type", "--clearmodifiers", "--delay", "40", text)

    def click(self, x, y, double=False):
        rx, ry = self.origin[0] + x, self.origin[1] + y
        where = dict(line.split("=") for line in self.xdo("getmouselocation", "--shell").split())
        if (int(where["X"]), int(where["Y"])) != (rx, ry):  # --sync waits for a move that must come
            self.xdo("mousemove", "--sync", rx, ry)
        time.sleep(0.05)
        if double:
            self.xdo("click", "--repeat", "2", "--delay", "80", "1")
        else:
            self.xdo("click", "1")

    def click_control(self, name, dx=None, dy=None):
        left, top, width, height = CONTROLS[name]
        x = px(left) + (dx if dx is not None else px(width) // 2)
        y = px(top) + (dy if dy is not None else px(height) // 2)
        self.click(x, y)

    def answer_box(self, wid, text):
        """Replaces the preset answer of an input box with text and presses OK (Cancel for None)."""
        self.activate(wid)
        if text is None:
            self.key("Escape")
        else:
            self.key("ctrl+a", "BackSpace")
            if text:
                self.type(text)
            self.key("Return")
        self.wait_gone(wid)


def read_questions(path):
    """The questions of a question file as (text, choices, right choice), read independently of the
    program so that the test knows the right answers."""
    lines = path.read_bytes().decode("cp1252").replace("\r\n", "\n").replace("\r", "\n").split("\n")
    pos = 0

    def number():
        nonlocal pos
        value = int(lines[pos].split(",")[0].strip())
        pos += 1
        return value

    def line():
        nonlocal pos
        pos += 1
        return lines[pos - 1]

    questions = []
    for _ in range(number()):
        text = line()
        choices = [line() for _ in range(number())]
        questions.append((text, choices, number()))
    return questions


def number_text(n):
    return f" {n}" if n >= 0 else str(n)


def clock_caption(file_name, user):
    return re.compile(r"Olmaro: " + re.escape(file_name) + r" {7}\d\d:\d\d s {10}Utilisateur: "
                      + re.escape(user))


class Scenario:
    def __init__(self, desk):
        self.desk = desk
        self.main = None
        self.library = desk.home / "olmaro"

    def set_password(self):
        out = subprocess.run([str(self.desk.olmaro), "--set-teacher-password"],
                             input=PASSWORD + "\n", env=self.desk.env, capture_output=True,
                             text=True, timeout=60)
        check(out.returncode == 0, f"--set-teacher-password failed: {out.stdout}{out.stderr}")
        conf = self.desk.home / ".config/olmaro/olmaro.conf"
        check(conf.exists(), f"no settings file at {conf}")
        content = conf.read_text()
        check("teacherPasswordHash" in content and "argon2id" in content,
              "the settings hold no argon2id hash")
        check(PASSWORD not in content, "the password is stored in the clear")
        check(PASSWORD not in out.stdout + out.stderr, "the password was echoed")
        log("teacher password set")

    def sign_in(self, name, known=()):
        desk = self.desk
        box = desk.wait_title("Olmaro 3.0", timeout=60, exclude=known)
        desk.shot(f"signin-{name}")
        desk.answer_box(box, name)
        return box

    def find_main(self, user):
        desk = self.desk
        pattern = clock_caption("", user)
        if self.main is None:
            self.main = desk.wait_for(
                "the main window with its clock",
                lambda ws: next((w for w, t in ws.items() if t.startswith("Olmaro: ")), None))
        desk.wait_for(f"the clock caption for {user}",
                      lambda ws: self.main if re.fullmatch(
                          r"Olmaro: .* {7}\d\d:\d\d s {10}Utilisateur: " + re.escape(user),
                          ws.get(self.main, "")) else None)
        x, y, width, height = desk.geometry(self.main)
        menu = height - CLIENT_H
        check(width == CLIENT_W and 10 <= menu <= 60,
              f"main window {width}x{height}: expected a client area of {CLIENT_W}x{CLIENT_H}"
              " below the menu bar")
        desk.origin = (x, y + menu)
        return pattern

    def check_centred(self):
        """The window's frame, not only its inside, is centred on the screen; a frame taller than
        the screen keeps its title bar on it."""
        desk = self.desk
        sw, sh = desk.screen

        def expected(frame):
            x, y, w, h = frame
            ex, ey = (sw - w) // 2, (sh - h) // 2
            return max(ex, 0), max(ey, 0)

        deadline = time.monotonic() + 10
        while True:
            frame = desk.frame(self.main)
            ex, ey = expected(frame)
            if abs(frame[0] - ex) <= 1 and abs(frame[1] - ey) <= 1:
                break
            if time.monotonic() > deadline:
                raise Failure(f"the window's frame {frame[2]}x{frame[3]} lies at {frame[0]},"
                              f"{frame[1]} on a {sw}x{sh} screen; centred it would be at {ex},{ey}")
            time.sleep(0.1)
        check(frame[2] > CLIENT_W and frame[3] > CLIENT_H, f"no frame round the window: {frame}")
        log(f"frame {frame[2]}x{frame[3]} at {frame[0]},{frame[1]} on {sw}x{sh}: centred")

    def open_first_text(self, user):
        """Double-clicks the first text of the list; returns its name, read from the caption."""
        desk = self.desk
        desk.activate(self.main)
        left, top, _, _ = CONTROLS["File1"]
        desk.click(px(left) + 30, px(top) + 7, double=True)
        names = sorted(p.name for p in (self.library / "textes").iterdir() if p.is_file())

        def opened(ws):
            m = re.fullmatch(r"Olmaro: (.+?) {7}\d\d:\d\d s {10}Utilisateur: " + re.escape(user),
                             ws.get(self.main, ""))
            return m.group(1) if m and m.group(1) in names else None

        name = desk.wait_for("the opened text in the caption", opened)
        log(f"{user} opened {name}")
        return name

    def ask(self, q, count, user, answer, questions):
        """Clicks the question button, checks the box, answers; returns the verdict letter."""
        desk = self.desk
        desk.activate(self.main)
        before = set(desk.windows())
        desk.click_control("Question")
        title = f"Question n°{number_text(q)} de{number_text(count)}    Utilisateur: {user}"
        box = desk.wait_title(title, exclude=before)
        desk.shot(f"q{q}-box")
        desk.answer_box(box, answer)
        text, choices, right = questions[q - 1]
        try:  # the few answer forms this test types: "3", " 3 ", "3)", Cancel
            value = float(answer.strip().rstrip(")")) if answer else 0
        except ValueError:
            value = 0
        if value == right:
            return "V"
        if 1 <= value <= len(choices):
            return "F"
        return "?"

    def pupil_run(self):
        desk = self.desk
        self.sign_in(PUPIL)
        self.find_main(PUPIL)
        self.check_centred()
        # Moved away (as a drag or the window manager would), the window goes back.
        desk.xdo("windowmove", "--sync", self.main, 20, 30, check_rc=False)
        time.sleep(0.5)
        self.check_centred()
        log("moved away, the window went back to its place")
        self.find_main(PUPIL)  # the client area's place, once centred
        shot = desk.shot("pupil-signed-in")
        check(desk.pixel(shot, *CANVAS_SPOT) == LIGHT_BLUE, "the canvas is not light blue after"
              f" the sign-in: {desk.pixel(shot, *CANVAS_SPOT)}")

        name = self.open_first_text(PUPIL)
        desk.shot("text-opened")
        qst = self.library / "textes/qcm" / (name[:-4] + ".qst")
        questions = read_questions(qst)
        count = len(questions)
        check(count >= 3, f"{qst.name} has {count} questions; the run needs at least 3")

        # Question 1: first a number no choice has, then the right one with blanks around it.
        # Question 2: a wrong choice. Question 3: Cancel, then right with a closing parenthesis.
        # The rest: right.
        plan = []
        for q, (_, choices, right) in enumerate(questions, 1):
            wrong = 1 if right != 1 else 2
            if q == 1:
                plan += [(q, str(len(choices) + 1)), (q, f" {right} ")]
            elif q == 2:
                plan += [(q, str(wrong))]
            elif q == 3:
                plan += [(q, None), (q, f"{right})")]
            else:
                plan += [(q, str(right))]
        follow_up = ""
        for step, (q, answer) in enumerate(plan):
            if step == 3:
                self.leaving_mid_run_asked()
            verdict = self.ask(q, count, PUPIL, answer, questions)
            follow_up += verdict
            time.sleep(0.3)
            shot = desk.shot(f"q{q}-{'VF?'.index(verdict)}-{verdict.replace('?', 'invalid')}")
            canvas = desk.pixel(shot, *CANVAS_SPOT)
            check(canvas == BLACK, f"question {q}: the feedback canvas is {canvas}, not black")
            # The faces' place: a yellow face after a right answer, a red one after a wrong one,
            # none after an invalid answer or once the last question has its answer.
            face = desk.colours(shot, px(1920), px(3600), 24, 22)
            yellow = any(r > 200 and g > 200 and b < 80 for r, g, b in face)
            red = any(r > 200 and g < 80 and b < 80 for r, g, b in face)
            last = step == len(plan) - 1
            if verdict == "?" or last:
                check(face == {BLACK}, f"question {q}: a picture shows after '{verdict}'")
            elif verdict == "V":
                check(yellow and not red, f"question {q}: no smiling yellow face after 'V'")
            else:
                check(red and not yellow, f"question {q}: no frowning red face after 'F'")
        right = follow_up.count("V")
        log(f"answers judged {follow_up}")

        # fin, then the box that ends the run.
        desk.activate(self.main)
        before = set(desk.windows())
        desk.click_control("fin")
        box = desk.wait_title("Fin de questionnaire", exclude=before)
        desk.shot("travail-termine")
        desk.activate(box)
        desk.key("Return")
        desk.wait_gone(box)
        shot = desk.shot("end-screen")
        check(desk.pixel(shot, *CANVAS_SPOT) == BLUE, "the end screen is not dark blue")

        # Imprimer > Résultats, with no printer: a PDF in the documents folder, and a box saying so.
        desk.activate(self.main)
        before = set(desk.windows())
        desk.key("alt+i")
        time.sleep(0.3)
        desk.shot("menu-imprimer")
        desk.key("Return")
        box, title = desk.wait_new_window(before)
        desk.shot("report-written")
        log(f"after printing: a box titled {title!r}")
        desk.activate(box)
        desk.key("Return")
        desk.wait_gone(box)
        pdfs = list((desk.home / "Documents/Olmaro").glob("*.pdf"))
        check(len(pdfs) == 1, f"expected one report PDF, found {pdfs}")
        text = subprocess.run(["pdftotext", "-layout", str(pdfs[0]), "-"], capture_output=True,
                              timeout=30, check=True).stdout.decode("utf-8")
        (desk.shots / "report.txt").write_text(text)
        flat = re.sub(r"[ \t]+", " ", text)
        errors = count - right
        expected = [
            "Olmaro:",
            f"Texte: {name}",
            f"{count} questions",
            "Résultats de:",
            PUPIL,
            "Temps de travail: ",
            f"Réponses justes: {right} sur {count}",
            f"Erreurs: {errors}",
            f"Divers: {len(follow_up) - count}",
            f"Réussite: {100 * right // count} %",
            "V=juste F=faux ?=autre",
            follow_up,
            "_" * 28,
        ]
        for item in expected:
            check(item in flat, f"the report lacks {item!r}:\n{text}")
        check(re.search(r"\d\d-\d\d-\d{4} +\d\d:\d\d:\d\d", text), "no date and time line")
        log("report read back from the PDF")

    def leaving_mid_run_asked(self):
        """Mid-run, closing the window (Alt+F4, through the window manager) and F12 ask the child
        first; « Non » (Return, the default; Escape) keeps the run as it was. Typing into the text
        leaves it as it was."""
        desk = self.desk
        for how, key, answer in (("close", "alt+F4", "Return"), ("F12", "F12", "Escape")):
            known = set(desk.windows())
            desk.activate(self.main)
            desk.key(key)
            box, title = desk.wait_new_window(known, timeout=10)
            check(title == "Olmaro 3", f"{how} mid-run showed a box titled {title!r}")
            desk.shot(f"leave-mid-run-{how}")
            desk.activate(box)
            desk.key(answer)
            desk.wait_gone(box)
            time.sleep(0.3)
            check(desk.alive() and self.main in desk.windows(),
                  f"« Non » after {how} mid-run did not keep the window")
        log("closing and F12 mid-run asked the child; « Non » kept the run")
        # The story cannot be typed into: letters, Space and Enter pressed « to go on ».
        left, top, width, height = CONTROLS["Text1"]
        desk.activate(self.main)
        desk.click(px(left) + 40, px(top) + 12)
        desk.key("Tab")  # the focus elsewhere: no cursor in the picture
        time.sleep(0.3)
        shot = desk.shot("text-before-typing")
        desk.click(px(left) + 40, px(top) + 12)
        desk.type("zz ")
        desk.key("Return", "BackSpace", "Delete")
        desk.key("Tab")  # the focus elsewhere: no cursor in the picture
        time.sleep(0.3)
        after = desk.shot("text-after-typing")
        region = (px(left) + 2, px(top) + 2, px(width) - 24, px(height) - 4)
        check(self.region_pixels(shot, *region) == self.region_pixels(after, *region),
              "the pupil's typing changed the text")
        log("the pupil's typing left the text as it was")

    def region_pixels(self, shot, x, y, width, height):
        desk = self.desk
        rx, ry = desk.origin[0] + x, desk.origin[1] + y
        return subprocess.run(["convert", str(shot), "-crop", f"{width}x{height}+{rx}+{ry}",
                               "-depth", "8", "rgb:-"], capture_output=True, timeout=30,
                              check=True).stdout

    def interrupted_run_then_teacher(self):
        desk = self.desk
        # « Élève suivant » on the end screen: the next pupil, at once.
        desk.activate(self.main)
        shot = desk.shot("end-screen-hand-over")
        check(desk.pixel(shot, *CANVAS_SPOT) == BLUE, "the end screen is not dark blue")
        desk.click(*NEXT_PUPIL)
        self.sign_in(SECOND_PUPIL)
        self.find_main(SECOND_PUPIL)
        name = self.open_first_text(SECOND_PUPIL)
        questions = read_questions(self.library / "textes/qcm" / (name[:-4] + ".qst"))
        self.ask(1, len(questions), SECOND_PUPIL, str(questions[0][2]), questions)
        desk.shot("second-pupil-mid-run")

        # F1 in the middle of the run asks the child first; « Oui »: the sign-in box comes back
        # and the teacher signs in.
        desk.activate(self.main)
        before = set(desk.windows())
        desk.key("F1")
        asked = desk.wait_title("Olmaro 3", exclude=before)
        desk.shot("f1-mid-run-asked")
        confirm_leaving(desk, asked)
        box = desk.wait_title("Olmaro 3.0", exclude=before)
        desk.shot("f1-mid-run")
        desk.answer_box(box, TEACHER)
        pw_box, pw_title = desk.wait_new_window(before | {box})
        desk.shot("teacher-password-box")
        log(f"password box titled {pw_title!r}")
        desk.answer_box(pw_box, PASSWORD)
        greeting = desk.wait_title("Olmaro: édition", exclude=before)
        desk.shot("teacher-greeting")
        desk.activate(greeting)
        desk.key("Return")
        desk.wait_gone(greeting)
        # Then what pupils met since the start: Léa's sheet saved with no printer, and where.
        told = desk.wait_title("Olmaro: édition", exclude=before | {greeting})
        desk.shot("teacher-told-what-pupils-met")
        desk.activate(told)
        desk.key("Return")
        desk.wait_gone(told)
        self.find_main(TEACHER)
        shot = desk.shot("teacher-signed-in")
        check(desk.pixel(shot, *CANVAS_SPOT) == LIGHT_BLUE, "no light blue canvas for the teacher")
        check(desk.colours(shot, px(0) + 200, px(720) + 250, 40, 40) == {(255, 255, 255)},
              "the file list does not show after the teacher signed in")

    def teacher_edit(self):
        desk = self.desk
        # Fichier > Parcourir, éditer.
        desk.activate(self.main)
        desk.key("alt+f")
        time.sleep(0.3)
        desk.key("p")
        time.sleep(0.5)
        desk.shot("edit-mode")

        # Dir1: open the qcm folder below the texts folder (a double click on its row).
        target = self.library / "textes/qcm"
        qst_names = sorted(p.name for p in target.iterdir() if p.is_file())
        before = set(desk.windows())
        opened = self.open_in_dir_list("qcm", qst_names)
        path = target / opened
        original = path.read_bytes()
        check(b"\r\n" in original and b"\n" not in original.replace(b"\r\n", b""),
              f"{opened} is not written with CRLF line ends")
        # A question file opens in the question editor, a window of its own.
        editor = desk.wait_title(f"Questions : {opened}", exclude=before)
        desk.shot("question-editor")

        # Its text tab (Alt+X), the text box after the tab bar: change the second line (the first
        # question's text), adding " (modifié)" at its end, and save with Ctrl+S.
        desk.activate(editor)
        desk.key("alt+x")
        time.sleep(0.3)
        desk.key("Tab")
        desk.key("ctrl+Home", "Down", "End")
        desk.type(" (modifié)")
        time.sleep(0.3)
        desk.shot("question-file-edited")
        before = set(desk.windows())
        desk.key("ctrl+s")
        # A box after saving would be a complaint about the file; none is expected here.
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            extra = {w: t for w, t in desk.windows().items() if w not in before}
            check(not extra, f"a box appeared after saving: {list(extra.values())}")
            time.sleep(0.1)
        desk.shot("question-file-saved")
        desk.activate(editor)
        desk.key("alt+F4")
        desk.wait_gone(editor)

        lines = original.split(b"\r\n")
        lines[1] = lines[1] + " (modifié)".encode("cp1252")
        expected = b"\r\n".join(lines)
        after = path.read_bytes()
        check(after == expected, f"{opened} on disk is not the original with exactly the one change:"
              f"\nexpected {expected[:200]!r}\nfound    {after[:200]!r}")
        log(f"saved {opened}: exactly the one change, in Windows-1252 with CRLF")
        self.edited_path = path

    def unsaved_edits_asked(self):
        """Edits not yet saved: closing the window (Alt+F4, through the window manager) and F12 ask
        first. Annuler keeps the program and the edits; Enregistrer saves them and the program
        ends."""
        desk = self.desk
        path = self.edited_path
        saved = path.read_bytes()
        left, top, _, _ = CONTROLS["Text1"]
        desk.activate(self.main)
        desk.click(px(left) + 40, px(top) + 40)
        desk.key("ctrl+End")
        desk.type("Fin.")
        time.sleep(0.3)
        for how, key in (("close", "alt+F4"), ("F12", "F12")):
            known = set(desk.windows())
            desk.activate(self.main)
            desk.key(key)
            box, title = desk.wait_new_window(known, timeout=10)
            check(title == "Olmaro: sauvegarde", f"{how} with unsaved edits showed {title!r}")
            desk.shot(f"unsaved-edits-{how}")
            desk.activate(box)
            desk.key("Escape")  # Annuler
            desk.wait_gone(box)
            time.sleep(0.3)
            check(desk.alive() and self.main in desk.windows(),
                  f"Annuler after {how} did not keep the window")
            check(path.read_bytes() == saved, f"Annuler after {how} wrote the file")
        log("closing and F12 asked about the unsaved edit; Annuler kept the window and the edit")
        known = set(desk.windows())
        desk.activate(self.main)
        desk.key("F12")
        box, _ = desk.wait_new_window(known, timeout=10)
        desk.activate(box)
        desk.key("Return")  # Enregistrer, the default button
        try:
            rc = desk.program.wait(20)
        except subprocess.TimeoutExpired:
            raise Failure("F12, then Enregistrer, did not end the program within 20 s")
        check(rc == 0, f"the program ended with exit code {rc}")
        after = path.read_bytes()
        check(after == saved + b"Fin.\r\n",
              f"Enregistrer on F12 did not save the edit: found {after[-60:]!r}")
        log("F12, then Enregistrer, saved the edit and ended the program")

    def missing_library(self):
        """Started again with libraryRoot on a share that did not mount: each sign-in names the
        folder, the file list stays empty and nothing is created (neither the folder nor its
        parents, and no samples). Once the share is there, the next F1 finds its texts."""
        desk = self.desk
        share = desk.home / "partage"
        root = share / "olmaro"
        conf = desk.home / ".config/olmaro/olmaro.conf"
        text = conf.read_text()
        check("[General]\n" in text, f"no [General] group in {conf}")
        conf.write_text(text.replace("[General]\n", f"[General]\nlibraryRoot={root}\n", 1))
        self.main = None
        desk.start_program("olmaro-output-missing-library.txt")

        def signed_in_with_message(user):
            self.sign_in(user)
            box = desk.wait_title("Olmaro: bibliothèque", timeout=20)
            shot = desk.shot(f"missing-library-{user}")
            desk.activate(box)
            desk.key("Return")
            desk.wait_gone(box)
            return shot

        signed_in_with_message(PUPIL)
        self.find_main(PUPIL)
        check(not share.exists(), f"{share} was created for a library that is not there")
        left, top, width, height = CONTROLS["File1"]
        shot = desk.shot("missing-library-empty-list")
        check(desk.colours(shot, px(left) + 4, px(top) + 4, px(width) - 24, px(height) - 8)
              == {(255, 255, 255)}, "the file list is not empty without a library")
        desk.activate(self.main)
        desk.key("F1")
        signed_in_with_message(SECOND_PUPIL)
        self.find_main(SECOND_PUPIL)
        check(not share.exists(), f"{share} was created at the second sign-in")
        log("a configured library that is missing: named at each sign-in, empty list, "
            "nothing created")

        # The share comes: the next sign-in finds its text, with no message.
        (root / "textes/qcm").mkdir(parents=True)
        (root / "textes/abeille.txt").write_bytes(b"L'abeille butine les fleurs du jardin.\r\n")
        (root / "textes/qcm/abeille.qst").write_bytes(
            b"1\r\nQue fait l'abeille ?\r\n2\r\nElle dort.\r\nElle butine.\r\n2\r\n")
        desk.activate(self.main)
        known = set(desk.windows())
        desk.key("F1")
        self.sign_in(PUPIL, known)
        self.find_main(PUPIL)
        time.sleep(0.5)
        check("Olmaro: bibliothèque" not in desk.windows().values(),
              "the library was named missing once it was there")
        self.library = root
        name = self.open_first_text(PUPIL)
        check(name == "abeille.txt", f"the share's text is not the one listed: {name}")
        desk.shot("missing-library-found")
        log("once the library was there, F1 found its text")
        self.quit()

    def teacher_workshop(self):
        """A new exercise: its text written and saved, two questions filled in the editor with
        the keyboard; then a pupil signs in and answers them."""
        desk = self.desk
        title = "Le chat botté"
        desk.activate(self.main)
        before = set(desk.windows())
        desk.key("alt+f")
        time.sleep(0.3)
        desk.key("n")  # « Nouvel exercice... »
        box = desk.wait_title("Olmaro: nouvel exercice", exclude=before)
        desk.shot("new-exercise-title")
        desk.answer_box(box, title)
        text = self.library / "textes" / f"{title}.txt"
        qst = self.library / "textes/qcm" / f"{title}.qst"
        desk.wait_for("the new exercise's files",
                      lambda ws: "made" if text.exists() and qst.exists() else None, timeout=10)
        check(text.read_bytes() == f"{title}\r\n".encode("cp1252"),
              f"the new text holds {text.read_bytes()!r}")
        check(qst.read_bytes() == b"0\r\n", f"the new question file holds {qst.read_bytes()!r}")
        time.sleep(0.5)
        desk.shot("new-exercise-opened")

        # The story, typed at the end of the text and saved.
        desk.activate(self.main)
        left, top, width, height = CONTROLS["Text1"]
        desk.click(px(left) + 40, px(top) + 40)
        desk.key("ctrl+End")
        story = "Un meunier laisse un chat à son fils. Le chat demande des bottes."
        desk.type(story)
        desk.key("Return")
        desk.key("alt+f")
        time.sleep(0.3)
        desk.key("s")
        expected_text = f"{title}\r\n{story}\r\n".encode("cp1252")
        desk.wait_for("the story saved",
                      lambda ws: "saved" if text.read_bytes() == expected_text else None,
                      timeout=10)
        desk.shot("new-exercise-text-saved")

        # « Questions de ce texte »: the editor, driven with the keyboard only.
        before = set(desk.windows())
        desk.key("alt+f")
        time.sleep(0.3)
        desk.key("u")  # « Questions de ce texte »
        editor = desk.wait_title(f"Questions : {title}.qst", exclude=before)
        desk.activate(editor)
        time.sleep(0.3)
        # Alt+N adds a question and puts the cursor in its text; Tab goes to the first choice's
        # round button, then its text, then the second button and text; Space checks a button.
        for question, choices, right in (
                ("Qui reçoit le chat ?", ["Le fils du meunier", "Le roi"], 1),
                ("Que demande le chat ?", ["Un chapeau", "Des bottes"], 2)):
            desk.key("alt+n")
            time.sleep(0.4)
            desk.type(question)
            for number, choice in enumerate(choices, 1):
                desk.key("Tab")
                if number == right:
                    desk.key("space")
                desk.key("Tab")
                desk.type(choice)
            time.sleep(0.2)
        desk.shot("editor-filled")
        desk.key("ctrl+s")
        expected = ("2\r\nQui reçoit le chat ?\r\n2\r\nLe fils du meunier\r\nLe roi\r\n1\r\n"
                    "Que demande le chat ?\r\n2\r\nUn chapeau\r\nDes bottes\r\n2\r\n"
                    ).encode("cp1252")
        try:
            desk.wait_for("the questions saved",
                          lambda ws: "saved" if qst.read_bytes() == expected else None,
                          timeout=10)
        except Failure:
            raise Failure(f"the question file holds {qst.read_bytes()!r}, not {expected!r}")
        desk.shot("editor-saved")
        log("new exercise made and its two questions saved from the editor")
        self.editor_placed_and_import_keeps_the_clock(editor)

        # A question left without its text is not saved: the program's own box says why.
        before = set(desk.windows())
        desk.key("alt+n")
        time.sleep(0.4)
        desk.key("ctrl+s")
        told = desk.wait_title("Olmaro: questions", exclude=before)
        desk.shot("editor-not-saved")
        desk.activate(told)
        desk.key("Return")
        desk.wait_gone(told)
        check(qst.read_bytes() == expected, "a question without its text was saved")
        # Closed with that change, the editor asks as the main window does: Escape is Annuler and
        # keeps it open, « Ne pas enregistrer » closes it.
        desk.activate(editor)
        before = set(desk.windows())
        desk.key("alt+F4")
        asked = desk.wait_title("Olmaro: questions", exclude=before)
        desk.shot("editor-close-asked")
        desk.activate(asked)
        desk.key("Escape")
        desk.wait_gone(asked)
        time.sleep(0.3)
        check(editor in desk.windows(), "Escape on the closing question closed the editor")
        desk.activate(editor)
        before = set(desk.windows())
        desk.key("alt+F4")
        asked = desk.wait_title("Olmaro: questions", exclude=before)
        desk.activate(asked)
        desk.key("Tab", "space")  # from Enregistrer to « Ne pas enregistrer »
        desk.wait_gone(editor)
        check(qst.read_bytes() == expected, "closing the editor without saving changed the file")
        log("the editor's boxes: a question without text not saved, closing asked first")

        # A new exercise is a draft until the teacher publishes it: « Fichier » › « Publier ».
        side = self.library / "textes/qcm" / f"{title}.exercice.json"
        check(b'"brouillon": true' in side.read_bytes(), f"the new exercise is no draft: {side}")
        desk.activate(self.main)
        before = set(desk.windows())
        desk.key("alt+f")
        time.sleep(0.3)
        desk.key("b")  # « Publier »
        told = desk.wait_title("Olmaro: publier", exclude=before)
        desk.shot("new-exercise-published")
        desk.activate(told)
        desk.key("Return")
        desk.wait_gone(told)
        check(b"brouillon" not in side.read_bytes(), f"the exercise was not published: {side}")
        log("the new exercise published for pupils")
        # The text stays open in the text box for the next step's unsaved edit.
        self.edited_path = text
        self.new_exercise = (title, qst)

    def clock_during(self, act, until, what, seconds=30):
        """Runs act, then logs the main window's caption every 0.1 s until until(titles) gives a
        window; the caption's clock must never stand still for 2 s meanwhile (the window keeps
        painting). Returns until's window."""
        desk = self.desk
        samples = []
        done = threading.Event()

        def sample():
            while not done.is_set():
                name = subprocess.run(["xdotool", "getwindowname", self.main], env=desk.env,
                                      capture_output=True, timeout=10)
                samples.append((time.monotonic(), name.stdout.decode("utf-8", "replace")))
                time.sleep(0.1)

        sampler = threading.Thread(target=sample, daemon=True)
        sampler.start()
        started = time.monotonic()
        try:
            act()
            found = desk.wait_for(what, until, timeout=seconds)
            time.sleep(1.2)
        finally:
            done.set()
            sampler.join()
        clocks = [(t, m.group(1)) for t, name in samples
                  if (m := re.search(r"(\d\d:\d\d) s", name))]
        check(clocks, f"no clock in the caption during {what}: {samples[:3]}")
        changes = [clocks[0][0]] + [t for (t, c), (_, before) in zip(clocks[1:], clocks)
                                    if c != before] + [clocks[-1][0]]
        longest = max(b - a for a, b in zip(changes, changes[1:]))
        log(f"{what}: {len(clocks)} captions over {time.monotonic() - started:.1f} s, the clock "
            f"stood still at most {longest:.2f} s")
        check(longest < 2.0, f"the clock stood still {longest:.1f} s during {what}")
        return found

    def editor_placed_and_import_keeps_the_clock(self, editor):
        """The editor lies centred on the main window and wholly on the screen; importing a bank
        of 1.6 MB of HTML texts keeps the main window's clock going, and every question left out
        is listed in a box of its own."""
        desk = self.desk
        ex, ey, ew, eh = desk.frame(editor)
        mx, my, mw, mh = desk.frame(self.main)
        sw, sh = desk.screen
        check(ex >= 0 and ey >= 0 and ex + ew <= sw and ey + eh <= sh,
              f"the editor at {ex},{ey} {ew}x{eh} is not wholly on the {sw}x{sh} screen")
        check(abs((ex + ew / 2) - (mx + mw / 2)) <= 40 and abs((ey + eh / 2) - (my + mh / 2)) <= 40,
              f"the editor at {ex},{ey} {ew}x{eh} is not centred on the main window at "
              f"{mx},{my} {mw}x{mh}")
        bank = self.desk.home / "banque-html.gift"
        bank.write_bytes(b"".join(b"::Q%d:: [html]" % q + b"&" * 80000 + b" {~a ~b}\n\n"
                                  for q in range(1, 21)))
        desk.activate(editor)
        before = set(desk.windows())
        desk.key("alt+i")  # « Importer des questions... »
        chooser = desk.wait_title("Importer des questions", exclude=before)
        desk.activate(chooser)
        time.sleep(0.3)

        def act():
            desk.type(str(bank))
            desk.key("Return")

        report = self.clock_during(
            act, lambda ws: next((w for w, t in ws.items()
                                  if t == "Olmaro: questions" and w not in before), None),
            "the import of a 1.6 MB HTML bank")
        desk.shot("editor-import-report")
        desk.activate(report)
        desk.key("Return")
        desk.wait_gone(report)

    def pupil_answers_new_exercise(self):
        """The program started again: a pupil opens the new text, the last of the list, and
        answers both questions right."""
        desk = self.desk
        title, qst = self.new_exercise
        self.main = None
        desk.start_program("olmaro-output-new-exercise.txt")
        pupil = "Zoé"
        self.sign_in(pupil)
        self.find_main(pupil)
        desk.activate(self.main)
        f_left, f_top, _, _ = CONTROLS["File1"]
        desk.click(px(f_left) + 30, px(f_top) + 7)
        desk.key("End", "Return")
        desk.wait_for("the new text opened", lambda ws: self.main if re.fullmatch(
            r"Olmaro: " + re.escape(f"{title}.txt") + r" {7}\d\d:\d\d s {10}Utilisateur: " +
            re.escape(pupil), ws.get(self.main, "")) else None)
        desk.shot("pupil-new-exercise")
        questions = read_questions(qst)
        follow_up = "".join(self.ask(q, 2, pupil, str(questions[q - 1][2]), questions)
                            for q in (1, 2))
        check(follow_up == "VV", f"the pupil's answers were judged {follow_up}")
        desk.activate(self.main)
        before = set(desk.windows())
        desk.click_control("fin")
        box = desk.wait_title("Fin de questionnaire", exclude=before)
        desk.shot("pupil-new-exercise-done")
        desk.activate(box)
        desk.key("Return")
        desk.wait_gone(box)
        log("a pupil answered the new exercise: VV")
        self.quit()

    def open_in_dir_list(self, folder, file_names):
        """Chooses folder in Dir1 (the last entry below the texts folder: its only subfolder), then
        double-clicks the first file that File1 lists; returns that file's name."""
        desk = self.desk
        left, top, _, _ = CONTROLS["Dir1"]
        desk.click(px(left) + 30, px(top) + 7)  # focus the list on its first entry
        desk.key("End", "Return")  # the folder list's way to choose an entry, as a double click
        time.sleep(0.5)
        desk.shot(f"dir1-{folder}")
        f_left, f_top, _, _ = CONTROLS["File1"]
        desk.click(px(f_left) + 30, px(f_top) + 7, double=True)

        def opened(ws):
            m = re.fullmatch(r"Olmaro: (.+?) {7}\d\d:\d\d s {10}Utilisateur: " +
                             re.escape(TEACHER), ws.get(self.main, ""))
            return m.group(1) if m and m.group(1) in file_names else None

        return desk.wait_for(f"a file of {folder} opened in edit mode", opened, timeout=10)

    def quit(self):
        """F12 as the teacher, nothing left unsaved: the program ends at once."""
        desk = self.desk
        desk.activate(self.main)
        desk.key("F12")
        try:
            rc = desk.program.wait(20)
        except subprocess.TimeoutExpired:
            raise Failure("F12 did not end the program within 20 s")
        check(rc == 0, f"the program ended with exit code {rc}")
        log("F12 ended the program")


LONG_CHOICES = [
    "Pour construire un barrage qui retient l'eau et fait monter le niveau de la rivière autour "
    "de sa hutte, afin que l'entrée reste cachée sous l'eau",
    "Parce qu'il aime ronger le bois très dur des vieux chênes et qu'il veut user ses dents qui "
    "ne s'arrêtent jamais de pousser pendant toute sa vie",
    "Pour se faire une provision d'écorce et de jeunes branches qu'il mangera pendant l'hiver, "
    "quand la rivière sera couverte de glace",
]


def confirm_leaving(desk, box):
    """« Oui » in the box that asks whether to leave a run under way: « Non » has the focus."""
    desk.activate(box)
    desk.key("shift+Tab", "space")
    desk.wait_gone(box)


def screen_run(olmaro, shots, screen):
    """A pupil, then the teacher, on a screen of another size: the window centred in its frame, a
    question box, the password box and the teacher's greeting that fit the screen, then F12."""
    with tempfile.TemporaryDirectory(prefix="olmaro-gui-") as tmp:
        desk = Desktop(olmaro, shots, Path(tmp), screen)
        desk.shot_no = 100 * screen[0] // 100
        try:
            desk.start()
            scenario = Scenario(desk)
            scenario.set_password()
            # The window at its own size, so that its controls lie where this test clicks; the
            # zoom of large screens has its own test.
            conf = desk.home / ".config/olmaro/olmaro.conf"
            text = conf.read_text()
            conf.write_text(text.replace("[General]\n", "[General]\nscale=1\n", 1)
                            if "[General]\n" in text else "[General]\nscale=1\n" + text)
            # A library of one text whose first question has three long choices (1,800 pixels
            # wide on one line), the second four short ones.
            (scenario.library / "textes/qcm").mkdir(parents=True)
            (scenario.library / "textes/castor.txt").write_bytes(
                "Le castor construit sa hutte au bord de la rivière.\r\n".encode("cp1252"))
            (scenario.library / "textes/qcm/castor.qst").write_bytes("\r\n".join([
                "3", "Pourquoi le castor coupe-t-il des arbres au bord de la rivière ?", "3",
                LONG_CHOICES[0], LONG_CHOICES[1], LONG_CHOICES[2], "2",
                "Où vit le castor ?", "4", "Dans la forêt", "Près de l'eau", "En ville",
                "Sous la terre", "2",
                "Que mange le castor ?", "2", "De l'écorce", "Des poissons", "1", ""]
            ).encode("cp1252"))
            desk.start_program(f"olmaro-output-{screen[0]}x{screen[1]}.txt")
            scenario.sign_in(PUPIL)
            scenario.find_main(PUPIL)
            scenario.check_centred()
            scenario.find_main(PUPIL)
            name = scenario.open_first_text(PUPIL)
            questions = read_questions(scenario.library / "textes/qcm" / (name[:-4] + ".qst"))

            def on_screen(what, wid):
                x, y, w, h = desk.frame(wid)
                check(x >= 0 and y >= 0 and x + w <= screen[0] and y + h <= screen[1],
                      f"{what} {w}x{h} at {x},{y} runs off the {screen[0]}x{screen[1]} screen")

            desk.activate(scenario.main)
            before = set(desk.windows())
            desk.click_control("Question")
            box = desk.wait_for("the question box",
                                lambda ws: next((w for w, t in ws.items()
                                                 if t.startswith("Question n°") and w not in before),
                                                None))
            time.sleep(0.3)
            desk.shot(f"{screen[0]}x{screen[1]}-question-box")
            on_screen("the question box", box)
            first = desk.frame(box)
            desk.answer_box(box, str(questions[0][2]))

            # The next question's box: at the same place, as wide, though its choices are short.
            desk.activate(scenario.main)
            before = set(desk.windows())
            desk.click_control("Question")
            box = desk.wait_title(f"Question n°{number_text(2)} de{number_text(3)}    "
                                  f"Utilisateur: {PUPIL}", exclude=before)
            time.sleep(0.3)
            desk.shot(f"{screen[0]}x{screen[1]}-second-question-box")
            on_screen("the second question box", box)
            second = desk.frame(box)
            check(second[:3] == first[:3], f"the answer box moved or changed its width from "
                  f"{first} to {second}")
            desk.answer_box(box, str(questions[1][2]))

            desk.activate(scenario.main)
            before = set(desk.windows())
            desk.key("F1")
            confirm_leaving(desk, desk.wait_title("Olmaro 3", exclude=before))
            box = desk.wait_title("Olmaro 3.0", exclude=before)
            desk.answer_box(box, TEACHER)
            pw_box, _ = desk.wait_new_window(before | {box})
            time.sleep(0.3)
            desk.shot(f"{screen[0]}x{screen[1]}-password-box")
            on_screen("the password box", pw_box)
            desk.answer_box(pw_box, PASSWORD)
            greeting = desk.wait_title("Olmaro: édition", exclude=before)
            time.sleep(0.3)
            desk.shot(f"{screen[0]}x{screen[1]}-teacher-greeting")
            on_screen("the teacher's greeting", greeting)
            desk.activate(greeting)
            desk.key("Return")
            desk.wait_gone(greeting)
            scenario.find_main(TEACHER)
            scenario.check_centred()
            desk.shot(f"{screen[0]}x{screen[1]}-teacher-signed-in")
            scenario.quit()
        finally:
            desk.stop()
            if getattr(desk, "stdout", None):
                desk.stdout.close()


def run_guarded(shots, desks, body, cleanup=None, seconds=OVERALL_SECONDS):
    """Runs body() under an alarm of seconds, a signal failing it. On a failure, a picture of each
    of desks (a list body may fill) that has a display, where the pictures are, and 1; whatever
    happens, the desks stopped and cleanup() run; 0 when body returns."""
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGALRM):
        signal.signal(signum, fail_on_signal)
    signal.alarm(seconds)
    try:
        body()
    except (Failure, subprocess.TimeoutExpired, subprocess.CalledProcessError) as error:
        for desk in desks:
            try:
                if desk.display:
                    desk.shot("failure")
            except Exception:
                pass
        print(f"FAILED: {error}")
        print(f"screenshots in {shots}")
        return 1
    finally:
        signal.alarm(0)
        for desk in desks:
            desk.stop()
            if getattr(desk, "stdout", None):
                desk.stdout.close()
        if cleanup:
            cleanup()
    print(f"PASSED; screenshots in {shots}")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--olmaro", required=True, type=Path)
    parser.add_argument("--shots", required=True, type=Path)
    args = parser.parse_args()
    missing = [t for t in ("Xvfb", "xdotool", "openbox", "setxkbmap", "xprop", "xwininfo", "import", "convert",
                                 "pdftotext")
               if shutil.which(t) is None]
    if missing:
        print(f"SKIPPED: the real-window test needs {', '.join(missing)} (run tools/deps.sh)")
        return SKIP
    if shutil.which("Xvfb") and not args.olmaro.exists():
        print(f"no program at {args.olmaro}")
        return 1
    shutil.rmtree(args.shots, ignore_errors=True)
    args.shots.mkdir(parents=True)

    with tempfile.TemporaryDirectory(prefix="olmaro-gui-") as tmp:
        desk = Desktop(args.olmaro.resolve(), args.shots, Path(tmp))

        def scenarios():
            desk.start()
            scenario = Scenario(desk)
            scenario.set_password()
            desk.start_program()
            scenario.pupil_run()
            scenario.interrupted_run_then_teacher()
            scenario.teacher_edit()
            scenario.teacher_workshop()
            scenario.unsaved_edits_asked()
            scenario.pupil_answers_new_exercise()
            scenario.missing_library()
            desk.stop()
            desk.stdout.close()
            desk.stdout = None
            for screen in ((800, 600), (1280, 1024), (1920, 1080)):
                screen_run(args.olmaro.resolve(), args.shots, screen)
                log(f"{screen[0]}x{screen[1]}: centred, the boxes of pupil and teacher on the screen")

        return run_guarded(args.shots, [desk], scenarios)


if __name__ == "__main__":
    sys.exit(main())
