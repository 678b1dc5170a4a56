#!/usr/bin/env python3
"""The reading aids in the real program, driven from outside as a pupil and a screen reader would.

Two runs of the real olmaro binary under an Xvfb of their own (with openbox and a session bus):

1. 1024 x 768, a library holding one long text. Through the real accessibility bus (the system's
   python3 with pyatspi, tests/gui/atspi_client.py) the canvas is read after the sign-in and after
   the text is opened, the button « Questions » is found by name and pressed, and each new screen
   arrives as a text change. With the answer box open: each choice is there with its number and
   its place (« 1 sur 3 ») and the field describes the question with its choices; it covers neither Text1 nor the question,
   the mouse wheel scrolls Text1, a click on the file list's place and on the menu bar does
   nothing. A wrong answer shows « ERREUR ! » to the screen reader. The next question keeps
   Text1 where the pupil scrolled it. After the answer box, the menu opens again.
2. 2000 x 1400 with scale=2: the client area is 1588 x 1118 device pixels and shows the same
   layout as at scale 1. Ctrl - on the French keyboard's own key makes it 1191 x 839 (1.5), Ctrl +
   (Shift and =) 1588 x 1118 again, and a further Ctrl + leaves it so: 2.5 would not fit.

    aids.py --olmaro build/olmaro --shots build/gui-aids-screenshots

Exit codes: 0 passed, 1 failed, 77 skipped (a tool missing).
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import realwindow as rw  # noqa: E402
from realwindow import Failure, check, log, px  # noqa: E402

HERE = Path(__file__).resolve().parent
ATSPI = ["/usr/bin/python3", str(HERE / "atspi_client.py")]
PUPIL = "Léa"

TEXT = """La rivière de Margot

Margot habite une petite maison au bord d'une rivière.
Chaque matin, avant l'école, elle descend jusqu'à l'eau.
Elle aime écouter le bruit des cailloux que le courant roule.
Au printemps, la rivière est haute et un peu marron.
En été, elle devient si claire qu'on voit les poissons.

Un jour, Margot aperçoit une loutre sur un rocher.
La loutre tient un petit poisson entre ses pattes.
Elle le mange très vite, puis plonge sans faire de bruit.
Margot reste immobile pour ne pas lui faire peur.
Elle retient même son souffle pendant un long moment.

Le soir, elle raconte tout à son grand-père.
Il sourit : « Les loutres étaient parties depuis longtemps.
Si elles reviennent, c'est que l'eau est redevenue propre. »
Margot est fière de sa rivière.
Elle décide de la surveiller tous les jours.

Le samedi suivant, elle emporte un carnet et un crayon.
Elle dessine le rocher, les roseaux et le vieux saule.
Elle note l'heure à laquelle passent les canards.
Elle compte les libellules bleues au-dessus de l'eau.
Il y en a sept, puis huit, puis elle ne sait plus.

Un dimanche, elle trouve des papiers le long de la rive.
Elle les ramasse avec son grand-père et un grand sac.
Ils trouvent aussi une bouteille et une vieille botte.
Margot se demande qui a bien pu perdre une botte.
Le grand-père rit et dit qu'il ne le saura jamais.

À l'automne, les feuilles du saule tombent dans l'eau.
Elles descendent le courant comme de petits bateaux.
Margot en suit une jusqu'au pont du village.
Là, elle voit de nouveau la loutre, avec deux petits.
Elle court à la maison pour annoncer la nouvelle.

Son grand-père met son chapeau et la suit jusqu'au pont.
Ils attendent longtemps, assis sur le muret de pierre.
Enfin, les trois loutres sortent de l'eau et jouent.
Le grand-père a les yeux qui brillent de joie.
« Tu vois, Margot, ta rivière est en bonne santé. »

