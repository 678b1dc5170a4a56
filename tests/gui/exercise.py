#!/usr/bin/env python3
"""The exercise's second layer in the real program, driven from outside as a teacher and pupils
would.

A GIFT bank whose answers carry feedback is imported with « olmaro --import » into the question
file of the library's one text; its side file (« castor.exercice.json », written by the import)
is then given the two settings a teacher chooses in the question editor: the choices mixed for
each pupil, and a skill for each question. With the class journal on, a first pupil is shown the
choices of question 1 in an order of his own (read from the answer box on the accessibility bus,
as a screen reader reads it), types the number of a wrong choice and is shown its feedback under
« ERREUR ! » (read from the canvas's accessible text, and in a screenshot). A second pupil is shown
another order, types the number the right choice has for her, and is judged right by content. The
records keep the file's choice numbers and the order shown. The teacher opens « Résultats de la
classe », whose « Par compétence » table is read from the accessibility bus and photographed.

    exercise.py --olmaro build/olmaro --shots build/gui-screenshots-exercise

Exit codes: 0 passed, 1 failed, 77 skipped (a tool of the desktop missing).
"""

import argparse
import json
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import realwindow as rw  # noqa: E402
from realwindow import check, log  # noqa: E402

HERE = Path(__file__).resolve().parent

TEXT = ("Le castor\r\n\r\n"
        "Le castor vit au bord des rivières. Avec ses dents, il coupe de jeunes arbres.\r\n"
        "Il construit sa hutte dans l'eau : l'entrée est cachée sous la surface.\r\n"
        "L'hiver, il mange l'écorce des branches qu'il a rangées près de la hutte.\r\n")

BANK = """// Questions sur le castor, avec un retour pour chaque réponse.
::Castor 1:: Où le castor construit-il sa hutte ? {
\t=Dans l'eau de la rivière#Oui : l'entrée de la hutte est sous l'eau.
\t~Dans un arbre creux#Non : relis la troisième ligne du texte.
\t~Sous la terre du pré#Non : le castor n'est pas une taupe.
\t~Sur le toit du moulin
\t~Au fond d'une grotte
\t~Dans la cour de l'école
\t####La hutte protège les petits castors.
}

::Castor 2:: L'hiver, le castor mange l'écorce des branches. {TRUE#Relis la dernière ligne du texte.#Bravo !}
"""

RIGHT = "Dans l'eau de la rivière"
WRONG = "Dans un arbre creux"
WRONG_FEEDBACK = "Non : relis la troisième ligne du texte."
QUESTION_FEEDBACK = "La hutte protège les petits castors."
SKILLS = {"1": "Repérer une information", "2": "Comprendre un mot"}
FIRST, SECOND = "Noé", "Inès"


