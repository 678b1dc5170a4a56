#!/usr/bin/env python3
"""A blind pupil's run, heard through the real screen reader.

Starts, on an Xvfb of its own with openbox and a French keyboard, what a pupil's desktop runs: a
session bus, the accessibility bus (started through the session bus), a sound server with a null
sink, the speech server with espeak-ng, and the screen reader Orca, which writes each utterance
to its debug log (`SPEECH OUTPUT: '…'`). Then, keyboard only, as a pupil who cannot see:

- signs in (the sign-in box is read once), Tab to the file list (its current item is read),
  Enter opens the text (focus goes to the text);
- Tab to « Questions », Space: an answer that names no choice (9), then ↓ and Enter for a wrong
  answer, then the next question right with ↓ and Enter; each verdict is heard without asking,
  and so are the follow-up letters and the score when they change; after each answer the
  keyboard is back on the button for the next question (Space again);
- Space on « Fin »: « Fin de questionnaire » with « Travail terminé. », then the end
  screen's score, heard;
- F1, the teacher signs in: no character of the password is heard or reaches the accessibility
  bus, each key typed reaches it as one mask character, and its field is a password text;
- the teacher browses by keyboard: the file list says its current file, Enter opens it and the
  keyboard goes to the text; « Ouverture de … » and, after Fichier › Sauver, « Sauvergarde de … »
  are heard;
- Fichier › Questions de ce texte: the right-choice buttons are heard as radio buttons, a fault
  and a save are heard, Escape closes the editor;
- Fichier › Résultats de la classe: Tab goes through its filter, its table of runs (which says
  its current run on entry) and its buttons, each heard by its French name.

The window's title, with its clock, is never read with the clock. What Orca said is kept in the
screenshots' folder (speech.txt).

    screenreader.py --olmaro build/olmaro --shots build/gui-screenreader

Exit codes: 0 passed, 1 failed, 77 skipped (Orca or a part it needs missing).
"""

import argparse
import json
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import aids  # noqa: E402
import realwindow as rw  # noqa: E402
from realwindow import Failure, check, log  # noqa: E402

HERE = Path(__file__).resolve().parent
ATSPI = ["/usr/bin/python3", str(HERE / "atspi_client.py")]
PUPIL = "Léa"
PASSWORD = rw.PASSWORD

LINE_BUFFERED_LOG = """import builtins, os
_open = builtins.open
_log = os.environ.get("OLMARO_ORCA_LOG")


def _open_log_by_line(file, mode="r", buffering=-1, *args, **kwargs):
    if _log and file == _log and "w" in mode:
        buffering = 1
    return _open(file, mode, buffering, *args, **kwargs)


builtins.open = _open_log_by_line
"""

# The canvas's colours: light blue behind a question, navy behind the results; magenta and red
# letters, and their tints with high contrast.
BLUE, NAVY = (0, 0, 255), (0, 0, 128)
MAGENTA, RED = (255, 0, 255), (255, 0, 0)
LIGHT_MAGENTA, LIGHT_RED = (255, 176, 255), (255, 176, 176)

SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)' ?(?:\{|\[\{)", re.S)


