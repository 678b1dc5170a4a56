#!/usr/bin/env python3
"""The real program on a real school share, driven from outside as in the classroom.

Starts the share (schoolshare.py) with the sample library on the server, and a desktop of its
own (Xvfb, openbox, the real olmaro binary; see tests/gui/realwindow.py). On a pupils' PC, whose
library is the read-only share and whose results folder is the class results share: a whole
pupil's run with the report written to the pupil's own Documents folder and its record to the
results share, nothing written into the library and no call made there that could change it
(traced with strace); a second pupil's run during which the server is stopped (the run goes on,
F1 still brings the sign-in box within seconds, the run's record waits), then the next F1 once the
server is back finds the library again; the teacher there is told « bibliothèque en lecture
seule » when browsing starts, and the waiting record is written once the teacher signs in. On
the teacher's PC, whose library is the writable
share: a save while the server hangs ends with a message within seconds while the window's clock
goes on, leaves the file as it was and nothing beside it, and the next save goes through.

    sharewindow.py --olmaro build/olmaro --shots build/share-screenshots

Exit codes: 0 passed, 1 failed, 77 skipped (Samba, FUSE or the desktop tools cannot run here).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "gui"))
from schoolshare import SKIP, SchoolShare, Unavailable, check_can_run  # noqa: E402
import realwindow  # noqa: E402
from realwindow import (CONTROLS, Desktop, Scenario, PUPIL, TEACHER, PASSWORD, check, log,  # noqa: E402
                        px)

OVERALL_SECONDS = 540
SAMPLE_LIBRARY = HERE.parent.parent / "assets/library"


def snapshot(folder):
    """Every file below folder with its bytes, to tell that nothing was written there."""
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*"))
            if p.is_file()}


# The calls through which a program changes files or folders; open and openat count when their
# flags ask for writing or creating.
CHANGING_CALLS = ("open,openat,creat,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,rmdir,"
                  "truncate,link,linkat,symlink,symlinkat,chmod,fchmodat,chown,fchownat,lchown,"
                  "utimensat,utimes,setxattr,lsetxattr,removexattr,lremovexattr,mknod,mknodat")
WRITING_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND")


class FileCalls:
    """The program's calls that could change files, traced with strace while it runs."""

    def __init__(self, pid, out):
        self.out = out
        self.proc = subprocess.Popen(
            ["strace", "-f", "-qq", "-s", "4096", "-e", f"trace={CHANGING_CALLS}", "-o", str(out),
             "-p", str(pid)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not self.traced(pid):
            check(time.monotonic() < deadline and self.proc.poll() is None,
                  "strace could not follow the program")
            time.sleep(0.05)

    @staticmethod
    def traced(pid):
        status = Path(f"/proc/{pid}/status").read_text()
        return re.search(r"^TracerPid:\s*[1-9]", status, re.M) is not None

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=20)
        return self.out.read_text(errors="replace").splitlines()


def calls_into(lines, folder):
    """The traced calls that name a path in folder: (reading, changing) lists of lines."""
    reading, changing = [], []
    prefix = str(folder) + "/"
    for line in lines:
        if f'"{prefix}' not in line and f'"{folder}"' not in line:
            continue
        call = re.match(r"\d+\s+(\w+)\(", line)
        name = call.group(1) if call else ""
        if name in ("open", "openat") and not any(flag in line for flag in WRITING_FLAGS):
            reading.append(line)
        else:
            changing.append(line)
    return reading, changing


def set_library(desk, root, results=None):
    """The library, and the results folder (none: no results are kept), for the next start."""
    conf = desk.home / ".config/olmaro/olmaro.conf"
    lines = [line for line in conf.read_text().splitlines()
             if not line.startswith(("libraryRoot=", "resultsFolder="))]
    at = lines.index("[General]") + 1
    lines.insert(at, f"libraryRoot={root}")
    if results:
        lines.insert(at + 1, f"resultsFolder={results}")
    conf.write_text("\n".join(lines) + "\n")


def records(folder):
    """The run records in a results folder, by file name, and any other file there."""
    kept, others = {}, []
    for path in sorted(folder.iterdir()):
        if re.fullmatch(r"run-\d{8}-\d{6}-.+\.json", path.name):
            kept[path.name] = json.loads(path.read_text(encoding="utf-8"))
        else:
            others.append(path.name)
    return kept, others


def check_records(share, expected, moment, wait=5):
    """The results share holds one record per (pupil, finished) expected, and nothing else, within
    wait seconds (the program writes them as the window goes on)."""
    deadline = time.monotonic() + wait
    while True:
        kept, others = records(share.results_folder)
        seen = sorted((r["pupil"], r["finished"]) for r in kept.values())
        if (seen == sorted(expected) and not others) or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    check(not others, f"{moment}: files other than records in the results folder: {others}")
    check(seen == sorted(expected), f"{moment}: the results folder holds {seen}, not {expected}")
    return kept


def boxes_since(desk, before):
    return {w: t for w, t in desk.windows().items() if w not in before}


def pupils_pc(desk, scenario, share):
    before_run = snapshot(share.library)
    calls = FileCalls(desk.program.pid, desk.shots / "pupil-file-calls.txt")
    scenario.pupil_run()
    check(snapshot(share.library) == before_run, "the pupil's run wrote into the library")
    kept = check_records(share, [(PUPIL, True)], "after the first pupil's run")
    record = next(iter(kept.values()))
    check(record["followUp"].count("V") == record["right"] and record["questionCount"] >= 3,
          f"the record does not agree with itself: {record}")
    log("a whole pupil's run on the read-only share; the report is in Documents, the record "
        "on the results share")

    # The second pupil: the server stops in the middle of the run.
    desk.activate(scenario.main)
    desk.key("F1")
    scenario.sign_in("Tom")
    scenario.find_main("Tom")
    name = scenario.open_first_text("Tom")
    questions = realwindow.read_questions(share.library / "textes/qcm" / (name[:-4] + ".qst"))
    scenario.ask(1, len(questions), "Tom", str(questions[0][2]), questions)
    share.stop_server()
    log("server stopped in the middle of Tom's run")
    verdict = scenario.ask(2, len(questions), "Tom", str(questions[1][2]), questions)
    check(verdict == "V", "the second answer was not judged")
    shot = desk.shot("server-stopped-run-goes-on")
    check(desk.pixel(shot, *realwindow.CANVAS_SPOT) == realwindow.BLACK,
          "the run's feedback screen is gone once the server stopped")

    # F1 with the server away: the sign-in box comes within seconds, the list is empty.
    desk.activate(scenario.main)
    before = set(desk.windows())
    started = time.monotonic()
    desk.key("F1")
    # Tom's run is under way: he is asked first, and says « Oui ».
    realwindow.confirm_leaving(desk, desk.wait_title("Olmaro 3", timeout=20, exclude=before))
    box = desk.wait_title("Olmaro 3.0", timeout=20, exclude=before)
    waited = time.monotonic() - started
    log(f"F1 with the server stopped: the sign-in box after {waited:.1f} s")
    desk.answer_box(box, "Tom")
    # The library cannot be reached: a box says so within seconds, the list stays empty.
    started = time.monotonic()
    told = desk.wait_title("Olmaro: bibliothèque", timeout=20, exclude=before | {box})
    log(f"F1 with the server stopped: the box naming the library after "
        f"{time.monotonic() - started:.1f} s")
    desk.shot("server-stopped-library-named")
    desk.activate(told)
    desk.key("Return")
    desk.wait_gone(told)
    scenario.find_main("Tom")
    desk.shot("server-stopped-empty-list")
    # Tom's run, left with F1 while the server was stopped, could not be kept yet.
    check_records(share, [(PUPIL, True)], "with the server stopped")

    share.start_server()
    log("server started again")
    # The next F1 finds the library again (the client may need a moment to reconnect).
    deadline = time.monotonic() + 30
    listed = False
    while not listed and time.monotonic() < deadline:
        desk.activate(scenario.main)
        before = set(desk.windows())
        desk.key("F1")
        scenario.sign_in("Tom", known=before)
        # While the client reconnects, the library may still be named as unreachable: that box
        # is closed and F1 tried again; otherwise the texts are listed.
        waiting = time.monotonic() + 8
        while time.monotonic() < waiting:
            named = [w for w, t in boxes_since(desk, before).items()
                     if t == "Olmaro: bibliothèque"]
            if named:
                desk.activate(named[0])
                desk.key("Return")
                desk.wait_gone(named[0])
                break
            shot = desk.shot("after-restart-list")
            left, top, width, _ = CONTROLS["File1"]
            # Names: dark letters on the list's white.
            colours = desk.colours(shot, px(left) + 4, px(top) + 2, 80, 12)
            if (255, 255, 255) in colours and any(sum(c) < 150 for c in colours):
                listed = True
                break
            time.sleep(0.5)
        if not listed:
            time.sleep(2)
    scenario.find_main("Tom")
    check(listed, "after the server came back, F1 does not list the texts")
    scenario.open_first_text("Tom")
    desk.shot("after-restart-opened")
    log("the next F1 found the library again")

    # Both pupils' runs, the server's stop and the F1s: the trace sees the program open the
    # library's files, and never try to change one there.
    reading, changing = calls_into(calls.stop(), share.pupils)
    check(any(line for line in reading if ".qst" in line),
          "the trace of the pupils' runs does not show a question file being read")
    check(not changing, "the pupils' runs tried to change the library:\n" + "\n".join(changing))
    log(f"the pupils' runs: {len(reading)} openings for reading in the library, no call that "
        "could change it")

    # The teacher at a pupils' PC: told at once that the library is read-only here.
    desk.activate(scenario.main)
    before = set(desk.windows())
    desk.key("F1")
    box = desk.wait_title("Olmaro 3.0", exclude=before)
    desk.answer_box(box, TEACHER)
    pw_box, _ = desk.wait_new_window(before | {box})
    desk.answer_box(pw_box, PASSWORD)
    greeting = desk.wait_title("Olmaro: édition", exclude=before)
    desk.activate(greeting)
    desk.key("Return")
    desk.wait_gone(greeting)
    # Then what the pupils met while the server was stopped, told to the teacher only.
    met = desk.wait_title("Olmaro: édition", exclude=before | {greeting})
    desk.shot("teacher-told-what-pupils-met")
    desk.activate(met)
    desk.key("Return")
    desk.wait_gone(met)
    scenario.find_main(TEACHER)
    # The teacher's sign-in wrote the record that waited: Tom's run, unfinished.
    check_records(share, [(PUPIL, True), ("Tom", False)], "after the teacher's sign-in")
    check(not boxes_since(desk, before), "the teacher's sign-in brought a box: "
          f"{list(boxes_since(desk, before).values())}")
    log("the record that waited while the server was stopped is on the results share")
    before = set(desk.windows())
    desk.activate(scenario.main)
    desk.key("alt+f")
    time.sleep(0.3)
    desk.key("p")
    told = desk.wait_title("Olmaro: parcourir", timeout=15, exclude=before)
    desk.shot("teacher-told-read-only")
    desk.activate(told)
    desk.key("Return")
    desk.wait_gone(told)
    log("the teacher at a pupils' PC was told the library is read-only")

    # The workshop there too: a new exercise is refused in a box of its own, and nothing is made.
    before = set(desk.windows())
    desk.activate(scenario.main)
    desk.key("alt+f")
    time.sleep(0.3)
    desk.key("n")  # « Nouvel exercice... »
    box = desk.wait_title("Olmaro: nouvel exercice", exclude=before)
    desk.answer_box(box, "Le hérisson")
    refused = desk.wait_title("Olmaro: nouvel exercice", timeout=15, exclude=before | {box})
    desk.shot("new-exercise-read-only")  # the box says « bibliothèque en lecture seule »
    check(not (share.library / "textes/Le hérisson.txt").exists(),
          "a new exercise was made on the read-only share")
    desk.activate(refused)
    desk.key("Return")
    desk.wait_gone(refused)
    log("a new exercise at a pupils' PC was refused, and nothing was made")
    scenario.quit()


def teachers_pc(desk, scenario, share):
    desk.start_program()
    scenario.main = None
    before = set(desk.windows())
    box = desk.wait_title("Olmaro 3.0", timeout=60)
    desk.answer_box(box, TEACHER)
    pw_box, _ = desk.wait_new_window(before | {box})
    desk.answer_box(pw_box, PASSWORD)
    greeting = desk.wait_title("Olmaro: édition")
    desk.activate(greeting)
    desk.key("Return")
    desk.wait_gone(greeting)
    scenario.find_main(TEACHER)

    desk.activate(scenario.main)
    before = set(desk.windows())
    desk.key("alt+f")
    time.sleep(0.3)
    desk.key("p")
    time.sleep(2)
    check(not boxes_since(desk, before), "a box appeared on entering edit mode on the writable "
          f"share: {list(boxes_since(desk, before).values())}")

    # The first text, loaded for editing; a line added at its end.
    names = sorted(p.name for p in (share.library / "textes").iterdir() if p.is_file())
    left, top, _, _ = CONTROLS["File1"]
    desk.click(px(left) + 30, px(top) + 7, double=True)
    name = desk.wait_for("the text opened in edit mode", lambda ws: next(
        (n for n in names if ws.get(scenario.main, "").startswith(f"Olmaro: {n} ")), None))
    on_server = share.library / "textes" / name
    original = on_server.read_bytes()
    t_left, t_top, _, _ = CONTROLS["Text1"]
    desk.click(px(t_left) + 40, px(t_top) + 40)
    desk.key("ctrl+End")
    desk.type("Fin ajoutée.")
    time.sleep(0.3)
    desk.shot("teacher-edited")

    # The server hangs during the save: a message within seconds, the clock goes on meanwhile.
    share.freeze_server()
    log("server frozen")
    before = set(desk.windows())
    desk.activate(scenario.main)
    desk.key("alt+f")
    time.sleep(0.3)
    started = time.monotonic()
    desk.key("s")
    titles = set()
    message = None
    while time.monotonic() - started < 30 and message is None:
        windows = desk.windows()
        titles.add(windows.get(scenario.main, ""))
        message = next((w for w, t in windows.items()
                        if w not in before and t == "Olmaro: sauvegarde"), None)
        time.sleep(0.2)
    waited = time.monotonic() - started
    check(message is not None, "no message after a save on a hung server within 30 s")
    clock = {t for t in titles if re.search(r"\d\d:\d\d s", t)}
    log(f"save on a hung server: its message after {waited:.1f} s; the window's caption took "
        f"{len(clock)} clock values meanwhile")
    check(len(clock) >= 2, f"the window's clock stood still while the save waited: {titles}")
    desk.shot("save-on-hung-server")
    desk.activate(message)
    desk.key("Return")
    desk.wait_gone(message)
    share.thaw_server()
    log("server thawed")

    deadline = time.monotonic() + 40
    while True:
        left_over = [p.name for p in (share.library / "textes").iterdir() if "olmaro-" in p.name]
        if not left_over or time.monotonic() > deadline:
            break
        time.sleep(0.5)
    check(not left_over, f"files of the failed save are left on the server: {left_over}")
    check(on_server.read_bytes() == original, "the failed save changed the file on the server")

    # Once the server answers, the same save goes through.
    deadline = time.monotonic() + 30
    expected = original + "Fin ajoutée.\r\n".encode("cp1252")
    while True:
        before = set(desk.windows())
        desk.activate(scenario.main)
        desk.key("alt+f")
        time.sleep(0.3)
        desk.key("s")
        time.sleep(3)
        extra = boxes_since(desk, before)
        for wid in extra:
            desk.activate(wid)
            desk.key("Return")
            desk.wait_gone(wid)
        if on_server.read_bytes() == expected or time.monotonic() > deadline:
            break
    desk.shot("saved-after-thaw")
    check(on_server.read_bytes() == expected,
          f"the save after the server came back did not write the text: "
          f"{on_server.read_bytes()[-60:]!r}")
    log("the save after the server came back wrote the edited text")
    scenario.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--olmaro", required=True, type=Path)
    parser.add_argument("--shots", required=True, type=Path)
    args = parser.parse_args()
    missing = [t for t in ("Xvfb", "xdotool", "openbox", "setxkbmap", "xprop", "xwininfo",
                           "import", "convert", "pdftotext", "strace") if shutil.which(t) is None]
    if missing:
        print(f"SKIPPED: the share window test needs {', '.join(missing)} (run tools/deps.sh)")
        return SKIP
    try:
        check_can_run()
    except Unavailable as why:
        print(f"SKIPPED: the share window test needs a real Samba share: {why}")
        return SKIP
    shutil.rmtree(args.shots, ignore_errors=True)
    args.shots.mkdir(parents=True)

    with tempfile.TemporaryDirectory(prefix="olmaro-sharewin-") as tmp:
        os.chmod(tmp, 0o711)
        desks = []

        def on_share():
            with SchoolShare(Path(tmp) / "school", results=True) as share:
                shutil.copytree(SAMPLE_LIBRARY, share.library, dirs_exist_ok=True)
                subprocess.run(["chown", "-R", "41001:41001", str(share.library)], check=True)
                home = Path(tmp) / "home"
                home.mkdir()
                desk = Desktop(args.olmaro.resolve(), args.shots, home)
                desks.append(desk)
                desk.start()
                scenario = Scenario(desk)
                scenario.library = share.library
                scenario.set_password()
                set_library(desk, share.pupils, share.results)
                desk.start_program()
                pupils_pc(desk, scenario, share)
                set_library(desk, share.teacher)
                teachers_pc(desk, scenario, share)
                if share.smbd:
                    share.thaw_server()

        return realwindow.run_guarded(args.shots, desks, on_share, seconds=OVERALL_SECONDS)


if __name__ == "__main__":
    sys.exit(main())