Depuis ce jour, Margot veut devenir gardienne de rivière.
Elle lit des livres sur les poissons et les oiseaux.
Elle apprend le nom de chaque plante de la rive.
Et chaque matin, avant l'école, elle salue les loutres.
FIN DU TEXTE
"""

QUESTIONS = [
    ("Quel animal Margot voit-elle sur le rocher ?", ["Un castor", "Une loutre", "Un héron"], 2),
    ("Que trouve-t-elle le long de la rive ?", ["Des papiers", "Des fleurs", "Des œufs"], 1),
]


def write_library(root):
    (root / "textes/qcm").mkdir(parents=True)
    (root / "textes/riviere.txt").write_bytes(TEXT.replace("\n", "\r\n").encode("cp1252"))
    lines = [str(len(QUESTIONS))]
    for text, choices, right in QUESTIONS:
        lines += [text, str(len(choices))] + choices + [str(right)]
    (root / "textes/qcm/riviere.qst").write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1252"))
    (root / "manuel.txt").write_bytes("Le manuel.\r\n".encode("cp1252"))


def session_bus(desk):
    """A session bus of the desktop's own; the program and the screen reader share it."""
    out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                          "--print-pid=1"], env=desk.env, capture_output=True, text=True,
                         timeout=20, check=True).stdout.split()
    desk.env["DBUS_SESSION_BUS_ADDRESS"] = out[0]
    desk.bus_pid = int(out[1])


def stop_bus(desk):
    pid = getattr(desk, "bus_pid", None)
    if pid:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


def atspi(desk, *args, timeout=30):
    out = subprocess.run(ATSPI + list(args), env=desk.env, capture_output=True, text=True,
                         timeout=timeout)
    check(out.returncode == 0, f"atspi_client {' '.join(args)}: {out.stdout}{out.stderr}")
    return out.stdout


def canvas_text(desk):
    return atspi(desk, "canvas")[:-1]  # print's own line end


def intersects(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def frame_rect(desk, wid):
    """A window's rectangle on the root with its window manager's frame."""
    x, y, w, h = desk.geometry(wid)
    out = subprocess.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], env=desk.env,
                         capture_output=True, text=True, timeout=10).stdout
    left = right = top = bottom = 0
    if "=" in out:
        left, right, top, bottom = (int(v) for v in out.split("=")[1].split(","))
    return (x - left, y - top, w + left + right, h + top + bottom)


def control_rect(desk, name):
    left, top, width, height = rw.CONTROLS[name]
    return (desk.origin[0] + px(left), desk.origin[1] + px(top), px(width), px(height))


def crop(shot, rect, out):
    x, y, w, h = rect
    subprocess.run(["convert", str(shot), "-crop", f"{w}x{h}+{x}+{y}", "+repage", str(out)],
                   check=True, timeout=30)
    return out.read_bytes() if out.suffix == ".rgb" else out