class Speech:
    """What Orca said, read from its debug log."""

    def __init__(self, log_path):
        self.path = log_path
        self.mark = 0

    def all(self):
        if not self.path.exists():
            return []
        text = self.path.read_text(errors="replace")
        return [" ".join(m.group(1).split()) for m in SPEECH.finditer(text)]

    def since_mark(self):
        return self.all()[self.mark:]

    def set_mark(self):
        self.mark = len(self.all())

    def wait_for(self, pattern, timeout=20):
        """Waits until an utterance since the mark matches pattern (a regular expression);
        returns it."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for said in self.since_mark():
                if re.search(pattern, said):
                    return said
            time.sleep(0.1)
        raise Failure(f"Orca did not say {pattern!r}; since the last step it said "
                      f"{self.since_mark()}")

    def quiet(self, seconds=1.0):
        """Waits until Orca has said nothing new for seconds."""
        count, since = len(self.all()), time.monotonic()
        deadline = since + 20
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = len(self.all())
            if now != count:
                count, since = now, time.monotonic()
            elif time.monotonic() - since >= seconds:
                return


class Voices:
    """The sound server, the speech server and Orca, on sockets of the test's own."""

    def __init__(self, desk):
        self.desk = desk
        self.procs = []
        self.dir = desk.home / "voices"
        self.dir.mkdir()

    def start(self, shots):
        env = self.desk.env
        pulse = self.dir / "native"
        speechd = self.dir / "speechd.sock"
        env["PULSE_SERVER"] = f"unix:{pulse}"
        env["SPEECHD_ADDRESS"] = f"unix_socket:{speechd}"
        self.spawn(["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1",
                    "--disable-shm=yes", "-L",
                    f"module-native-protocol-unix socket={pulse} auth-anonymous=1",
                    "-L", "module-null-sink sink_name=t"])
        self.wait_file(pulse, "the sound server")
        self.spawn(["speech-dispatcher", "-s", "-t", "0", "-c", "unix_socket", "-S",
                    str(speechd)])
        self.wait_file(speechd, "the speech server")
        # A silent stream keeps the null sink running, as a desktop's sound always is.
        self.spawn(["pacat", "-p", "-d", "t", "/dev/zero"])
        self.log = shots / "orca-debug.txt"
        self.out = open(shots / "orca-output.txt", "w")
        # No braille display here: Orca's attempt to reach one, racing with the first focus
        # event, sometimes stops it for good.
        # Orca writes its log through a buffer of some kilobytes; the test reads each utterance
        # as it comes, so the log is opened line by line in Orca's process.
        (self.dir / "sitecustomize.py").write_text(LINE_BUFFERED_LOG)
        env = dict(self.desk.env, PYTHONPATH=str(self.dir), OLMARO_ORCA_LOG=str(self.log))
        # Not --replace: that kills every other Orca of this account with SIGKILL, the screen
        # reader of a developer's own desktop and the one of a second run of this test alike.
        self.spawn(["orca", f"--debug-file={self.log}"], stdout=self.out, env=env)
        self.orca = self.procs[-1]
        speech = Speech(self.log)
        speech.wait_for(r"^Screen reader on\.$", timeout=60)
        log("Orca speaks")
        return speech

    def spawn(self, command, stdout=subprocess.DEVNULL, env=None):
        self.procs.append(subprocess.Popen(command, env=env or self.desk.env, stdout=stdout,
                                           stderr=subprocess.STDOUT,
                                           preexec_fn=rw.die_with_parent))

    def wait_file(self, path, what):
        deadline = time.monotonic() + 20
        while not path.exists():
            check(time.monotonic() < deadline, f"{what} did not start")
            check(all(p.poll() is None for p in self.procs), f"{what} ended")
            time.sleep(0.05)

    def dump_orca(self):
        """Orca writes where each of its threads stands into its log: for a failure."""
        orca = getattr(self, "orca", None)
        if orca and orca.poll() is not None:
            log(f"Orca had ended, exit {orca.returncode}")
        if orca and orca.poll() is None:
            orca.send_signal(signal.SIGABRT)
            try:
                orca.wait(5)
            except subprocess.TimeoutExpired:
                pass

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
        for proc in self.procs:
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
        if getattr(self, "out", None):
            self.out.close()


class BusWatcher:
    """Every event carrying text on the accessibility bus, from any object of the program."""

    def __init__(self, desk, name):
        self.path = desk.shots / name
        self.out = open(self.path, "w")
        self.proc = subprocess.Popen(ATSPI + ["watchall", "120"], env=desk.env, stdout=self.out,
                                     stderr=subprocess.STDOUT, preexec_fn=rw.die_with_parent)
        deadline = time.monotonic() + 20
        while "ready" not in self.path.read_text():
            check(self.proc.poll() is None, f"the watcher ended: {self.path.read_text()}")
            check(time.monotonic() < deadline, "the watcher did not start listening")
            time.sleep(0.05)

    def events(self):
        return [json.loads(line) for line in self.path.read_text().splitlines()
                if line.startswith("{")]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)
        self.out.close()


