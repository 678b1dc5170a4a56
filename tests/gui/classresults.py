#!/usr/bin/env python3
"""The class journal in the real program, driven from outside as a teacher and pupils would.

The setting resultsFolder is turned on with a class list (classe.txt) in the folder. Three pupils
sign in through the list: the first types her name in lower case and signs in under the list's
spelling; the second types a first name two pupils bear, is asked for more, and gives it; the
third makes a typo, is told, then types a first name alone and leaves half-way with F1. The
teacher signs in and opens « Fichier » › « Résultats de la classe », whose tables and labels are
read from the accessibility bus as a screen reader reads them (the program runs on a session bus
of its own, with Qt's accessibility bridge on): the runs, the per-choice table of « Par texte »,
the per-pupil table. The screenshots show the bar chart of « Par texte », a pupil's progress
chart, an answer sheet and the class list. The runs are exported for a spreadsheet from the view,
the per-question table with « olmaro --results-csv --questions », and both are opened with
LibreOffice Calc (headless, as a French spreadsheet reads them) and their cells checked: names
with their accents, dates, times and decimal numbers taken as numbers, not as text.

    classresults.py --olmaro build/olmaro --shots build/gui-screenshots-classresults

Exit codes: 0 passed, 1 failed, 77 skipped (a tool of the desktop or LibreOffice missing).
"""

import argparse
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path
from xml.etree import ElementTree

sys.path.insert(0, str(Path(__file__).resolve().parent))
import realwindow as rw  # noqa: E402
from realwindow import check, log  # noqa: E402

MAIN_NS = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def sheet_cells(xlsx):
    """The first sheet of a workbook as rows of (kind, value): kind "s" for text, "n" for a number,
    "e" for an empty cell."""
    with zipfile.ZipFile(xlsx) as book:
        shared = [
            "".join(t.text or "" for t in si.iter(f"{MAIN_NS}t"))
            for si in ElementTree.fromstring(book.read("xl/sharedStrings.xml")).iter(f"{MAIN_NS}si")
        ]
        sheet = ElementTree.fromstring(book.read("xl/worksheets/sheet1.xml"))
    rows = []
    for row in sheet.iter(f"{MAIN_NS}row"):
        cells = []
        for c in row.iter(f"{MAIN_NS}c"):
            # An empty cell may be left out of the sheet: each cell goes to its own column.
            letters = re.match(r"[A-Z]+", c.get("r", "")).group(0) if c.get("r") else None
            if letters:
                column = 0
                for letter in letters:
                    column = column * 26 + ord(letter) - ord("A") + 1
                while len(cells) < column - 1:
                    cells.append(("e", None))
            v = c.find(f"{MAIN_NS}v")
            if c.get("t") == "s":
                cells.append(("s", shared[int(v.text)]))
            elif v is None:
                cells.append(("e", None))
            else:
                cells.append(("n", float(v.text)))
        rows.append(cells)
    return rows


CLASS = ["Léa Martin", "Tom Petit", "Zoé Blanc", "Zoé Roux"]
FIRST, SECOND, THIRD = "Léa Martin", "Zoé Blanc", "Tom Petit"


