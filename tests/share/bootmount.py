#!/usr/bin/env python3
"""The school's share mounted at boot by the shipped unit, and the class results' rights on it.

A private Samba server (schoolshare.py), then a PC booted by a real systemd: systemd runs as the
first process of a PID namespace of its own, in the server's network, with a mount namespace whose
/etc is an overlay (the technician's files go there: /etc/olmaro/smbnetfs.conf and the unit,
packaging/olmaro-share.service as shipped, enabled with systemctl), and a /run and /mnt of its own.
It boots to remote-fs.target only, the target that sign-ins wait for. Checked:
- the unit starts and mounts /mnt/ecole with no ~/.smb made by hand (smbnetfs says nothing of a
  missing settings folder) and no protocol settings of the test's own;
- an ordinary account of the PC (a pupil's) reads the library through root's mount;
- the server stopped, the library does not answer; the server back, it answers again by itself;
- the results folder: the pupil's account writes its record with the program's writer, and cannot
  list the folder, read, change, rename or delete a record of another account (another pupils' PC,
  the teacher's); the teacher's mount reads every record;
- the unit stops and unmounts.
Everything is stopped at the end; nothing of the machine's /etc, /run or /mnt is touched.

    bootmount.py --writer build/tests/results/results_write_records

Exit codes: 0 passed, 1 failed, 77 skipped (Samba, FUSE, systemd or namespaces cannot run here).
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from schoolshare import (SKIP, LIBC, PUPIL2_PASSWORD, PUPIL2_USER, PUPIL_PASSWORD, PUPIL_USER,  # noqa: E402
                         SchoolShare, Unavailable, check_can_run, enter_namespace)

UNIT = HERE.parent.parent / "packaging/olmaro-share.service"
SYSTEMD = "/lib/systemd/systemd"
PUPIL_UID = 2001  # a pupil's account on the PC, not root
failures = []


def log(message):
    print(message, flush=True)


def check(condition, message):
    if condition:
        log(f"   ok: {message}")
    else:
        log(f"   FAILED: {message}")
        failures.append(message)
    return condition


class BootedPC:
    """A systemd booted to remote-fs.target in namespaces of its own, on the server's network."""

    # Where the PC finds the program's record writer: its own /tmp hides the build folder when
    # that lies below /tmp (as a clean clone may).
    WRITER = "/run/olmaro-write-records"

    def __init__(self, root, share, writer):
        self.root = root
        self.share = share
        self.writer = writer
        self.proc = None
        self.cgroups = []

    def _prepare(self, smbnetfs_conf):
        for sub in ("upper", "work", "run", "mnt"):
            (self.root / sub).mkdir(parents=True, exist_ok=True)
        etc = self.root / "upper"
        (etc / "olmaro").mkdir(parents=True, exist_ok=True)
        (etc / "olmaro/smbnetfs.conf").write_text(smbnetfs_conf)
        (etc / "olmaro/smbnetfs.conf").chmod(0o600)
        (etc / "systemd/system").mkdir(parents=True, exist_ok=True)
        shutil.copy(UNIT, etc / "systemd/system/olmaro-share.service")
        # The service's output, to be read here (there is no journal on this PC).
        drop_in = etc / "systemd/system/olmaro-share.service.d"
        drop_in.mkdir(parents=True, exist_ok=True)
        (drop_in / "output.conf").write_text(
            "[Service]\nStandardOutput=file:/run/olmaro-test.log\n"
            "StandardError=file:/run/olmaro-test.log\n")
        # A script the PC runs as its first process: its mounts, the unit enabled as
        # docs/technician.md says, then systemd.
        script = self.root / "boot.sh"
        script.write_text(f"""#!/bin/sh
set -e
mount -t overlay overlay -o lowerdir=/etc,upperdir={self.root}/upper,workdir={self.root}/work /etc
mount -t tmpfs tmpfs /run
install -m 755 {self.writer} {self.WRITER}
mount -t tmpfs tmpfs /mnt
mount -t tmpfs tmpfs /tmp
systemctl enable olmaro-share.service >/run/enable.log 2>&1
exec {SYSTEMD} --system --unit=remote-fs.target --log-target=console --log-level=warning
""")
        script.chmod(0o755)
        return script

    def _own_cgroups(self):
        """Cgroups of the PC's own below each hierarchy systemd uses, removed at the end."""
        made = []
        for hierarchy in ("/sys/fs/cgroup/systemd", "/sys/fs/cgroup/unified", "/sys/fs/cgroup"):
            base = Path(hierarchy)
            if not (base / "cgroup.procs").exists():
                continue
            group = base / f"olmaro-boot-{os.getpid()}"
            try:
                group.mkdir()
            except OSError:
                continue
            made.append(group)
        self.cgroups = made
        return made

    def boot(self, smbnetfs_conf):
        script = self._prepare(smbnetfs_conf)
        groups = self._own_cgroups()
        netns = self.share.netns

        def setup():
            LIBC.prctl(1, signal.SIGKILL)
            os.setsid()
            for group in groups:
                (group / "cgroup.procs").write_text(str(os.getpid()))
            enter_namespace(netns)
        self.out = open(self.root / "systemd.out", "w")
        self.proc = subprocess.Popen(
            ["unshare", "--pid", "--fork", "--mount", "--propagation", "private", "--cgroup",
             "--mount-proc", str(script)], stdout=self.out, stderr=subprocess.STDOUT,
            stdin=subprocess.DEVNULL, preexec_fn=setup)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            self.init = self._init_pid()
            if self.init and self.run("systemctl", "is-system-running").stdout.strip() in (
                    "running", "degraded"):
                return True
            if self.proc.poll() is not None:
                return False
            time.sleep(0.2)
        return False

    def _init_pid(self):
        """The PC's first process, seen from here: the child of unshare."""
        try:
            children = Path(f"/proc/{self.proc.pid}/task/{self.proc.pid}/children").read_text()
        except OSError:
            return None
        return int(children.split()[0]) if children.split() else None

    def run(self, *command, uid=None, timeout=60):
        """A command on the PC (its mounts, its systemd), as root or as the account uid."""
        prefix = ["nsenter", "-t", str(self.init), "-m", "-p", "-n", "--"]
        if uid is not None:
            prefix += ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups"]
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8", "HOME": "/tmp"}
        return subprocess.run(prefix + list(command), capture_output=True, text=True, env=env,
                              timeout=timeout)

    def shell(self, script, uid=None, timeout=60):
        return self.run("sh", "-c", script, uid=uid, timeout=timeout)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            if self.init:
                try:
                    os.kill(self.init, signal.SIGKILL)  # the namespace's processes end with it
                except ProcessLookupError:
                    pass
            self.proc.kill()
            self.proc.wait(30)
        for group in self.cgroups:
            # The groups systemd made below ours, deepest first, once their processes are gone.
            deadline = time.monotonic() + 10
            for folder in sorted((p for p in group.rglob("*") if p.is_dir()),
                                 key=lambda p: len(p.parts), reverse=True) + [group]:
                while True:
                    try:
                        folder.rmdir()
                        break
                    except FileNotFoundError:
                        break
                    except OSError:
                        if time.monotonic() > deadline:
                            break
                        time.sleep(0.1)