def roles_of(desk, name):
    out = subprocess.run(ATSPI + ["roles", name], env=desk.env, capture_output=True, text=True,
                         timeout=30)
    check(out.returncode == 0, f"atspi_client roles {name}: {out.stdout}{out.stderr}")
    return out.stdout.split("\n")


def slow_type(desk, text):
    """Types as a child does, a key every fifth of a second: the screen reader hears each."""
    desk.xdo("type", "--clearmodifiers", "--delay", "200", text)


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def focus_mark(desk, shot, control):
    """The focus mark left of a control, read on a row of the screenshot through its middle: the
    widths of the two rings and their contrasts (between them, and the outer one against the
    canvas beyond)."""
    left, top, _, height = rw.CONTROLS[control]
    y = rw.px(top) + rw.px(height) // 2
    x0 = rw.px(left)
    row = [desk.pixel(shot, x, y) for x in range(x0 - 8, x0)]
    inner = outer = 0
    for colour in reversed(row):  # from the control outwards
        if colour == (0, 0, 0) and outer == 0:
            inner += 1
        elif colour == (255, 255, 255) and inner:
            outer += 1
        else:
            break
    beyond = row[len(row) - 1 - inner - outer]
    return {"inner": inner, "outer": outer, "between": contrast((0, 0, 0), (255, 255, 255)),
            "outside": contrast((255, 255, 255), beyond), "beyond": beyond, "row": row}


def no_clock(speech, step):
    """The window's title is heard without its clock."""
    for said in speech.since_mark():
        check(not re.search(r"\d\d:\d\d s", said), f"{step}: Orca read the ticking clock: {said!r}")


