#!/usr/bin/env python3
"""The class journal in the real program, driven from outside as a teacher and pupils would.

The setting resultsFolder is turned on; a first pupil finishes a run, a second leaves hers with F1
after one answer, then the teacher signs in and opens « Fichier » › « Résultats de la classe »,
whose tables and labels are read from the accessibility bus as a screen reader reads them (the
program runs on a session bus of its own, with Qt's accessibility bridge on), and exports the table
for a spreadsheet from the view. The export is opened with LibreOffice Calc
(headless, as a French spreadsheet reads it) and its cells are checked: names with their accents,
dates, times and decimal numbers taken as numbers, not as text.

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
    """The first sheet of a workbook as rows of (kind, value): kind "s" for text, "n" for a number."""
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
            v = c.find(f"{MAIN_NS}v")
            if c.get("t") == "s":
                cells.append(("s", shared[int(v.text)]))
            else:
                cells.append(("n", float(v.text) if v is not None else None))
        rows.append(cells)
    return rows


class ClassScenario(rw.Scenario):
    def turn_journal_on(self):
        self.results = self.desk.home / "partage/résultats CM1"
        self.results.mkdir(parents=True)
        # Something that is no record lies in the folder, as on a real share.
        (self.results / "a-lire.txt").write_text("Dossier de la classe.\n", encoding="utf-8")
        conf = self.desk.home / ".config/olmaro/olmaro.conf"
        text = conf.read_text()
        check("[General]" in text, f"no [General] group in {conf}")
        conf.write_text(text.replace("[General]", f"[General]\nresultsFolder={self.results}", 1))
        log(f"resultsFolder={self.results}")

    def records(self):
        return sorted(p for p in self.results.iterdir() if p.name.startswith("run-"))

    def class_view(self):
        desk = self.desk
        records = self.records()
        check(len(records) == 2, f"expected two records, found {[p.name for p in records]}")
        check(not any(p.name.startswith(".") for p in self.results.iterdir()),
              "a temporary file was left in the results folder")

        desk.activate(self.main)
        before = set(desk.windows())
        desk.key("alt+f")
        time.sleep(0.3)
        desk.shot("menu-fichier-teacher")
        desk.key("c")
        view = desk.wait_title("Résultats de la classe", exclude=before)
        time.sleep(0.5)
        desk.shot("class-view")
        self.read_view_aloud()
        # The other two pages: per text (the most missed question stands out) and per pupil.
        desk.activate(view)
        desk.key("ctrl+Tab")
        time.sleep(0.3)
        desk.shot("class-view-per-text")
        desk.key("ctrl+Tab")
        time.sleep(0.3)
        desk.shot("class-view-per-pupil")
        desk.key("ctrl+Tab")

        # Exporter pour un tableur…: the file dialog, a path typed, then the box that says done.
        desk.activate(view)
        before = set(desk.windows())
        desk.key("alt+e")
        chooser = desk.wait_title("Exporter les résultats", exclude=before)
        time.sleep(0.5)
        desk.shot("export-dialog")
        export = desk.home / "export-classe.csv"
        desk.activate(chooser)
        desk.key("ctrl+a", "BackSpace")
        desk.type(str(export))
        desk.key("Return")
        desk.wait_gone(chooser)
        done = desk.wait_title("Résultats de la classe", exclude=before | {view})
        desk.shot("export-done")
        desk.activate(done)
        desk.key("Return")
        desk.wait_gone(done)
        check(export.exists(), f"no export at {export}")
        raw = export.read_bytes()
        check(raw.startswith(b"\xef\xbb\xbf"), "the export has no byte-order mark")
        lines = raw[3:].decode("utf-8").split("\r\n")
        (desk.shots / "export.csv").write_bytes(raw)
        check(len(lines) == 4 and lines[3] == "", f"expected a heading and two runs: {lines}")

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
        runs = next((t for t in tables if t["headers"][:2] == ["Élève", "Texte"]), None)
        check(runs is not None, f"no table of runs in the view: {tables}")
        rows = runs["rows"]
        check([r[0] for r in rows] == [rw.PUPIL, rw.SECOND_PUPIL],
              f"the runs table shows {rows}")
        check([r[5] for r in rows] == ["oui", "non"], f"finished or not: {rows}")
        check(rows[1][3] == "100", f"the second pupil's one right answer: {rows[1]}")
        texts = next((t for t in tables if t["headers"][:2] == ["Texte", "Titre"]), None)
        check(texts is not None and len(texts["rows"]) == 1, f"the per-text table: {tables}")
        # One finished run: the class average is its percentage.
        check(texts["rows"][0][5] == rows[0][3] + ",0", f"the class average: {texts['rows']}")
        pupils = next((t for t in tables if t["headers"][:2] == ["Élève", "Séances"]), None)
        check(pupils is not None and [r[0] for r in pupils["rows"]] == [rw.PUPIL, rw.SECOND_PUPIL],
              f"the per-pupil table: {tables}")
        check("Fichiers ignorés dans le dossier : 1 (1 sans rapport avec les résultats)."
              in seen["labels"], f"the skipped files are not told: {seen['labels']}")
        log(f"the class view read from the accessibility bus: {rows}")

    def check_in_calc(self, export):
        home = self.desk.home / "libreoffice"
        out = self.desk.home / "calc"
        # ';' between fields, '"' around them, UTF-8, from line 1, a French setting.
        run = subprocess.run(
            ["soffice", f"-env:UserInstallation=file://{home}", "--headless",
             "--infilter=CSV:59,34,76,1,,1036", "--convert-to", "xlsx", "--outdir", str(out),
             str(export)], capture_output=True, text=True, timeout=180)
        xlsx = out / (export.stem + ".xlsx")
        check(run.returncode == 0 and xlsx.exists(),
              f"LibreOffice did not convert the export: {run.stdout}{run.stderr}")
        rows = sheet_cells(xlsx)
        check(len(rows) == 3, f"expected 3 rows in the sheet, found {len(rows)}")
        heading = [value for _, value in rows[0]]
        check(heading[:4] == ["Élève", "Texte", "Titre", "Date"] and len(heading) == 14,
              f"the heading row is {heading}")
        by_pupil = {row[0][1]: row for row in rows[1:]}
        check(set(by_pupil) == {rw.PUPIL, rw.SECOND_PUPIL}, f"pupils {set(by_pupil)}")
        for name, finished in ((rw.PUPIL, "oui"), (rw.SECOND_PUPIL, "non")):
            row = by_pupil[name]
            kinds = "".join(kind for kind, _ in row)
            # Texts: pupil, text, title; numbers: the date, two times, the working time, the counts
            # and the percentage; texts again: finished, letters.
            check(kinds == "sssnnnnnnnnnss", f"{name}: cell kinds {kinds} ({row})")
            check(row[12][1] == finished, f"{name}: finished is {row[12][1]}")
            check(0 <= row[11][1] <= 100, f"{name}: percentage {row[11][1]}")
            check(row[3][1] > 40000, f"{name}: the date is no date serial: {row[3][1]}")
        log(f"the export opens in LibreOffice as a table of {len(rows) - 1} runs")

    def second_pupil_records_unfinished(self):
        import json
        records = [json.loads(p.read_text(encoding="utf-8")) for p in self.records()]
        by_pupil = {r["pupil"]: r for r in records}
        check(by_pupil[rw.PUPIL]["finished"] is True, "the first run is not marked finished")
        check(by_pupil[rw.SECOND_PUPIL]["finished"] is False, "the second run is not unfinished")
        check(by_pupil[rw.SECOND_PUPIL]["followUp"] == "V", "the second run has not its one V")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--olmaro", required=True, type=Path)
    parser.add_argument("--shots", required=True, type=Path)
    args = parser.parse_args()
    tools = ("Xvfb", "xdotool", "openbox", "setxkbmap", "xprop", "xwininfo", "import", "convert",
             "pdftotext", "soffice", "dbus-daemon")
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
            scenario.pupil_run()
            scenario.interrupted_run_then_teacher()
            scenario.second_pupil_records_unfinished()
            export = scenario.class_view()
            scenario.quit()
            scenario.check_in_calc(export)

        return rw.run_guarded(args.shots, [desk], scenarios, stop_bus)


if __name__ == "__main__":
    sys.exit(main())