def wait_for(pc, script, uid=None, seconds=30):
    deadline = time.monotonic() + seconds
    while True:
        result = pc.shell(script, uid=uid)
        if result.returncode == 0 or time.monotonic() > deadline:
            return result
        time.sleep(0.5)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--writer", required=True, help="results_write_records")
    args = parser.parse_args()
    args.writer = str(Path(args.writer).resolve())
    try:
        check_can_run()
    except Unavailable as why:
        print(f"SKIPPED: this test needs a real Samba share: {why}")
        return SKIP
    if not Path(SYSTEMD).exists() or not shutil.which("nsenter"):
        print("SKIPPED: systemd and nsenter are needed (tools/deps.sh installs them)")
        return SKIP
    with tempfile.TemporaryDirectory(prefix="olmaro-boot-") as tmp:
        os.chmod(tmp, 0o711)
        tmp = Path(tmp)
        with SchoolShare(tmp / "school", results=True) as share:
            shutil.copytree(HERE.parent.parent / "assets/library", share.library, dirs_exist_ok=True)
            subprocess.run(["chmod", "-R", "a+rX", str(share.library)], check=True)
            # Records already there: one by another pupils' PC, through its own mount, and one by
            # the teacher's PC.
            other = share._mount("eleve2", PUPIL2_USER, PUPIL2_PASSWORD, "eleves", results=True)
            other_results = other.parent / "resultats"
            teacher_results = share.teacher.parent / "resultats"
            written = subprocess.run([args.writer, str(other_results), "autre-poste", "1"],
                                     capture_output=True, text=True)
            check(written.returncode == 0, f"another pupils' PC wrote a record ({written.stderr.strip()})")
            foreign = sorted(p.name for p in share.results_folder.iterdir())
            check(len(foreign) == 1, f"the results folder on the server holds its record: {foreign}")

            pc = BootedPC(tmp / "pc", share, args.writer)
            try:
                return run_pc(pc, share, args, foreign, teacher_results)
            finally:
                pc.stop()