def pupil_run(desk, speech):
    aids.write_library(desk.home / "olmaro")
    # A question file without its text, for the library check to find.
    (desk.home / "olmaro/textes/qcm/orphelin.qst").write_bytes(b"1\r\nQui ?\r\n2\r\nA\r\nB\r\n1\r\n")
    scenario = rw.Scenario(desk)
    scenario.set_password()
    # A results folder for the class: the pupil's run is recorded, for the teacher's class view.
    results = desk.home / "résultats"
    results.mkdir()
    conf = desk.home / ".config/olmaro/olmaro.conf"
    text = conf.read_text()
    check("[General]" in text, f"no [General] group in {conf}")
    conf.write_text(text.replace("[General]", f"[General]\nresultsFolder={results}", 1))
    desk.start_program()
    speech.set_mark()
    box = desk.wait_title("Olmaro 3.0", timeout=60)
    speech.wait_for(r"^Tapez votre nom: text\.$")
    speech.quiet()
    sign_in = [s for s in speech.since_mark() if "Logiciel libre pour la classe" in s]
    check(len(sign_in) == 1, f"the sign-in box's text was read {len(sign_in)} times: "
          f"{speech.since_mark()}")
    desk.shot("sign-in")
    log("the sign-in box is read once")

    speech.set_mark()
    desk.activate(box)
    slow_type(desk, PUPIL)
    desk.key("Return")
    speech.wait_for(r"Utilisateur: Léa frame")
    scenario.find_main(PUPIL)  # where the client area lies, for reading the screenshots
    speech.quiet()
    no_clock(speech, "after the sign-in")
    desk.shot("signed-in")

    speech.set_mark()
    desk.key("Tab")
    speech.wait_for(r"^riviere\.txt")
    log("the file list says its current item")
    speech.set_mark()
    desk.key("Return")
    speech.wait_for(r"^Texte (read only )?text\.$")
    speech.wait_for(r"^La rivière de Margot\.$")
    speech.wait_for(r"^notification Lire le texte puis répondre aux questions\.$")
    speech.quiet()
    desk.shot("text-opened")
    log("Enter opens the text; focus is on it")

    # Question 1, an answer that names no choice.
    speech.set_mark()
    desk.key("Tab")
    speech.wait_for(r"^Question(s| \d+) push button\.$")
    time.sleep(0.3)
    mark = focus_mark(desk, desk.shot("questions-focused"), "Question")
    check(mark["inner"] >= 2 and mark["outer"] >= 2 and mark["outside"] >= 3,
          f"the focus mark of « Questions » is too thin or too pale: {mark}")
    log(f"focus mark: {mark['inner']} px black, {mark['outer']} px white "
        f"({mark['between']:.1f} : 1 between them, {mark['outside']:.2f} : 1 against "
        f"{mark['beyond']})")
    desk.key("space")
    speech.wait_for(r"^Question n° 1 de 2 .*dialog")
    speech.quiet()
    speech.set_mark()
    desk.key("ctrl+a", "BackSpace")
    desk.type("9")
    desk.key("Return")
    speech.wait_for(r"^notification Cette réponse n'est pas le numéro d'une réponse\. "
                    r"La même question revient\.$")
    # The keyboard is back on the button, ready for the next question.
    speech.wait_for(r"^Question 1 push button\.$")
    speech.quiet()
    no_clock(speech, "after an answer that names no choice")
    desk.shot("no-choice")
    log("an answer that names no choice is said")

    # Question 1 again: ↓ gives choice 1, a wrong one.
    speech.set_mark()
    desk.key("space")
    speech.wait_for(r"^Question n° 1 de 2 .*dialog")
    speech.wait_for(r"^notification Suivi: \? Réussite: % Justes: 0 / 0\.?$")
    speech.quiet()
    speech.set_mark()
    desk.key("Down")
    speech.wait_for(r"1- Un castor")
    desk.key("Return")
    speech.wait_for(r"^notification ERREUR !\.?$")
    speech.wait_for(r"^Question 2 push button\.$")
    speech.quiet()
    no_clock(speech, "after a wrong answer")
    desk.shot("wrong")
    log("« ERREUR ! » is said")

    # Question 2: ↓ gives choice 1, the right one.
    speech.set_mark()
    desk.key("space")
    speech.wait_for(r"^Question n° 2 de 2 .*dialog")
    speech.wait_for(r"^notification Suivi: \?F Réussite: 0 % Justes: 0 / 1\.?$")
    speech.quiet()
    # High contrast for the run, in one key, with the box open: the magenta of « Question
    # numéro » and « ? » and the red of « F » on the blue canvas give way to light tints.
    shown = desk.colours(desk.shot("classic-colours"), 0, 0, rw.px(4680), 300)
    check(MAGENTA in shown and RED in shown, "the question screen shows no magenta and red")
    desk.key("F7")
    time.sleep(0.5)
    shown = desk.colours(desk.shot("high-contrast"), 0, 0, rw.px(4680), 300)
    check(MAGENTA not in shown and RED not in shown and LIGHT_MAGENTA in shown and
          LIGHT_RED in shown, "F7 did not switch the canvas to high contrast")
    log(f"high contrast: magenta on blue {contrast(MAGENTA, BLUE):.2f} : 1 becomes "
        f"{contrast(LIGHT_MAGENTA, BLUE):.2f} : 1, red {contrast(RED, BLUE):.2f} : 1 becomes "
        f"{contrast(LIGHT_RED, BLUE):.2f} : 1 (colours read on the screenshots)")
    speech.set_mark()
    desk.key("Down")
    speech.wait_for(r"1- Des papiers")
    desk.key("Return")
    speech.wait_for(r"^notification C'est exact!\.\.\.\. BRAVO\.$")
    speech.wait_for(r"^Fin push button\.$")
    speech.quiet()
    no_clock(speech, "after a right answer")
    desk.shot("right")
    log("« C'est exact ! … BRAVO. » is said; the follow-up and the score when they change")

    # Fin, its box, then the end screen.
    speech.set_mark()
    desk.key("space")
    speech.wait_for(r"^Fin de questionnaire dialog Travail terminé\.$")
    # The end screen stands behind the box: it is said while the box is up.
    said = speech.wait_for(r"^notification .*Résultats de:")
    check(re.fullmatch(r"notification Temps= \d\d:\d\d Suivi: \?FV Réussite: 50 % Justes: 1 / 2 "
                       r"Résultats de: Léa\.?", said), f"the end screen was said as {said!r}")
    speech.quiet()
    desk.shot("end-box")
    speech.set_mark()
    desk.key("Return")
    speech.wait_for(r"^Texte (read only )?text\.$")
    speech.quiet()
    shown = desk.colours(desk.shot("end-screen"), 0, 0, rw.px(4680), 300)
    check(NAVY in shown and LIGHT_RED in shown and RED not in shown,
          "the end screen does not keep high contrast")
    log(f"high contrast on the end screen: red on navy {contrast(RED, NAVY):.2f} : 1 becomes "
        f"{contrast(LIGHT_RED, NAVY):.2f} : 1")
    log("« Travail terminé. » and the end screen's score are said")


