#!/usr/bin/env python3
"""Runs the benchmarks and prints, for each, the ratio to the floor that the toolkit sets.

    bench/bench.py BUILD_FOLDER [--runs N]
        [--only startup,commands,clock,open,feedback,results,speech,workshop,soak]

Start-up and the idle clock run the real program under an Xvfb of their own (no window manager, so
that top-level windows are children of the root window and their mapping can be watched from
outside). Opening and the feedback screen run in-process benchmarks offscreen; the memory over a
day of pupils runs in-process on the same Xvfb, where boxes draw their buttons' icons. Nothing here is a
test: the targets are printed beside the ratios, never asserted.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TARGETS = {
    "startup": 1.05,
    "memory": 1.30,
    "open": 1.20,
    "clock_percent": 0.3,
    "version": 1.30,
    "import": 3.00,
    "check": 1.50,
}


def free_display(first=90):
    for n in range(first, first + 100):
        if not Path(f"/tmp/.X11-unix/X{n}").exists() and not Path(f"/tmp/.X{n}-lock").exists():
            return n
    raise RuntimeError("no free X display number")


class Xvfb:
    def __init__(self):
        self.display = free_display(190)
        self.proc = subprocess.Popen(
            ["Xvfb", f":{self.display}", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = Path(f"/tmp/.X11-unix/X{self.display}")
        deadline = time.monotonic() + 10
        while not socket.exists():
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            time.sleep(0.05)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()


def program_env(home, display):
    env = dict(os.environ)
    env.update({
        "HOME": str(home),
        "XDG_CONFIG_HOME": str(home / ".config"),
        "XDG_DATA_HOME": str(home / ".local/share"),
        "XDG_CACHE_HOME": str(home / ".cache"),
        "XDG_RUNTIME_DIR": str(home / "runtime"),
        "CUPS_SERVER": str(home / "no-cups.sock"),
        "DISPLAY": f":{display}",
        "QT_QPA_PLATFORM": "xcb",
        "LC_ALL": "C.UTF-8",
    })
    (home / "runtime").mkdir(mode=0o700, parents=True, exist_ok=True)
    return env


def xwait(build, title, command, env):
    out = subprocess.run([str(build / "bench/olmaro_xwait"), title, "20", "--"] + command,
                         env=env, capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        raise RuntimeError(f"{command[0]}: {out.stderr.strip()}")
    fields = dict(part.split("=") for part in out.stdout.split())
    return float(fields["ms"]), int(fields["maxrss_kib"]), float(fields["cpu_ms"])


def ratio_line(name, value, floor, unit, target=None):
    ratio = value / floor if floor else float("inf")
    verdict = ""
    if target is not None:
        verdict = f"   target {target:.2f}x: {'met' if ratio <= target else 'MISSED'}"
    print(f"{name:<40} {value:10.2f} {unit:<4} floor {floor:10.2f} {unit:<4} ratio {ratio:5.2f}x{verdict}")
    return ratio


def libraries_opened(command, env, folder):
    """The shared libraries a command opens, as the dynamic linker tells them."""
    log = folder / "ld"
    subprocess.run(command, env=dict(env, LD_DEBUG="libs", LD_DEBUG_OUTPUT=str(log)),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                   timeout=60)
    opened = set()
    for part in folder.glob("ld.*"):
        for line in part.read_text(errors="replace").splitlines():
            if "calling init: " in line:
                opened.add(line.split("calling init: ", 1)[1].strip())
        part.unlink()
    return len(opened)


def gift_bank(questions):
    """A bank as a teacher's would be: names, comments, a few HTML questions and feedback (as
    bench_workshop.cpp makes it)."""
    parts = ["// Banque de lecture du CM1\n\n"]
    for q in range(1, questions + 1):
        html = q % 5 == 0
        parts.append(f"::Lecture {q}:: " + ("[html]<p>" if html else "") +
                     f"Dans le chapitre {q}, où l'écureuil cache-t-il ses noisettes avant l'hiver ?" +
                     ("</p>" if html else "") +
                     " {\n\t=Dans le creux d'un vieux chêne#Bravo !\n\t~Sous la neige\n\t~Dans le "
                     "grenier de la ferme\n\t~Au fond de l'étang#Il n'aime pas l'eau.\n}\n\n")
    return "".join(parts).encode("utf-8")


def make_library(root, texts):
    """A library of texts, each with its question file of five questions, in Windows-1252."""
    (root / "textes/qcm").mkdir(parents=True, exist_ok=True)
    for n in range(1, texts + 1):
        name = f"texte{n:05d}"
        (root / "textes" / f"{name}.txt").write_bytes(
            f"L'écureuil et l'hiver, chapitre {n}.\r\n".encode("cp1252"))
        questions = "5\r\n" + "".join(
            f"Où l'écureuil cache-t-il la noisette {q} ?\r\n4\r\nDans un chêne\r\nSous la neige"
            "\r\nAu grenier\r\nDans l'étang\r\n1\r\n" for q in range(1, 6))
        (root / "textes/qcm" / f"{name}.qst").write_bytes(questions.encode("cp1252"))


def bench_commands(build, runs, home):
    env = program_env(home, 0)
    del env["DISPLAY"]
    work = home / "commands"
    work.mkdir(exist_ok=True)
    program = str(build / "olmaro")
    floor = str(build / "bench/olmaro_corefloor")
    bank = work / "banque.gift"
    bank.write_bytes(gift_bank(20000))
    small = work / "petite"
    make_library(small, 1)
    large = work / "biblio"
    make_library(large, 10000)
    rows = [  # name, the program's command, the floor's, target, repeats
        ("olmaro --version", [program, "--version"], [floor], TARGETS["version"], runs * 5),
        ("olmaro --check of one exercise", [program, "--check", str(small)], [floor, str(small)],
         None, runs * 5),
        ("olmaro --import of 20,000 questions",
         [program, "--import", str(bank), "--output", str(work / "banque.qst"), "--force"], [floor, str(bank)],
         TARGETS["import"], runs),
        ("olmaro --check of 10,000 texts", [program, "--check", str(large)], [floor, str(large)],
         TARGETS["check"], runs),
    ]
    print("commands, process start to exit (the report to a file), against a Qt Core program that"
          " reads the same files:")
    print(f"  libraries opened: olmaro --version {libraries_opened(rows[0][1], env, work)},"
          f" floor {libraries_opened(rows[0][2], env, work)}")
    report = work / "rapport.txt"
    for name, command, floor_command, target, repeats in rows:
        times = {"program": [], "floor": []}
        for index in range(repeats + 1):  # alternate, so that both meet the same machine
            for side, what in (("program", command), ("floor", floor_command)):
                with report.open("wb") as out:
                    # No timeout: with one, Python polls for the end with growing sleeps, and the
                    # times would come in steps of them.
                    start = time.perf_counter()
                    subprocess.run(what, env=env, stdout=out, stderr=subprocess.DEVNULL,
                                   stdin=subprocess.DEVNULL)
                    elapsed = (time.perf_counter() - start) * 1000
                if index > 0:  # the first warms the page cache
                    times[side].append(elapsed)
        ratio_line(f"  {name}", statistics.median(times["program"]),
                   statistics.median(times["floor"]), "ms", target)


def bench_startup(build, runs, xvfb, home):
    env = program_env(home, xvfb.display)
    olmaro = [str(build / "olmaro")]
    floor = [str(build / "bench/olmaro_floor"), "startup"]
    # The first start installs the sample library; it is not what a classroom sees every morning.
    xwait(build, "Olmaro 3.0", olmaro, env)
    xwait(build, "Plancher", floor, env)
    times = {"olmaro": [], "floor": []}
    rss = {"olmaro": [], "floor": []}
    cpu = {"olmaro": [], "floor": []}
    for _ in range(runs):  # alternate, so that both meet the same machine
        for name, command, title in (("olmaro", olmaro, "Olmaro 3.0"), ("floor", floor, "Plancher")):
            ms, kib, cpu_ms = xwait(build, title, command, env)
            times[name].append(ms)
            rss[name].append(kib)
            cpu[name].append(cpu_ms)
    print(f"start-up, process start to the sign-in box mapped, median of {runs}:")
    ratio_line("  start-up", statistics.median(times["olmaro"]), statistics.median(times["floor"]),
               "ms", TARGETS["startup"])
    ratio_line("  CPU time up to then (user+system)", statistics.median(cpu["olmaro"]),
               statistics.median(cpu["floor"]), "ms")
    ratio_line("  peak memory (max RSS)", statistics.median(rss["olmaro"]) / 1024,
               statistics.median(rss["floor"]) / 1024, "MiB", TARGETS["memory"])


def cpu_seconds(pid):
    """CPU time of a process: from /proc/<pid>/stat (clock ticks) and, finer, from the threads'
    schedstat (nanoseconds on the CPU)."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime, stime
    stat = ticks / os.sysconf("SC_CLK_TCK")
    sched = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            sched += int((task / "schedstat").read_text().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return stat, sched / 1e9


def xdotool(env, *args, timeout=15):
    return subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, text=True,
                          timeout=timeout, check=True).stdout.strip()