def run_pc(pc, share, args, foreign, teacher_results):
    log("-- a pupils' PC boots to remote-fs.target with the shipped unit enabled")
    conf = (f'auth "{share.address}" "ECOLE/{PUPIL_USER}" "{PUPIL_PASSWORD}"\n'
            f'link "olmaro" "{share.address}/eleves"\n'
            f'link "resultats" "{share.address}/resultats"\n'
            'smb_query_browsers "false"\nuse_libsecret "false"\nsmb_timeout 5000\n')
    booted = pc.boot(conf)
    if not check(booted, "systemd booted"):
        log((pc.root / "systemd.out").read_text()[-3000:])
        return 1
    enable = pc.shell("cat /run/enable.log").stdout.strip()
    check("remote-fs.target.wants/olmaro-share.service" in enable,
          f"systemctl enable: {enable.splitlines()[0] if enable else '(nothing)'}")
    state = wait_for(pc, "systemctl is-active olmaro-share.service").stdout.strip()
    check(state == "active", f"olmaro-share.service is {state}")
    mounted = wait_for(pc, "grep ' /mnt/ecole fuse.smbnetfs ' /proc/mounts")
    check(mounted.returncode == 0, "/mnt/ecole is a smbnetfs mount")
    output = pc.shell("cat /run/olmaro-test.log").stdout
    check("Configuration directory" not in output and "WARNING" not in output,
          f"smbnetfs said nothing of a missing settings folder ({output.strip() or 'no output'})")

    log("-- a pupil's account of the PC, through root's mount")
    listing = wait_for(pc, "ls /mnt/ecole/olmaro/textes", uid=PUPIL_UID)
    check("cabane.txt" in listing.stdout, f"the pupil lists the library: {listing.stdout.split()}")
    read = pc.shell("head -c 20 /mnt/ecole/olmaro/manuel.txt >/dev/null", uid=PUPIL_UID)
    check(read.returncode == 0, "and reads it")
    written = pc.run(pc.WRITER, "/mnt/ecole/resultats", "poste-eleve", "1", uid=PUPIL_UID)
    check(written.returncode == 0, f"the pupil's record is written ({written.stderr.strip()})")
    other = f"/mnt/ecole/resultats/{foreign[0]}"
    attempts = [
        ("list the results folder", "ls /mnt/ecole/resultats"),
        ("read another PC's record", f"cat {other}"),
        ("change it", f"echo x >> {other}"),
        ("empty it", f": > {other}"),
        ("rename it", f"mv {other} /mnt/ecole/resultats/moved.json"),
        ("delete it", f"rm -f {other}"),
    ]
    for what, command in attempts:
        time.sleep(3.5)  # a refusal can make the client fail the next calls for a moment
        done = pc.shell(command, uid=PUPIL_UID)
        check(done.returncode != 0, f"the pupil cannot {what} ({done.stderr.strip()[:80]})")
    on_server = sorted(p.name for p in share.results_folder.iterdir())
    check(len(on_server) == 2 and foreign[0] in on_server,
          f"the server holds both records, the other PC's untouched: {on_server}")
    check(all(share.results_folder.joinpath(n).stat().st_mode & 0o777 == 0o640 for n in on_server),
          "each record has mode 640 on the server")
    time.sleep(1)
    try:
        seen = sorted(os.listdir(teacher_results))
        whole = all(len((teacher_results / n).read_bytes()) > 100 for n in seen)
        check(seen == on_server and whole, f"the teacher's PC lists and reads every record: {seen}")
    except OSError as error:
        check(False, f"the teacher's PC cannot read the records: {error}")

    log("-- the server stopped, then back")
    share.stop_server()
    gone = pc.shell("ls /mnt/ecole/olmaro/textes", uid=PUPIL_UID, timeout=60)
    check(gone.returncode != 0, f"with the server stopped the library does not answer ({gone.stderr.strip()[:60]})")
    share.start_server()
    started = time.monotonic()
    back = wait_for(pc, "ls /mnt/ecole/olmaro/textes", uid=PUPIL_UID, seconds=60)
    check("cabane.txt" in back.stdout,
          f"the server back, the library answers again after {time.monotonic() - started:.1f} s")
    state = pc.shell("systemctl is-active olmaro-share.service").stdout.strip()
    check(state == "active", f"the unit stayed {state}")

    # The kernel's own client, measured where the kernel has it.
    if "cifs" in Path("/proc/filesystems").read_text().split():
        log("   NOTE: this kernel has CIFS: mount -t cifs can be measured here (cifs-utils)")
    else:
        log(f"   NOTE: this kernel ({os.uname().release}) has no CIFS file system: mount -t cifs "
            "cannot be tried here")

    log("-- the unit stopped")
    pc.run("systemctl", "stop", "olmaro-share.service")
    left = pc.shell("grep ' /mnt/ecole ' /proc/mounts")
    check(left.returncode != 0, "systemctl stop unmounts /mnt/ecole")
    log(f"bootmount: {'FAILED: ' + str(len(failures)) if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