def teacher_password(desk, speech):
    speech.set_mark()
    watcher = BusWatcher(desk, "password-events.txt")
    try:
        before = set(desk.windows())
        desk.key("F1")
        box = desk.wait_title("Olmaro 3.0", exclude=before)
        speech.wait_for(r"^Tapez votre nom: text\.$")
        desk.activate(box)
        slow_type(desk, rw.TEACHER)
        desk.key("Return")
        speech.wait_for(r"^Mot de passe de l'enseignant : password text\.$")
        roles = roles_of(desk, "Mot de passe de l'enseignant :")
        check("password text" in roles and "text" not in roles,
              f"the password field is not a password text: {roles}")
        speech.quiet()
        typed_from = len(speech.all())
        slow_type(desk, PASSWORD)
        time.sleep(1)
        speech.quiet()
        typed = speech.all()[typed_from:]
        desk.shot("password-typed")
        desk.key("Return")
        speech.wait_for(r"édition")
        speech.quiet()
        greeting = [said for said in speech.since_mark() if "Vous avez accès" in said]
        check(len(greeting) == 1, f"the greeting was read {len(greeting)} times: {greeting}")
    finally:
        watcher.stop()
    (desk.shots / "password-speech.txt").write_text("\n".join(typed) + "\n")
    # Orca may say that a key was typed; never which.
    letters = set(PASSWORD.lower()) - {"-"}
    for said in typed:
        spoken = said.strip().lower()
        check(spoken not in letters and not any(part in spoken for part in ("craie", "verte", "42")),
              f"Orca said {said!r} while the password was typed: {typed}")
    for event in watcher.events():
        check(not any(part in event["text"] for part in ("Craie", "Verte", "42")),
              f"the password reached the accessibility bus: {event}")
        if event["role"] == "password text" and event["type"].startswith("object:text-changed"):
            check(set(event["text"]) <= {"•", "*", "●"},
                  f"a character of the password reached the accessibility bus: {event}")
    # Each key typed is told, masked: one mask character for each, none lost or told twice.
    masks = "".join(event["text"] for event in watcher.events()
                    if event["role"] == "password text"
                    and event["type"] == "object:text-changed:insert")
    check(len(masks) == len(PASSWORD),
          f"{len(masks)} masked characters reached the accessibility bus for {len(PASSWORD)} typed")
    log(f"the password: Orca said {typed}; no character of it on the accessibility bus, "
        f"{len(masks)} mask characters")


