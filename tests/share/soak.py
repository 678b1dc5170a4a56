#!/usr/bin/env python3
"""The classroom at work on one share: pupils' PCs open the exercise while the teacher saves it.

READERS reader processes (the program's reading code, soakclient read) open textes/conte.txt and
its question file through the pupils' read-only mount, again and again, while one teacher's
process saves the text SAVES times through the teacher's mount (soakclient save) and checks each
outcome on the server's disk. Prints every count; fails on any torn, empty or mixed text seen by
a reader, any failed save reported as a success or a failed one that changed the file, and any
temporary file left on the server.

    soak.py --client build/tests/share/share_soakclient [--readers 30] [--saves 1000] [--plan]

With --plan it only prints how many readers and saves it would run on this machine, and exits.

Exit codes: 0 passed, 1 failed, 77 skipped (Samba or FUSE cannot run here).
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from schoolshare import SKIP, SchoolShare, Unavailable, check_can_run  # noqa: E402

QUESTIONS = ("2\r\nQui saute la haie ?\r\n2\r\nLe renard\r\nLa poule\r\n1\r\n"
             "Qui s'envole ?\r\n2\r\nLe renard\r\nLa poule\r\n2\r\n")


def counts(line):
    return {k: int(v) for k, v in (item.split("=") for item in line.split())}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", required=True)
    parser.add_argument("--readers", type=int, default=30)
    parser.add_argument("--saves", type=int, default=1000)
    parser.add_argument("--plan", action="store_true")
    args = parser.parse_args()
    # The cores this process may run on, not the machine's: CI pins its jobs to a few.
    cores = len(os.sched_getaffinity(0))
    if cores <= 2 and args.saves > 500:
        # Two cores run 30 readers, two file system daemons and the server: half the saves keep
        # the soak within a couple of minutes there.
        print(f"only {cores} cores: {args.saves} saves scaled down to 500")
        args.saves = 500
    if args.plan:
        print(f"plan: {args.readers} readers, {args.saves} saves")
        return 0
    try:
        check_can_run()
    except Unavailable as why:
        print(f"SKIPPED: the share soak needs Samba and FUSE: {why}")
        return SKIP

    with tempfile.TemporaryDirectory(prefix="olmaro-soak-") as tmp:
        os.chmod(tmp, 0o711)
        with SchoolShare(Path(tmp) / "school") as share:
            server_texts = share.library / "textes"
            (server_texts / "qcm").mkdir(parents=True)
            version0 = subprocess.run([args.client, "text", "0"], capture_output=True,
                                      check=True, timeout=30).stdout
            (server_texts / "conte.txt").write_bytes(version0)
            (server_texts / "qcm/conte.qst").write_bytes(QUESTIONS.encode("cp1252"))
            for path in (server_texts, server_texts / "qcm"):
                os.chown(path, 41001, 41001)
            os.chown(server_texts / "conte.txt", 41001, 41001)

            stop = Path(tmp) / "stop"
            started = time.monotonic()
            readers = [subprocess.Popen([args.client, "read", str(share.pupils / "textes"),
                                         str(stop)], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
                       for _ in range(args.readers)]
            try:
                saver = subprocess.run(
                    [args.client, "save", str(share.teacher / "textes"), str(server_texts),
                     str(args.saves)], capture_output=True, text=True, timeout=900)
            finally:
                stop.touch()
                outputs = [r.communicate(timeout=120) for r in readers]
            seconds = time.monotonic() - started
            print(saver.stderr, end="")
            saves = counts(saver.stdout)
            total = {}
            for out, err in outputs:
                for k, v in counts(out).items():
                    total[k] = total.get(k, 0) + v
                if err:
                    print(err, end="")
            # Old versions that pupils held open go when they let go: give the server a moment.
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                left = [n for n in os.listdir(server_texts) if n not in ("conte.txt", "qcm")]
                if not left:
                    break
                time.sleep(0.2)
            final = (server_texts / "conte.txt").read_bytes()

    print(f"{args.readers} readers, {args.saves} saves, {seconds:.1f} s")
    print(f"readers: {total.get('opened', 0)} openings, {total.get('whole', 0)} whole texts, "
          f"{total.get('torn', 0)} torn, {total.get('empty', 0)} empty, "
          f"{total.get('mixed', 0)} mixed, {total.get('questions_bad', 0)} question files not "
          f"whole, {total.get('reported', 0)} openings reported as failed")
    print(f"teacher: {saves['saved']} saved, {saves['failed']} failed, "
          f"{saves['false_success']} failed saves reported as success, "
          f"{saves['failed_but_changed']} failed saves that changed the file, "
          f"{saves['temporary_during']} temporary files seen after a save, "
          f"{len(left)} files of the saves left at the end {left}")
    bad = []
    for key in ("torn", "empty", "mixed", "questions_bad"):
        if total.get(key, 0):
            bad.append(f"{total[key]} {key}")
    for key in ("false_success", "failed_but_changed", "temporary_during"):
        if saves[key]:
            bad.append(f"{saves[key]} {key}")
    if left:
        bad.append(f"{len(left)} left")
    if saves["saved"] * 2 < saves["saves"]:
        # Failing safely is not enough: the teacher must be able to save while pupils read.
        bad.append(f"only {saves['saved']} of {saves['saves']} saves went through")
    if total.get("whole", 0) == 0:
        bad.append("no reader saw a whole text")
    if saves["saved"] and not final.startswith(b"Version "):
        bad.append("the file on the server is not a version of the text")
    if bad:
        print("FAILED: " + ", ".join(bad))
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
