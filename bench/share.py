#!/usr/bin/env python3
"""Opening an exercise and listing a folder of 1,000 texts through the school share, as ratios to
the same on the local disk, in the same run (bench_share on both, alternately).

    bench/share.py BUILD_DIR [--runs N]     (BUILD_DIR from bench/run.sh: build-bench)

The share is the tests' own (tests/share/schoolshare.py): a private Samba server on this machine
and the pupils' smbnetfs mount, so the figures show what the client and the protocol cost, not a
real network's latency. Exit code 77 when Samba or FUSE cannot run here.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests/share"))
from schoolshare import SKIP, SchoolShare, Unavailable, check_can_run  # noqa: E402

TEXT = ("Le castor et la rivière\r\n\r\n" + "Le petit castor coupe une branche de saule, puis il "
        "la traîne jusqu'à sa hutte au milieu de l'étang.\r\n" * 40).encode("cp1252")
QUESTIONS = ("1\r\nQue coupe le castor ?\r\n2\r\nUne branche\r\nUne fleur\r\n1\r\n").encode("cp1252")


def make_library(root):
    texts = root / "textes"
    (texts / "qcm").mkdir(parents=True)
    (texts / "mille").mkdir()
    (texts / "conte.txt").write_bytes(TEXT)
    (texts / "qcm/conte.qst").write_bytes(QUESTIONS)
    for i in range(1000):
        (texts / "mille" / f"texte{i:04d}.txt").write_bytes(b"Un texte court.\r\n")


def measure(program, library, repeats):
    out = subprocess.run([str(program), str(library), str(repeats)], capture_output=True,
                         text=True, timeout=600)
    if out.returncode != 0:
        raise RuntimeError(f"bench_share on {library}: {out.stderr.strip()}")
    return {k: float(v) for k, v in (item.split("=") for item in out.stdout.split())}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    program = Path(args.build) / "bench/bench_share"
    if not program.exists():
        print(f"no {program}: run bench/run.sh first (it builds the benchmarks)")
        return 1
    try:
        check_can_run()
    except Unavailable as why:
        print(f"SKIPPED: the share benchmark needs Samba and FUSE: {why}")
        return SKIP
    with tempfile.TemporaryDirectory(prefix="olmaro-bench-share-") as tmp:
        os.chmod(tmp, 0o711)
        local = Path(tmp) / "local"
        make_library(local)
        with SchoolShare(Path(tmp) / "school", log=lambda _m: None) as share:
            make_library(share.library)
            subprocess.run(["chown", "-R", "41001:41001", str(share.library)], check=True)
            rows = {"open": ([], []), "list": ([], [])}
            for _ in range(args.runs):  # alternately, so that both meet the same machine
                on_disk = measure(program, local, 20)
                on_share = measure(program, share.pupils, 20)
                for key in rows:
                    rows[key][0].append(on_share[f"{key}_ms"])
                    rows[key][1].append(on_disk[f"{key}_ms"])
    names = {"open": "opening an exercise (text and question file)",
             "list": "listing a folder of 1,000 texts"}
    print(f"{'benchmark':<48} {'share':>10} {'local disk':>11} {'ratio':>8}")
    for key, (share_ms, disk_ms) in rows.items():
        s, d = statistics.median(share_ms), statistics.median(disk_ms)
        print(f"{names[key]:<48} {s:>8.2f} ms {d:>8.3f} ms {s / d:>7.1f}×")
    return 0


if __name__ == "__main__":
    sys.exit(main())