def teacher_browsing(desk, speech):
    """The teacher, by keyboard: Fichier › Parcourir, éditer; Tab to the file list, whose current
    file is said; Enter opens it, the keyboard goes to the text and « Ouverture de … » is said;
    Fichier › Sauver, and « Sauvergarde de … » is said."""
    speech.set_mark()
    desk.key("Return")  # the greeting box
    speech.wait_for(r"Utilisateur: Régent frame")
    speech.quiet()
    desk.key("alt+f")
    speech.wait_for(r"^Ouvrir\.$")
    desk.key("p")
    speech.quiet()
    speech.set_mark()
    for _ in range(5):
        desk.key("Tab")
        time.sleep(0.5)
        speech.quiet(0.5)
        if "Fichiers." in speech.since_mark():
            break
    speech.wait_for(r"^riviere\.txt")
    speech.set_mark()
    desk.key("Return")
    speech.wait_for(r"^notification Ouverture de .*/textes/riviere\.txt\.?$")
    speech.wait_for(r"^Texte text\.$")
    speech.quiet()
    desk.shot("teacher-opened")
    log("the teacher's file list says its current file; Enter opens it, the keyboard goes to "
        "the text and « Ouverture de … » is said")
    speech.set_mark()
    desk.key("alt+f")
    speech.wait_for(r"^Ouvrir\.$")
    desk.key("s")
    speech.wait_for(r"^notification Sauvergarde de .*/textes/riviere\.txt\.?$")
    speech.quiet()
    desk.shot("teacher-saved")
    log("« Sauvergarde de … » is said")

    teacher_editor(desk, speech)
    class_view(desk, speech)

    # Fichier › Vérifier la bibliothèque: its list of problems says its current one.
    speech.set_mark()
    before = set(desk.windows())
    file_menu(desk, speech)
    desk.key("v")
    desk.wait_title("Olmaro: vérifier la bibliothèque", exclude=before)
    speech.quiet()
    for _ in range(4):
        if any("orphelin" in said for said in speech.since_mark()):
            break
        desk.key("Tab")
        time.sleep(0.5)
        speech.quiet(0.5)
    said = speech.wait_for(r"orphelin\.qst")
    desk.shot("library-check")
    log(f"the library check's list says its current problem: {said!r}")


def file_menu(desk, speech):
    """Opens « Fichier » with Alt+F. Just after a window closed, the main window takes the keys
    only once it is back in front: the key is pressed again when the menu did not open."""
    for attempt in range(3):
        speech.quiet()
        mark = len(speech.all())
        desk.key("alt+f")
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            if "Ouvrir." in speech.all()[mark:]:
                return
            time.sleep(0.1)
        desk.key("Escape")
        time.sleep(0.5)
    raise Failure(f"« Fichier » did not open; Orca said {speech.since_mark()}")


def teacher_editor(desk, speech):
    """Fichier › Questions de ce texte, by keyboard: the right-choice buttons are heard as radio
    buttons and have that role on the bus; a fault, then a save (Ctrl+S), are heard without
    asking; Escape closes the editor."""
    speech.set_mark()
    before = set(desk.windows())
    desk.key("alt+f")
    speech.wait_for(r"^Ouvrir\.$")
    desk.key("u")
    editor = desk.wait_title("Questions : riviere.qst", exclude=before)
    speech.wait_for(r"Questions : riviere\.qst")
    speech.quiet()
    radio = None
    for _ in range(8):
        desk.key("Tab")
        time.sleep(0.3)
        speech.quiet(0.5)
        said = speech.since_mark()
        # Orca says the name, then the state and the role: « not selected radio button ».
        at = next((i for i, s in enumerate(said) if s.startswith("Bonne réponse : choix 1")),
                  None)
        if at is not None:
            radio = " ".join(said[at:at + 2])
            break
    check(radio and "radio button" in radio,
          f"the first right-choice button was not heard as a radio button: {speech.since_mark()}")
    roles = roles_of(desk, "Bonne réponse : choix 1")
    check("radio button" in roles, f"the right-choice button's roles: {roles}")
    log(f"the right-choice button is heard as {radio!r}")

    # Back to the question's text, emptied: the fault is heard.
    speech.set_mark()
    desk.key("shift+Tab")
    speech.wait_for(r"^Texte de la question :")
    speech.quiet()
    speech.set_mark()
    desk.key("ctrl+a", "BackSpace")
    speech.wait_for(r"^notification La question 1 n'a pas de texte\.$")
    speech.quiet()
    desk.shot("editor-fault")
    log("a fault in the question editor is heard")
    desk.type("Qui est sur le rocher ?")
    speech.quiet()
    speech.set_mark()
    desk.key("ctrl+s")
    speech.wait_for(r"^notification Enregistré dans riviere\.qst\.?$")
    speech.quiet()
    desk.shot("editor-saved")
    saved = (desk.home / "olmaro/textes/qcm/riviere.qst").read_bytes().decode("cp1252")
    check(saved.split("\r\n")[1] == "Qui est sur le rocher ?", f"the file saved: {saved!r}")
    log("a save in the question editor is heard")
    desk.key("Escape")
    desk.wait_gone(editor)
    log("Escape closes the question editor")