def idle_share(pid, seconds):
    stat0, sched0 = cpu_seconds(pid)
    time.sleep(seconds)
    stat1, sched1 = cpu_seconds(pid)
    return 100 * (stat1 - stat0) / seconds, 100 * (sched1 - sched0) / seconds


def bench_clock(build, xvfb, home, seconds=10):
    env = program_env(home, xvfb.display)
    results = {}
    for name in ("olmaro", "floor"):
        if name == "olmaro":
            proc = subprocess.Popen([str(build / "olmaro")], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        else:
            proc = subprocess.Popen([str(build / "bench/olmaro_floor"), "clock"], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if name == "olmaro":
                # Sign a pupil in, so that the window shows with its clock running as a pupil sees it.
                box = xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^Olmaro 3.0$")
                box = box.split()[0]
                xdotool(env, "windowfocus", "--sync", box)
                xdotool(env, "type", "--delay", "20", "Lea")
                xdotool(env, "key", "Return")
                xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^Olmaro: ")
            else:
                xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^Plancher")
            time.sleep(2)  # let start-up work settle
            results[name] = idle_share(proc.pid, seconds)
        finally:
            proc.kill()
            proc.wait()
    o_stat, o_sched = results["olmaro"]
    f_stat, f_sched = results["floor"]
    print(f"idle clock, CPU share of one core over {seconds} s with the 100 ms clock running:")
    print(f"  olmaro {o_sched:.3f} % (schedstat), {o_stat:.2f} % (/proc stat ticks);"
          f" floor {f_sched:.3f} % (schedstat), {f_stat:.2f} % (ticks)")
    ok = o_sched < TARGETS["clock_percent"]
    print(f"  target below {TARGETS['clock_percent']} %: {'met' if ok else 'MISSED'};"
          f" ratio to the floor {o_sched / f_sched if f_sched else float('inf'):.2f}x")


def run_inprocess(build, name, args, display=None):
    binary = build / "bench" / name
    if not binary.exists():
        print(f"{name}: not built")
        return
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
    if display is not None:
        env.update(QT_QPA_PLATFORM="xcb", DISPLAY=f":{display}")
    out = subprocess.run([str(binary)] + args, env=env, capture_output=True, text=True,
                         timeout=900)
    sys.stdout.write(out.stdout)
    if out.returncode != 0:
        sys.stdout.write(out.stderr)
        print(f"{name}: exit {out.returncode}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--only",
                        default="startup,commands,open,feedback,clock,results,speech,workshop,soak")
    parser.add_argument("--pupils", type=int, default=1000,
                        help="pupils' runs of the memory benchmark (soak)")
    args = parser.parse_args()
    build = args.build.resolve()
    only = args.only.split(",")
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing: run tools/deps.sh")

    with tempfile.TemporaryDirectory(prefix="olmaro-bench-") as tmp:
        home = Path(tmp)
        xvfb = Xvfb() if {"startup", "clock", "soak"} & set(only) else None
        try:
            if "startup" in only:
                bench_startup(build, args.runs, xvfb, home)
            if "commands" in only:
                bench_commands(build, args.runs, home)
            if "open" in only:
                run_inprocess(build, "bench_open", [str(args.runs)])
            if "feedback" in only:
                run_inprocess(build, "bench_feedback", [str(args.runs)])
            if "clock" in only:
                bench_clock(build, xvfb, home)
            if "results" in only:
                run_inprocess(build, "bench_results", [str(args.runs)])
                run_inprocess(build, "bench_results", [str(max(3, args.runs // 3)), "100000"])
                run_inprocess(build, "bench_resultscsv",
                              [str(build / "olmaro"), str(max(3, args.runs // 3))])
            if "speech" in only:
                run_inprocess(build, "bench_speech", [str(max(3, args.runs // 3))])
            if "workshop" in only:
                run_inprocess(build, "bench_workshop", [str(args.runs)])
            if "soak" in only:
                run_inprocess(build, "bench_soak", [str(args.pupils)], xvfb.display)
        finally:
            if xvfb:
                xvfb.stop()


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    main()