def region_pixels(shot, rect):
    x, y, w, h = rect
    return subprocess.run(["convert", str(shot), "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                           "-depth", "8", "rgb:-"], capture_output=True, timeout=30,
                          check=True).stdout


def difference(a, b):
    """The share of pixels that differ between two crops of the same size."""
    pixels = len(a) // 3
    return sum(a[i:i + 3] != b[i:i + 3] for i in range(0, len(a), 3)) / pixels if pixels else 0


def lowest_white_row(shot, rect, outside):
    """The lowest root row of rect holding a white pixel that lies outside the rectangle outside."""
    x0, y0, w, h = rect
    data = region_pixels(shot, rect)
    ox, oy, ow, oh = outside
    lowest = None
    for row in range(h):
        for col in range(w):
            rx, ry = x0 + col, y0 + row
            if ox <= rx < ox + ow and oy <= ry < oy + oh:
                continue
            i = 3 * (row * w + col)
            if data[i:i + 3] == b"\xff\xff\xff":
                lowest = ry
                break
    return lowest


class Watcher:
    """The screen reader listening for the canvas's text changes in the background."""

    def __init__(self, desk):
        self.path = desk.shots / "atspi-events.txt"
        self.out = open(self.path, "w")
        self.proc = subprocess.Popen(ATSPI + ["watch", "120"], env=desk.env, stdout=self.out,
                                     stderr=subprocess.STDOUT, preexec_fn=rw.die_with_parent)
        deadline = time.monotonic() + 20
        while "ready" not in self.path.read_text():
            check(self.proc.poll() is None, f"the watcher ended: {self.path.read_text()}")
            check(time.monotonic() < deadline, "the watcher did not start listening")
            time.sleep(0.05)

    def inserted(self):
        texts = []
        for line in self.path.read_text().splitlines():
            if line.startswith("{"):
                event = json.loads(line)
                if event["type"].startswith("object:text-changed:insert"):
                    texts.append(event["text"])
        return texts

    def wait_for(self, fragment, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(fragment in text for text in self.inserted()):
                return
            time.sleep(0.1)
        raise Failure(f"no text change with {fragment!r} arrived; got {self.inserted()}")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)
        self.out.close()


def reread_and_screen_reader(desk):
    write_library(desk.home / "olmaro")
    desk.start_program()
    scenario = rw.Scenario(desk)
    scenario.sign_in(PUPIL)
    scenario.find_main(PUPIL)
    time.sleep(0.3)
    desk.shot("signed-in")
    after_sign_in = canvas_text(desk)
    check(after_sign_in == "", f"the canvas after the sign-in reads {after_sign_in!r}")
    labels = {(role, name): description for role, name, description in
              (json.loads(line) for line in atspi(desk, "labels").splitlines())}
    for role, label_name in (("push button", "Questions"), ("push button", "Fin"),
                             ("text", "Texte"), ("list", "Fichiers"), ("label", "Tableau"),
                             ("image", "visage souriant"), ("image", "visage triste"),
                             ("popup menu", "Fichier"), ("menu item", "Ouvrir"),
                             ("menu item", "Lire à voix haute"), ("menu item", "Quitter"),
                             ("menu item", "Résultats"), ("menu item", "Manuel")):
        check(labels.get((role, label_name)),
              f"no {role} named {label_name!r} with a description: {sorted(labels)}")
    check(labels[("menu item", "Ouvrir")] == "Un autre élève se présente (touche F1).",
          f"the item Ouvrir is described as {labels[('menu item', 'Ouvrir')]!r}")
    log("controls and menus have French names and descriptions")
    name = scenario.open_first_text(PUPIL)
    check(name == "riviere.txt", f"opened {name}")
    opened = canvas_text(desk)
    check(opened == " Lire le texte\npuis répondre aux questions.",
          f"the canvas after opening the text reads {opened!r}")
    log("the screen reader reads the canvas")

    watcher = Watcher(desk)
    try:
        before = set(desk.windows())
        atspi(desk, "press", "Questions")
        title = f"Question n°{rw.number_text(1)} de{rw.number_text(2)}    Utilisateur: {PUPIL}"
        box = desk.wait_title(title, exclude=before)
        watcher.wait_for("Question numéro: 1")
        watcher.wait_for("Quel animal Margot voit-elle sur le rocher ?")
        log("« Questions » pressed by name; the question screen announced")

        # As the box opens, a screen reader finds each choice with its number and its place, and
        # the field describes the question with every choice.
        found = [json.loads(line) for line in atspi(desk, "labels").splitlines()]
        question, choices, _ = QUESTIONS[0]
        expected = [f"{n}- {c}, {n} sur {len(choices)}" for n, c in enumerate(choices, 1)]
        # The window's own lists (places, files, folders) come first.
        items = [name for role, name, _ in found if role == "list item"][-len(choices):]
        check(items == expected, f"the choices read {items}, not {expected}")
        field = next((d for role, name, d in found if role == "text" and name == "Réponse"), "")
        check(field.startswith(question + "\n" + expected[0]),
              f"the answer field is described as {field!r}")
        log("each choice is on the accessibility bus with its number and its place")
        shot = desk.shot("answer-box-open")
        box_rect = frame_rect(desk, box)
        text1 = control_rect(desk, "Text1")
        check(not intersects(box_rect, text1), f"the answer box {box_rect} covers Text1 {text1}")
        # The question ends with a line of underscores, white on the canvas left of Text1.
        column = (desk.origin[0], desk.origin[1], px(4680), rw.CLIENT_H)
        last = lowest_white_row(shot, column, box_rect)
        check(last is not None and box_rect[1] > last,
              f"the answer box (top {box_rect[1]}) covers the question (down to row {last})")

        top_before = region_pixels(shot, text1)
        cx, cy = px(4680) + px(7215) // 2, px(720) + px(7450) // 2
        desk.xdo("mousemove", "--sync", desk.origin[0] + cx, desk.origin[1] + cy)
        for _ in range(4):
            desk.xdo("click", "5")  # the wheel, downwards
        # A text scrolled by a few lines changes most of its letters' pixels; a blinking cursor
        # or a repaint changes a handful. A loaded machine may take a moment to repaint.
        deadline = time.monotonic() + 10
        while True:
            time.sleep(0.3)
            shot = desk.shot("answer-box-text-scrolled")
            scrolled = region_pixels(shot, text1)
            if difference(scrolled, top_before) > 0.02 or time.monotonic() > deadline:
                break
        check(difference(scrolled, top_before) > 0.02,
              "the mouse wheel did not scroll Text1 while the box was open")
        log("the wheel scrolls Text1 while the answer box is open")

        windows = set(desk.windows())
        desk.click(*rw.CANVAS_SPOT)  # where the file list stands
        desk.click(150, -10)  # the menu bar, « Fichier »
        desk.click(30, px(720) + 7, double=True)  # the file list's first line
        time.sleep(0.7)
        check(set(desk.windows()) == windows,
              f"a click outside the box opened a window: {desk.windows()}")
        check(desk.title(box) == title, "the answer box went away")
        log("clicks on the file list and the menu do nothing while the box is open")

        desk.answer_box(box, "1")  # a wrong answer
        watcher.wait_for("ERREUR !")
        shown = canvas_text(desk)
        check(shown == "               ERREUR !", f"after a wrong answer the canvas reads {shown!r}")
        log("« ERREUR ! » announced and read")

        desk.activate(scenario.main)
        before = set(desk.windows())
        desk.click_control("Question")
        title = f"Question n°{rw.number_text(2)} de{rw.number_text(2)}    Utilisateur: {PUPIL}"
        box = desk.wait_title(title, exclude=before)
        watcher.wait_for("Que trouve-t-elle le long de la rive ?")
        shot = desk.shot("second-question")
        moved = difference(region_pixels(shot, text1), scrolled)
        check(moved < 0.005,
              f"the next question moved Text1 away from where the pupil had scrolled it ({moved:.1%}"
              " of its pixels changed)")
        log("the next question keeps Text1 where it was")
        desk.answer_box(box, "1")
        watcher.wait_for("C'est exact")

        desk.activate(scenario.main)
        before = set(desk.windows())
        desk.click_control("fin")
        done = desk.wait_title("Fin de questionnaire", exclude=before)
        watcher.wait_for("Résultats de:")
        desk.answer_box(done, "")
        log("the end screen announced")
    finally:
        watcher.stop()

    # With no box open the menu opens again: the clicks above were really held back.
    desk.activate(scenario.main)
    before = set(desk.windows())
    desk.click(20, -10)
    desk.wait_new_window(before, timeout=10)
    desk.key("Escape")
    desk.shot("menu-after")
    log("the menu opens once the box is gone")


def zoomed(desk, reference):
    conf = desk.home / ".config/olmaro"
    conf.mkdir(parents=True, exist_ok=True)
    (conf / "olmaro.conf").write_text("[General]\nscale=2\n")
    write_library(desk.home / "olmaro")
    desk.start_program()
    scenario = rw.Scenario(desk)
    scenario.sign_in(PUPIL)
    main = desk.wait_for("the main window",
                         lambda ws: next((w for w, t in ws.items() if t.startswith("Olmaro: ")),
                                         None))
    x, y, width, height = desk.geometry(main)
    menu = height - 1118
    check(width == 1588 and 20 <= menu <= 120,
          f"at scale 2 the window is {width} x {height}: expected a client area of 1588 x 1118")
    desk.origin = (x, y + menu)
    time.sleep(0.5)
    shot = desk.shot("scale-2")
    # The same places, twice as far, show the same things as at scale 1.
    for name, (sx, sy) in {"canvas": rw.CANVAS_SPOT, "file list": (150, 100),
                           "text": (600, 400), "lower canvas": (150, 545)}.items():
        small = reference["desk"].pixel(reference["shot"], sx, sy)
        large = desk.pixel(shot, 2 * sx, 2 * sy)
        check(small == large, f"{name}: {small} at scale 1, {large} at scale 2")
    log("scale 2: a client area of 1588 x 1118 with the same layout")

    # The pupil's own zoom, for the run: each step resizes the window and keeps its frame whole
    # on the screen.
    for keys, size in ((["ctrl+minus"], (1191, 839)), (["ctrl+plus"], (1588, 1118)),
                       (["ctrl+plus"], (1588, 1118)), (["ctrl+minus", "ctrl+minus"], (993, 699))):
        desk.activate(main)
        before = desk.geometry(main)[2]
        desk.key(*keys)
        if before == size[0]:
            time.sleep(1.5)  # a step refused: nothing may change in that time either
        deadline = time.monotonic() + 10
        while True:
            x, y, width, height = desk.geometry(main)
            if width == size[0] or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        check(width == size[0] and 0 < height - size[1] <= 120 and x >= 0 and y >= 0
              and x + width <= 2000 and y + height <= 1400,
              f"after {' '.join(keys)} the window is {width} x {height} at {x}, {y}: expected a "
              f"client area of {size[0]} x {size[1]} on the screen")
        time.sleep(0.3)
        log(f"{' '.join(keys)}: a client area of {size[0]} x {size[1]}")
    desk.origin = (x, y + height - 699)
    shot = desk.shot("zoomed-1.25")
    # The same places at 1.25 show the same things.
    for name, (sx, sy) in {"canvas": rw.CANVAS_SPOT, "text": (600, 400)}.items():
        small = reference["desk"].pixel(reference["shot"], sx, sy)
        large = desk.pixel(shot, round(1.25 * sx), round(1.25 * sy))
        check(small == large, f"{name}: {small} at scale 1, {large} at 1.25")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--olmaro", required=True, type=Path)
    parser.add_argument("--shots", required=True, type=Path)
    args = parser.parse_args()
    tools = ["Xvfb", "xdotool", "openbox", "setxkbmap", "xprop", "xwininfo", "import", "convert",
             "dbus-daemon"]
    missing = [t for t in tools if shutil.which(t) is None]
    if not Path(ATSPI[0]).exists() or subprocess.run(
            [ATSPI[0], "-c", "import pyatspi"], capture_output=True).returncode != 0:
        missing.append("python3-pyatspi")
    if missing:
        print(f"SKIPPED: the reading aids test needs {', '.join(missing)} (run tools/deps.sh)")
        return rw.SKIP
    shutil.rmtree(args.shots, ignore_errors=True)
    args.shots.mkdir(parents=True)
    desks = []
    tmps = []

    def runs():
        reference = {}
        for run in ("reread", "zoom"):
            tmp = tempfile.mkdtemp(prefix=f"olmaro-aids-{run}-")
            tmps.append(tmp)
            desk = rw.Desktop(args.olmaro.resolve(), args.shots, Path(tmp))
            desks.append(desk)
            if run == "zoom":
                desk.screen = (2000, 1400)
                desk.shot_no = 50  # its pictures after the first run's, in the same folder
            desk.start()
            session_bus(desk)
            desk.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            if run == "reread":
                reread_and_screen_reader(desk)
                desk.key("F12")
                desk.program.wait(20)
                # The scale-1 picture of the signed-in window, before the text was opened.
                reference = {"desk": desk, "shot": sorted(desk.shots.glob("*-signed-in.png"))[0]}
            else:
                zoomed(desk, reference)

    def cleanup():
        for desk in desks:
            stop_bus(desk)
        for tmp in tmps:
            shutil.rmtree(tmp, ignore_errors=True)

    return rw.run_guarded(args.shots, desks, runs, cleanup)


if __name__ == "__main__":
    sys.exit(main())