def class_view(desk, speech):
    """Fichier › Résultats de la classe, by keyboard: Tab goes from the filter to the table of
    runs, whose current run is said, then on to the buttons; Escape closes the view."""
    speech.set_mark()
    before = set(desk.windows())
    file_menu(desk, speech)
    desk.key("c")
    view = desk.wait_title("Résultats de la classe", exclude=before)
    speech.wait_for(r"Résultats de la classe")
    speech.quiet()
    heard = {"buttons": []}
    for _ in range(14):
        speech.set_mark()
        desk.key("Tab")
        time.sleep(0.3)
        speech.quiet(0.5)
        said = " | ".join(speech.since_mark())
        if "Filtrer les séances" in said:
            heard["filter"] = said
        elif "Séances." in said and "table" in said:
            heard["table"] = said
        elif "table" in heard and "push button" in said:
            heard["buttons"].append(said)
            if "Fermer push button" in said:
                break
    (desk.shots / "class-view-speech.txt").write_text(json.dumps(heard, ensure_ascii=False))
    check("filter" in heard and re.search(r"Filtrer les séances text", heard["filter"]),
          f"Tab never reached the filter by its name: {heard}")
    # The table says the run it stands on: the pupil's name, the text, the score.
    run = r"Léa\. \| riviere\.txt\. \|.* \| 50\."
    check("table" in heard and re.search(run, heard["table"]),
          f"the table of runs did not say its current run on entry: {heard}")
    named = [re.search(r"([^|]*) push button", b).group(1).strip() for b in heard["buttons"]]
    check(heard["buttons"] and "Fermer push button" in heard["buttons"][-1] and
          all(re.search(r"[a-zé]{3}", n) for n in named),
          f"Tab did not go from the table through named buttons to « Fermer »: {heard}")
    desk.shot("class-view")
    log(f"the class view by keyboard: {heard}")
    desk.key("Escape")
    desk.wait_gone(view)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--olmaro", required=True, type=Path)
    parser.add_argument("--shots", required=True, type=Path)
    args = parser.parse_args()
    tools = ["Xvfb", "xdotool", "openbox", "setxkbmap", "xprop", "xwininfo", "import",
             "dbus-daemon", "orca", "pulseaudio", "pacat", "speech-dispatcher"]
    missing = [t for t in tools if shutil.which(t) is None]
    if not Path(ATSPI[0]).exists() or subprocess.run(
            [ATSPI[0], "-c", "import pyatspi, speechd"], capture_output=True).returncode != 0:
        missing.append("python3-pyatspi and python3-speechd")
    if missing:
        print(f"SKIPPED: the screen reader test needs {', '.join(missing)} (run tools/deps.sh)")
        return rw.SKIP
    shutil.rmtree(args.shots, ignore_errors=True)
    args.shots.mkdir(parents=True)
    tmp = tempfile.mkdtemp(prefix="olmaro-screenreader-")
    desk = rw.Desktop(args.olmaro.resolve(), args.shots, Path(tmp))
    voices = Voices(desk)
    speech = None

    def run():
        nonlocal speech
        desk.start()
        aids.session_bus(desk)
        speech = voices.start(args.shots)
        try:
            pupil_run(desk, speech)
            teacher_password(desk, speech)
            teacher_browsing(desk, speech)
        except Failure:
            voices.dump_orca()
            raise

    def cleanup():
        if speech:
            (args.shots / "speech.txt").write_text("\n".join(speech.all()) + "\n")
        voices.stop()
        aids.stop_bus(desk)
        shutil.rmtree(tmp, ignore_errors=True)

    return rw.run_guarded(args.shots, [desk], run, cleanup)


if __name__ == "__main__":
    sys.exit(main())