class ClassScenario(rw.Scenario):
    def turn_journal_on(self):
        self.results = self.desk.home / "partage/résultats CM1"
        self.results.mkdir(parents=True)
        # Something that is no record lies in the folder, as on a real share.
        (self.results / "a-lire.txt").write_text("Dossier de la classe.\n", encoding="utf-8")
        (self.results / "classe.txt").write_text("\n".join(CLASS) + "\n", encoding="utf-8")
        conf = self.desk.home / ".config/olmaro/olmaro.conf"
        text = conf.read_text()
        check("[General]" in text, f"no [General] group in {conf}")
        conf.write_text(text.replace("[General]", f"[General]\nresultsFolder={self.results}", 1))
        log(f"resultsFolder={self.results}, a class list of {len(CLASS)} pupils")

    def records(self):
        return sorted(p for p in self.results.iterdir() if p.name.startswith("run-"))

    def refused_then(self, typed, told, known):
        """Types a name the list refuses; the box that says why, then the name box again."""
        desk = self.desk
        box = desk.wait_title("Olmaro 3.0", timeout=60, exclude=known)
        desk.answer_box(box, typed)
        message = desk.wait_title("Olmaro 3.0", exclude=known | {box})
        desk.shot(f"signin-refused-{len(known)}")
        text = self.read_labels(message)
        check(told in text, f"the sign-in said {text!r}, not {told!r}")
        desk.activate(message)
        desk.key("Return")
        desk.wait_gone(message)
        log(f"« {typed} » refused: {told}")

    def read_labels(self, wid):
        """The texts of a box, from the accessibility bus."""
        out = subprocess.run(["/usr/bin/python3", str(Path(__file__).resolve().parent /
                                                      "atspi_tables.py"),
                              str(self.desk.program.pid), self.desk.title(wid)],
                             env=self.desk.env, capture_output=True, text=True, timeout=60)
        import json
        return " ".join(json.loads(out.stdout)["labels"]) if out.returncode == 0 else out.stderr

    def run_text(self, user, plan_of, reading=0):
        """Opens the first text, reads it for some seconds, and answers as plan_of(questions)
        says: (question, answer) pairs."""
        name = self.open_first_text(user)
        time.sleep(reading)
        qst = self.library / "textes/qcm" / (name[:-4] + ".qst")
        questions = rw.read_questions(qst)
        self.text_name, self.questions = name, questions
        letters = ""
        for q, answer in plan_of(questions):
            letters += self.ask(q, len(questions), user, answer, questions)
            time.sleep(0.2)
        return letters

    def finish(self):
        desk = self.desk
        desk.activate(self.main)
        before = set(desk.windows())
        desk.click_control("fin")
        box = desk.wait_title("Fin de questionnaire", exclude=before)
        desk.activate(box)
        desk.key("Return")
        desk.wait_gone(box)

    def three_pupils(self):
        desk = self.desk
        # The first: her name in lower case, signed in as the list writes it.
        self.sign_in("lea martin")
        self.find_main(FIRST)
        desk.shot("first-pupil-signed-in")

        def first_plan(questions):
            # A number no choice has, then right; then a wrong choice on question 2; right after.
            plan = []
            for q, (_, choices, right) in enumerate(questions, 1):
                wrong = 1 if right != 1 else 2
                if q == 1:
                    plan += [(q, str(len(choices) + 1)), (q, str(right))]
                elif q == 2:
                    plan += [(q, str(wrong))]
                else:
                    plan += [(q, str(right))]
            return plan

        self.first_letters = self.run_text(FIRST, first_plan, reading=4)
        self.finish()
        log(f"{FIRST}: {self.first_letters}")

        # The second: a first name two pupils bear, then her whole name.
        desk.activate(self.main)
        known = set(desk.windows())
        desk.key("F1")
        self.refused_then("Zoé", "Deux élèves s'appellent Zoé : écris aussi ton nom.", known)
        self.sign_in("ZOE BLANC", known)
        self.find_main(SECOND)

        def second_plan(questions):
            # The same wrong choice as the first on question 2, the rest right.
            plan = []
            for q, (_, choices, right) in enumerate(questions, 1):
                plan += [(q, str((1 if right != 1 else 2) if q == 2 else right))]
            return plan

        self.second_letters = self.run_text(SECOND, second_plan, reading=2)
        self.finish()

        # The third: a typo, told; then his first name alone. He leaves after one answer.
        desk.activate(self.main)
        known = set(desk.windows())
        desk.key("F1")
        self.refused_then("Tomm", "Ce nom n'est pas sur la liste de la classe.", known)
        self.sign_in("tom", known)
        self.find_main(THIRD)
        self.run_text(THIRD, lambda questions: [(1, str(questions[0][2]))])
        desk.shot("third-pupil-mid-run")

        # F1 half-way: he says yes to leaving, and the teacher signs in.
        desk.activate(self.main)
        before = set(desk.windows())
        desk.key("F1")
        rw.confirm_leaving(desk, desk.wait_title("Olmaro 3", exclude=before))
        box = desk.wait_title("Olmaro 3.0", exclude=before)
        desk.answer_box(box, rw.TEACHER)
        pw_box, _ = desk.wait_new_window(before | {box})
        desk.answer_box(pw_box, rw.PASSWORD)
        greeting = desk.wait_title("Olmaro: édition", exclude=before)
        desk.activate(greeting)
        desk.key("Return")
        desk.wait_gone(greeting)
        self.find_main(rw.TEACHER)

    def records_say(self):
        import json
        records = [json.loads(p.read_text(encoding="utf-8")) for p in self.records()]
        check(len(records) == 3, f"expected three records, found {len(records)}")
        by_pupil = {r["pupil"]: r for r in records}
        check(set(by_pupil) == {FIRST, SECOND, THIRD}, f"the records' pupils: {set(by_pupil)}")
        check(by_pupil[THIRD]["finished"] is False, "the third run is not unfinished")
        first = by_pupil[FIRST]
        check(first["version"] == 2 and first["words"] > 0 and first["readingSeconds"] >= 0,
              f"the first record keeps no reading: {first}")
        typed = [a["typed"] for a in first["answers"]]
        check(len(typed) == len(self.questions) + 1 and typed[0] == str(len(self.questions[0][1]) + 1),
              f"the first record does not keep every answer typed: {first['answers']}")

    def class_view(self):
        desk = self.desk
        check(not any(p.name.startswith(".") for p in self.results.iterdir()),
              "a temporary file was left in the results folder")
        desk.activate(self.main)
        before = set(desk.windows())
        desk.key("alt+f")
        time.sleep(0.3)
        desk.key("c")
        view = desk.wait_title("Résultats de la classe", exclude=before)
        time.sleep(0.5)
        desk.shot("class-view")

        # An answer sheet: a double click on the first run of « Séances ».
        desk.activate(view)
        vx, vy, _, _ = desk.geometry(view)
        saved = desk.origin
        desk.origin = (vx, vy)
        before = set(desk.windows())
        desk.click(60, 147, double=True)  # the first row, below the filter and the headings
        desk.origin = saved
        time.sleep(0.3)
        sheet = desk.wait_title(f"Feuille de réponses : {FIRST}", exclude=before)
        time.sleep(0.4)
        desk.shot("answer-sheet")
        desk.activate(sheet)
        desk.key("Escape")
        desk.wait_gone(sheet)

        # « Par texte »: the per-choice table and the bars; « Par élève »: a pupil's progress,
        # once one is chosen; then the class list. The tabs and the rows are clicked.
        def click_in_view(x, y, double=False):
            saved = desk.origin
            desk.origin = (vx, vy)
            desk.click(x, y, double=double)
            desk.origin = saved

        desk.activate(view)
        click_in_view(125, 64)
        time.sleep(0.5)
        desk.shot("class-view-per-text")
        click_in_view(204, 64)
        time.sleep(0.3)
        click_in_view(60, 147)  # the first pupil
        time.sleep(0.5)
        desk.shot("class-view-per-pupil")
        click_in_view(307, 64)
        time.sleep(0.3)
        desk.shot("class-view-class-list")
        click_in_view(50, 64)
        # Each page filled once shown: the tables as a screen reader reads them.
        self.read_view_aloud()

        # Imprimer le résumé, with no printer: a PDF whose later pages carry the charts.
        desk.activate(view)
        before = set(desk.windows())
        desk.key("alt+i")
        told = desk.wait_title("Résultats de la classe", exclude=before | {view})
        desk.activate(told)
        desk.key("Return")
        desk.wait_gone(told)
        pdfs = list((desk.home / "Documents/Olmaro").glob("*.pdf"))
        check(len(pdfs) == 1, f"expected the class summary's PDF, found {pdfs}")
        text = subprocess.run(["pdftotext", "-layout", str(pdfs[0]), "-"], capture_output=True,
                              timeout=30, check=True).stdout.decode("utf-8")
        (desk.shots / "summary.txt").write_text(text)
        pages = text.split("\f")
        check("Olmaro : résultats de la classe" in pages[0], f"the summary's first page: {text}")
        check(len(pages) >= 3 and "Réponses justes par question" in pages[1] and
              f"Progrès de {FIRST}" in pages[2], f"the summary's charts are not printed: {text}")
        subprocess.run(["pdftoppm", "-png", "-r", "60", str(pdfs[0]),
                        str(desk.shots / "summary-page")], timeout=60, check=True)
        log(f"the class summary's PDF has {len(pages) - 1} page(s), charts after the text")

        # Exporter pour un tableur…: the file dialog, a path typed, then the box that says done.
        desk.activate(view)
        before = set(desk.windows())
        desk.key("alt+e")
        chooser = desk.wait_title("Exporter les résultats", exclude=before)
        time.sleep(0.5)
        export = desk.home / "export-classe.csv"
        desk.activate(chooser)
        desk.key("ctrl+a", "BackSpace")
        desk.type(str(export))
        desk.key("Return")
        desk.wait_gone(chooser)
        done = desk.wait_title("Résultats de la classe", exclude=before | {view})
        desk.activate(done)
        desk.key("Return")
        desk.wait_gone(done)
        check(export.exists(), f"no export at {export}")
        raw = export.read_bytes()
        check(raw.startswith(b"\xef\xbb\xbf"), "the export has no byte-order mark")
        lines = raw[3:].decode("utf-8").split("\r\n")
        (desk.shots / "export.csv").write_bytes(raw)
        check(len(lines) == 5 and lines[4] == "", f"expected a heading and three runs: {lines}")

        # Escape closes the view.
        desk.activate(view)
        desk.key("Escape")
        desk.wait_gone(view)
        return export

    def read_view_aloud(self):
        """The class view's tables as a screen reader reads them, from the accessibility bus."""
        desk = self.desk
        out = subprocess.run(["/usr/bin/python3", str(Path(__file__).resolve().parent /
                                                      "atspi_tables.py"),
                              str(desk.program.pid), "Résultats de la classe"],
                             env=desk.env, capture_output=True, text=True, timeout=60)
        check(out.returncode == 0, f"the class view could not be read: {out.stderr}")
        import json
        seen = json.loads(out.stdout)
        tables = seen["tables"]
        (desk.shots / "class-view-tables.json").write_text(out.stdout)
        count = len(self.questions)
        runs = next((t for t in tables if t["headers"][:2] == ["Élève", "Texte"]), None)
        check(runs is not None, f"no table of runs in the view: {tables}")
        rows = runs["rows"]
        check([r[0] for r in rows] == [FIRST, SECOND, THIRD], f"the runs table shows {rows}")
        check([r[5] for r in rows] == ["oui", "oui", "non"], f"finished or not: {rows}")
        # The third left after one right answer: scored over every question of the text.
        check(rows[2][3] == str(100 // count), f"the third pupil's score: {rows[2]}")
        check(rows[2][6] == f"1 / {count}", f"the third pupil's answered questions: {rows[2]}")
        check(rows[0][7] != "", f"no reading speed for the first run: {rows[0]}")
        questions = next((t for t in tables if t["headers"][:2] == ["N°", "Question"]), None)
        check(questions is not None and "Choix 1" in questions["headers"],
              f"no per-choice table: {tables}")
        q2 = questions["rows"][1]
        right = self.questions[1][2]
        wrong = 1 if right != 1 else 2
        wrong_cell = q2[4 + wrong]
        check(wrong_cell.startswith("2 — "), f"question 2: the wrong choice given twice: {q2}")
        check(q2[4 + right].startswith("✓ 0"), f"question 2: the right choice given by none: {q2}")
        pupils = next((t for t in tables if t["headers"][:2] == ["Élève", "Séances"]), None)
        check(pupils is not None and [r[0] for r in pupils["rows"]] == [FIRST, THIRD, SECOND],
              f"the per-pupil table: {tables}")
        check("Fichiers ignorés dans le dossier : 1 (1 sans rapport avec les résultats)."
              in seen["labels"], f"the skipped files are not told: {seen['labels']}")
        log(f"the class view read from the accessibility bus: {rows}")

    def questions_csv(self):
        out = subprocess.run([str(self.desk.olmaro), "--results-csv", "--questions"],
                             env=self.desk.env, capture_output=True, timeout=60)
        check(out.returncode == 0, f"--results-csv --questions failed: {out.stderr!r}")
        path = self.desk.home / "questions-classe.csv"
        path.write_bytes(out.stdout)
        (self.desk.shots / "questions.csv").write_bytes(out.stdout)
        return path

    def calc(self, export):
        home = self.desk.home / "libreoffice"
        out = self.desk.home / "calc"
        # ';' between fields, '"' around them, UTF-8, from line 1, a French setting.
        run = subprocess.run(
            ["soffice", f"-env:UserInstallation=file://{home}", "--headless",
             "--infilter=CSV:59,34,76,1,,1036", "--convert-to", "xlsx", "--outdir", str(out),
             str(export)], capture_output=True, text=True, timeout=180)
        xlsx = out / (export.stem + ".xlsx")
        check(run.returncode == 0 and xlsx.exists(),
              f"LibreOffice did not convert {export.name}: {run.stdout}{run.stderr}")
        return sheet_cells(xlsx)

    def check_in_calc(self, export, questions_csv):
        count = len(self.questions)
        rows = self.calc(export)
        check(len(rows) == 4, f"expected 4 rows in the sheet, found {len(rows)}")
        heading = [value for _, value in rows[0]]
        check(heading[:4] == ["Élève", "Texte", "Titre", "Date"] and
              heading[14:17] == ["Répondues", "Lecture (s)", "Mots/min"] and
              heading[17:] == [f"Q{q}" for q in range(1, count + 1)],
              f"the heading row is {heading}")
        by_pupil = {row[0][1]: row for row in rows[1:]}
        check(set(by_pupil) == {FIRST, SECOND, THIRD}, f"pupils {set(by_pupil)}")
        for name, finished in ((FIRST, "oui"), (SECOND, "oui"), (THIRD, "non")):
            row = by_pupil[name]
            kinds = "".join(kind for kind, _ in row)
            # Texts: pupil, text, title; numbers: the date, two times, the working time, the counts
            # and the percentage; texts again: finished, letters; numbers: answered, reading,
            # speed, the choices given.
            check(kinds[:14] == "sssnnnnnnnnnss" and set(kinds[14:]) <= {"n", "e"},
                  f"{name}: cell kinds {kinds} ({row})")
            check(row[12][1] == finished, f"{name}: finished is {row[12][1]}")
            check(row[3][1] > 40000, f"{name}: the date is no date serial: {row[3][1]}")
        check(by_pupil[THIRD][11][1] == 100 // count, f"the third's score: {by_pupil[THIRD]}")
        check(by_pupil[THIRD][14][1] == 1, f"the third answered one: {by_pupil[THIRD]}")
        log(f"the runs' export opens in LibreOffice as a table of {len(rows) - 1} runs")

        rows = self.calc(questions_csv)
        heading = [value for _, value in rows[0]]
        check(heading == ["Texte", "Titre", "N°", "Question", "Bonne réponse", "Réponses", "Justes",
                          "Réussite (%)"] + [f"Choix {k}" for k in range(1, 11)],
              f"the questions' heading row is {heading}")
        check(len(rows) == 1 + count, f"expected a line per question: {len(rows)} rows")
        q2 = rows[2]
        kinds = "".join(kind for kind, _ in q2)
        check(kinds == "ssns" + "n" * 14, f"question 2: cell kinds {kinds} ({q2})")
        right = self.questions[1][2]
        wrong = 1 if right != 1 else 2
        # The third pupil left before question 2: two answers, both the same wrong choice.
        check(q2[4][1] == right and q2[5][1] == 2 and q2[6][1] == 0,
              f"question 2: right choice, answers, right ones: {q2}")
        check(q2[7 + wrong][1] == 2, f"question 2: the wrong choice given twice: {q2}")
        log("the questions' table opens in LibreOffice, a line per question")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--olmaro", required=True, type=Path)
    parser.add_argument("--shots", required=True, type=Path)
    args = parser.parse_args()
    tools = ("Xvfb", "xdotool", "openbox", "setxkbmap", "xprop", "xwininfo", "import", "convert",
             "pdftotext", "pdftoppm", "soffice", "dbus-daemon")
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        print(f"SKIPPED: the class results window test needs {', '.join(missing)} "
              "(run tools/deps.sh)")
        return rw.SKIP
    shutil.rmtree(args.shots, ignore_errors=True)
    args.shots.mkdir(parents=True)

    bus_pid = None

    def stop_bus():
        if bus_pid:
            subprocess.run(["kill", str(bus_pid)], check=False)

    with tempfile.TemporaryDirectory(prefix="olmaro-class-") as tmp:
        desk = rw.Desktop(args.olmaro.resolve(), args.shots, Path(tmp))

        def scenarios():
            nonlocal bus_pid
            desk.start()
            # A session bus of its own, with the accessibility bridge on: the test reads the
            # view's tables as a screen reader would.
            bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1",
                                  "--print-pid=1"], env=desk.env, capture_output=True, text=True,
                                 timeout=30, check=True).stdout.split()
            desk.env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
            bus_pid = int(bus[1])
            desk.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            scenario = ClassScenario(desk)
            scenario.set_password()
            scenario.turn_journal_on()
            desk.start_program()
            scenario.three_pupils()
            scenario.records_say()
            export = scenario.class_view()
            scenario.quit()
            scenario.check_in_calc(export, scenario.questions_csv())

        return rw.run_guarded(args.shots, [desk], scenarios, stop_bus)


if __name__ == "__main__":
    sys.exit(main())