class ExerciseScenario(rw.Scenario):
    def prepare_library(self):
        """The library's one text, its questions imported from the bank, the journal on."""
        texts = self.library / "textes"
        (texts / "qcm").mkdir(parents=True)
        (texts / "castor.txt").write_bytes(TEXT.encode("cp1252"))
        bank = self.desk.home / "castor.gift"
        bank.write_text(BANK, encoding="utf-8")
        qst = texts / "qcm/castor.qst"
        out = subprocess.run([str(self.desk.olmaro), "--import", str(bank), "--output", str(qst)],
                             env=self.desk.env, capture_output=True, text=True, timeout=60)
        (self.desk.shots / "import.txt").write_text(out.stdout + out.stderr)
        check(out.returncode == 0, f"--import failed: {out.stdout}{out.stderr}")
        side = texts / "qcm/castor.exercice.json"
        check(side.exists(), f"the import wrote no side file: {out.stdout}")
        extras = json.loads(side.read_text(encoding="utf-8"))
        first = extras["questions"]["1"]
        check(first["retoursChoix"]["2"] == WRONG_FEEDBACK and first["nom"] == "Castor 1" and
              first["retour"] == QUESTION_FEEDBACK, f"the side file: {extras}")
        log(f"imported: {out.stdout.strip()}")
        # What the teacher chooses in the question editor: mixed choices, a skill per question.
        extras["melangerChoix"] = True
        for q, skill in SKILLS.items():
            extras["questions"].setdefault(q, {})["competence"] = skill
        side.write_text(json.dumps(extras, ensure_ascii=False, indent=4), encoding="utf-8")
        self.questions = rw.read_questions(qst)

        self.results = self.desk.home / "résultats"
        self.results.mkdir()
        conf = self.desk.home / ".config/olmaro/olmaro.conf"
        text = conf.read_text()
        conf.write_text(text.replace("[General]", f"[General]\nresultsFolder={self.results}", 1))

    def texts_on_bus(self):
        out = subprocess.run(["/usr/bin/python3", str(HERE / "atspi_texts.py"),
                              str(self.desk.program.pid)],
                             env=self.desk.env, capture_output=True, text=True, timeout=60)
        check(out.returncode == 0, f"the program could not be read: {out.stderr}")
        return json.loads(out.stdout)["texts"]

    def shown_choices(self):
        """The answer box's choices as a screen reader hears them: {number shown: text}."""
        choices = {}
        for _ in range(20):
            for text in self.texts_on_bus():
                m = re.fullmatch(r"(\d+)- (.*), \d+ sur \d+", text)
                if m:
                    choices[int(m.group(1))] = m.group(2)
            if choices:
                return choices
            time.sleep(0.3)
        raise rw.Failure("no choices in the answer box on the accessibility bus")

    def answer_by_content(self, user, wanted, shot):
        """Opens the text, asks question 1, types the number the choice wanted has in the order
        shown; returns that order."""
        desk = self.desk
        self.open_first_text(user)
        desk.activate(self.main)
        before = set(desk.windows())
        desk.click_control("Question")
        title = f"Question n° 1 de 2    Utilisateur: {user}"
        box = desk.wait_title(title, exclude=before)
        choices = self.shown_choices()
        desk.shot(f"{shot}-box")
        order = [choices[k] for k in sorted(choices)]
        check(sorted(order) == sorted(self.questions[0][1]), f"the choices shown: {order}")
        number = 1 + order.index(wanted)
        log(f"{user} is shown {order}; types {number} for « {wanted} »")
        desk.answer_box(box, str(number))
        time.sleep(0.6)
        desk.shot(shot)
        return order

    def first_pupil(self):
        self.sign_in(FIRST)
        self.find_main(FIRST)
        self.first_order = self.answer_by_content(FIRST, WRONG, "wrong-choice-feedback")
        texts = self.texts_on_bus()
        canvas = next((t for t in texts if "ERREUR" in t), "")
        (self.desk.shots / "canvas-after-wrong.txt").write_text(canvas)
        # The canvas wraps the feedback left of the text: its words, on one or more lines.
        words = " ".join(canvas.split())
        check("ERREUR !" in words and WRONG_FEEDBACK in words and QUESTION_FEEDBACK in words,
              f"the feedback is not under « ERREUR ! »: {canvas!r}")
        log("the wrong choice's feedback is shown, and on the accessibility bus")

    def second_pupil(self):
        desk = self.desk
        desk.activate(self.main)
        known = set(desk.windows())
        desk.key("F1")
        # Leaving mid-run is asked about.
        rw.confirm_leaving(desk, desk.wait_title("Olmaro 3", exclude=known))
        self.sign_in(SECOND, known)
        self.find_main(SECOND)
        order = self.answer_by_content(SECOND, RIGHT, "right-choice-other-order")
        check(order != self.first_order, f"both pupils were shown {order}")
        texts = " ".join(" ".join(self.texts_on_bus()).split())
        check("C'est exact" in texts and "Oui : l'entrée de la hutte est sous l'eau." in texts,
              "the right choice's verdict and feedback are not shown")
        log(f"{SECOND} is shown another order and judged right by content")

    def records_keep_file_numbers(self):
        records = [json.loads(p.read_text(encoding="utf-8"))
                   for p in sorted(self.results.glob("run-*.json"))]
        by_pupil = {r["pupil"]: r for r in records}
        check(FIRST in by_pupil, f"no record of {FIRST}: {list(by_pupil)}")
        file_choices = self.questions[0][1]
        first = by_pupil[FIRST]["questions"][0]
        check(first["chosen"] == 1 + file_choices.index(WRONG) and first["verdict"] == "F",
              f"the record does not keep the file's number of the choice: {first}")
        shown = [file_choices[int(n) - 1] for n in first["shownOrder"].split()]
        check(shown == self.first_order, f"the record's order {first['shownOrder']} is not the "
                                         f"one shown {self.first_order}")
        check(first["skill"] == SKILLS["1"], f"the record keeps no skill: {first}")
        log(f"{FIRST}'s record: choice {first['chosen']} of the file, shown as "
            f"{first['shownOrder']}")

    def teacher_class_view(self):
        desk = self.desk
        desk.activate(self.main)
        known = set(desk.windows())
        desk.key("F1")
        rw.confirm_leaving(desk, desk.wait_title("Olmaro 3", exclude=known))
        box = desk.wait_title("Olmaro 3.0", exclude=known)
        desk.answer_box(box, rw.TEACHER)
        pw_box, _ = desk.wait_new_window(known | {box})
        desk.answer_box(pw_box, rw.PASSWORD)
        greeting = desk.wait_title("Olmaro: édition", exclude=known)
        desk.activate(greeting)
        desk.key("Return")
        desk.wait_gone(greeting)
        self.find_main(rw.TEACHER)

        self.records_keep_file_numbers()
        desk.activate(self.main)
        before = set(desk.windows())
        desk.key("alt+f")
        time.sleep(0.3)
        desk.key("c")
        view = desk.wait_title("Résultats de la classe", exclude=before)
        time.sleep(0.5)
        # « Par compétence », the fourth tab.
        desk.activate(view)
        for _ in range(3):
            desk.key("ctrl+Tab")
            time.sleep(0.2)
        time.sleep(0.4)
        desk.shot("class-view-by-skill")
        out = subprocess.run(["/usr/bin/python3", str(HERE / "atspi_tables.py"),
                              str(desk.program.pid), "Résultats de la classe"],
                             env=desk.env, capture_output=True, text=True, timeout=60)
        check(out.returncode == 0, f"the class view could not be read: {out.stderr}")
        tables = json.loads(out.stdout)["tables"]
        (desk.shots / "class-view-tables.json").write_text(out.stdout)
        skills = next((t for t in tables if t["headers"][:1] == ["Élève"] and
                       SKILLS["1"] in t["headers"]), None)
        check(skills is not None, f"no table by skill: {[t['headers'] for t in tables]}")
        rows = {r[0]: r for r in skills["rows"]}
        column = skills["headers"].index(SKILLS["1"])
        check(rows[FIRST][column] == "0 / 1 (0 %)" and rows[SECOND][column] == "1 / 1 (100 %)" and
              rows["Toute la classe"][column] == "1 / 2 (50 %)",
              f"the table by skill: {skills}")
        log(f"the class view by skill: {skills['headers']} {skills['rows']}")
        desk.activate(view)
        desk.key("Escape")
        desk.wait_gone(view)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--olmaro", required=True, type=Path)
    parser.add_argument("--shots", required=True, type=Path)
    args = parser.parse_args()
    tools = ("Xvfb", "xdotool", "openbox", "setxkbmap", "xprop", "xwininfo", "import", "convert",
             "dbus-daemon")
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        print(f"SKIPPED: the exercise window test needs {', '.join(missing)} "
              "(run tools/deps.sh)")
        return rw.SKIP
    shutil.rmtree(args.shots, ignore_errors=True)
    args.shots.mkdir(parents=True)

    bus_pid = None

    def stop_bus():
        if bus_pid:
            subprocess.run(["kill", str(bus_pid)], check=False)

    with tempfile.TemporaryDirectory(prefix="olmaro-exercise-") as tmp:
        desk = rw.Desktop(args.olmaro.resolve(), args.shots, Path(tmp))

        def scenarios():
            nonlocal bus_pid
            desk.start()
            bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                                  "--print-pid=1"], env=desk.env, capture_output=True, text=True,
                                 timeout=30, check=True).stdout.split()
            desk.env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
            bus_pid = int(bus[1])
            desk.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            scenario = ExerciseScenario(desk)
            scenario.set_password()
            scenario.prepare_library()
            desk.start_program()
            scenario.first_pupil()
            scenario.second_pupil()
            scenario.teacher_class_view()
            scenario.quit()

        return rw.run_guarded(args.shots, [desk], scenarios, stop_bus)


if __name__ == "__main__":
    sys.exit(main())
