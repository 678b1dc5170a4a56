#!/usr/bin/env python3
"""A school's file server on this machine, for the tests: a private Samba server and two FUSE mounts.

SchoolShare starts its own smbd (configuration, state, locks, logs and pid in a temporary folder of
its own; it listens on 127.0.0.1, ports 445 and 4455, in a network namespace of its own, so that
it meets no other server on this machine and two runs never meet), with users of its own given through libnss-wrapper (nothing is added to /etc/passwd).
One library folder is exported twice: « eleves », read-only, for the pupils' account, and
« maitre », writable, for the teacher's; a class results folder of its own, « resultats », is
writable for both. Each is mounted by its own smbnetfs process, as a classroom
PC and the teacher's PC would: SchoolShare.pupils and SchoolShare.teacher are the two mount points
of the library; with results=True the pupils' and the teacher's PCs also mount the results folder
(SchoolShare.results is the pupils' view of it).
Everything it started is stopped when it ends, even on failure or a signal; the
children die with this process if it is killed outright.

    with SchoolShare(Path("/tmp/x")) as share:
        share.library        # the folder on the server's disk
        share.pupils         # the library as the pupils' PCs see it (read-only)
        share.teacher        # the library as the teacher's PC sees it (writable)
        share.teacher2       # the same from a second teacher's PC (with second_teacher=True)
        share.results_folder # the results folder on the server's disk
        share.results        # the results folder as the pupils' PCs see it (with results=True)
        share.stop_server(); share.start_server(); share.freeze_server(); share.thaw_server()

Run alone, it sets everything up, prints the mount points and waits for Ctrl-C; with --check it
only says whether the share tests can run on this machine.
"""

import ctypes
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import time
from pathlib import Path

SKIP = 77
NSS_WRAPPER = "libnss_wrapper.so"
TEACHER_USER, TEACHER_PASSWORD = "maitre", "Tableau-Noir-7"
PUPIL_USER, PUPIL_PASSWORD = "eleve", "Cartable-Bleu-3"
# The account of another pupils' PC: what it writes into the results must stay its own.
PUPIL2_USER, PUPIL2_PASSWORD = "eleve2", "Trousse-Verte-5"
TEACHER_UID, PUPIL_UID, PUPIL2_UID = 41001, 41002, 41003
# The client's reply timeout: a frozen server then fails each operation after 5 s instead of 20.
SMB_TIMEOUT_MS = 5000


class Unavailable(Exception):
    """Samba or FUSE cannot run on this machine: the caller skips, saying why."""


class ShareError(Exception):
    pass


LIBC = ctypes.CDLL("libc.so.6", use_errno=True)
CLONE_NEWNET = 0x40000000


def enter_namespace(fd):
    if LIBC.setns(fd, CLONE_NEWNET) != 0:
        raise OSError(ctypes.get_errno(), "setns")


def child_setup(netns_fd):
    """In a child before exec: into the server's network, a session of its own (so that the
    server and its connections stop or freeze as one), and an end with this process."""
    def setup():
        LIBC.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
        os.setsid()
        enter_namespace(netns_fd)
    return setup


def check_can_run():
    """Raises Unavailable with the reason when Samba or FUSE cannot run here."""
    for tool in ("smbd", "smbpasswd", "smbnetfs", "fusermount3"):
        if not shutil.which(tool):
            raise Unavailable(f"{tool} is not installed (tools/deps.sh installs it)")
    if not Path("/dev/fuse").exists():
        raise Unavailable("/dev/fuse does not exist: this machine has no FUSE")
    try:
        os.close(os.open("/dev/fuse", os.O_RDWR))
    except OSError as error:
        raise Unavailable(f"/dev/fuse cannot be opened ({error.strerror})")
    if os.geteuid() != 0:
        raise Unavailable("the share tests start smbd in a network namespace of their own and mount "
                          "FUSE file systems: run them as root")
    if not shutil.which("ip") or not shutil.which("unshare"):
        raise Unavailable("ip (iproute2) and unshare (util-linux) are needed")
    probe = subprocess.run(["unshare", "--net", "ip", "link", "set", "lo", "up"],
                           capture_output=True, text=True, timeout=30)
    if probe.returncode != 0:
        raise Unavailable(f"no private network namespace here: {probe.stderr.strip()}")
    if not nss_wrapper_path():
        raise Unavailable("libnss-wrapper is not installed (tools/deps.sh installs it)")


def nss_wrapper_path():
    for folder in ("/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"):
        path = Path(folder) / NSS_WRAPPER
        if path.exists():
            return str(path)
    return None


class SchoolShare:
    def __init__(self, folder, log=print, second_teacher=False, results=False):
        self.root = Path(folder)
        self.log = log
        self.address = "127.0.0.1"
        self.netns = None  # a descriptor of the server's network namespace
        self.smbd = None
        self.mounts = []  # (mount point, smbnetfs process)
        self.library = self.root / "srv/olmaro"
        self.results_folder = self.root / "srv/resultats"
        self.results = None  # mounted on the pupils' PC only when asked for
        self.with_results = results
        self.pupils = None
        self.teacher = None
        self.second_teacher = second_teacher
        self.teacher2 = None  # a second teacher's PC, when asked for
        self._old_handlers = {}

    # --- the server -------------------------------------------------------------------------

    def _write_server_config(self):
        r = self.root
        # The server's accounts must reach the library through the test's folder.
        r.chmod(0o711)
        for folder in r.resolve().parents:
            if not folder.stat().st_mode & 0o001:
                raise ShareError(f"{folder} cannot be crossed by other accounts (chmod o+x): the "
                                 f"server could not reach the library below it")
        for sub in ("etc", "private", "lock", "state", "cache", "pid", "log", "srv/olmaro",
                    "srv/resultats"):
            (r / sub).mkdir(parents=True, exist_ok=True)
        (r / "etc/passwd").write_text(
            f"root:x:0:0:root:/root:/bin/sh\n"
            f"{TEACHER_USER}:x:{TEACHER_UID}:{TEACHER_UID}:Maitre:{r}:/bin/false\n"
            f"{PUPIL_USER}:x:{PUPIL_UID}:{PUPIL_UID}:Eleve:{r}:/bin/false\n"
            f"{PUPIL2_USER}:x:{PUPIL2_UID}:{PUPIL2_UID}:Eleve2:{r}:/bin/false\n"
            f"nobody:x:65534:65534:nobody:/nonexistent:/bin/false\n")
        (r / "etc/group").write_text(
            f"root:x:0:\n{TEACHER_USER}:x:{TEACHER_UID}:\n{PUPIL_USER}:x:{PUPIL_UID}:\n"
            f"{PUPIL2_USER}:x:{PUPIL2_UID}:\n"
            f"nogroup:x:65534:\n")
        self.config = r / "etc/smb.conf"
        self.config.write_text(f"""[global]
  interfaces = lo
  bind interfaces only = yes
  smb ports = 445 4455
  disable netbios = yes
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  server role = standalone server
  workgroup = ECOLE
  passdb backend = tdbsam:{r}/private/passdb.tdb
  private dir = {r}/private
  lock directory = {r}/lock
  state directory = {r}/state
  cache directory = {r}/cache
  pid directory = {r}/pid
  ncalrpc dir = {r}/state/ncalrpc
  log file = {r}/log/smbd.log
  max log size = 0
  map to guest = never
  unix extensions = no

[eleves]
  path = {self.library}
  read only = yes
  valid users = {PUPIL_USER} {PUPIL2_USER}

[maitre]
  path = {self.library}
  read only = no
  valid users = {TEACHER_USER}

# The class results, as docs/technician.md sets them up: the folder is the teacher's, mode 3733;
# each pupils' PC adds records and cannot list the folder, read, change or delete another
# account's. Names are looked up as given: a folder that cannot be listed cannot be searched
# for another case of a name.
[resultats]
  path = {self.results_folder}
  read only = no
  valid users = {PUPIL_USER} {PUPIL2_USER} {TEACHER_USER}
  case sensitive = yes
  create mask = 0640
  directory mask = 0750
""")
        self.env = dict(os.environ, LD_PRELOAD=nss_wrapper_path(),
                        NSS_WRAPPER_PASSWD=str(r / "etc/passwd"),
                        NSS_WRAPPER_GROUP=str(r / "etc/group"))
        for user, password in ((TEACHER_USER, TEACHER_PASSWORD), (PUPIL_USER, PUPIL_PASSWORD),
                               (PUPIL2_USER, PUPIL2_PASSWORD)):
            subprocess.run(["smbpasswd", "-c", str(self.config), "-s", "-a", user],
                           input=f"{password}\n{password}\n", text=True, env=self.env,
                           check=True, capture_output=True, timeout=30)
        # The library belongs to the teacher's account on the server; pupils only read it.
        os.chown(self.library, TEACHER_UID, TEACHER_UID)
        self.library.chmod(0o755)
        # The results are written by the pupils' accounts and read by the teacher's, through the
        # folder's group (set-group-ID: every record gets the teacher's group).
        os.chown(self.results_folder, TEACHER_UID, TEACHER_UID)
        self.results_folder.chmod(0o3733)

    def _make_network(self):
        """A network namespace with only a loopback, held by its descriptor."""
        holder = subprocess.Popen(
            ["unshare", "--net", "sh", "-c", "ip link set lo up && echo up && exec sleep 600"],
            stdout=subprocess.PIPE, text=True, preexec_fn=lambda: LIBC.prctl(1, signal.SIGKILL))
        try:
            if holder.stdout.readline().strip() != "up":
                raise ShareError("the server's private network could not be made")
            self.netns = os.open(f"/proc/{holder.pid}/ns/net", os.O_RDONLY)
        finally:
            holder.kill()
            holder.wait()

    def start_server(self):
        if self.smbd and self.smbd.poll() is None:
            return
        self.smbd = subprocess.Popen(
            ["smbd", "--foreground", "--no-process-group", "-s", str(self.config)],
            # In the foreground smbd ends when its standard input closes: a pipe kept open.
            env=self.env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
            stderr=open(self.root / "log/smbd.err", "a"),
            preexec_fn=child_setup(self.netns))
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.smbd.poll() is not None:
                raise ShareError(f"smbd ended at start (exit {self.smbd.returncode}); see "
                                 f"{self.root}/log")
            if self._listening():
                return
            time.sleep(0.05)
        raise ShareError("smbd did not listen within 30 s")

    def stop_server(self):
        """Stops smbd and every connection it serves, as a server switched off would."""
        if not self.smbd:
            return
        try:
            os.killpg(self.smbd.pid, signal.SIGCONT)
            os.killpg(self.smbd.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.smbd.wait(30)
        self.smbd = None
        # Connections may be served by children left in the group for a moment.
        deadline = time.monotonic() + 10
        while self._listening() and time.monotonic() < deadline:
            time.sleep(0.05)

    def _listening(self):
        """Whether something accepts connections on port 445 in the server's network."""
        own = os.open("/proc/self/ns/net", os.O_RDONLY)
        try:
            enter_namespace(self.netns)
            try:
                with socket.socket() as s:
                    s.settimeout(1)
                    return s.connect_ex((self.address, 445)) == 0
            finally:
                enter_namespace(own)
        finally:
            os.close(own)

    def freeze_server(self):
        """A server that hangs: it keeps its connections open and never answers."""
        os.killpg(self.smbd.pid, signal.SIGSTOP)

    def thaw_server(self):
        os.killpg(self.smbd.pid, signal.SIGCONT)

    # --- the clients ------------------------------------------------------------------------

    def _mount(self, name, user, password, share, results=False):
        home = self.root / f"client-{name}"
        (home / ".smb").mkdir(parents=True, exist_ok=True)
        (home / ".smb/smb.conf").write_text(
            "[global]\n  client min protocol = SMB2\n  client max protocol = SMB3\n"
            "  workgroup = ECOLE\n")
        conf = home / ".smb/smbnetfs.conf"
        # The pupils' PCs also mount the class results folder, beside the library.
        links = f'link "olmaro" "{self.address}/{share}"\n'
        if results:
            links += f'link "resultats" "{self.address}/resultats"\n'
        conf.write_text(
            f'auth "{self.address}" "ECOLE/{user}" "{password}"\n'
            + links +
            f'smb_query_browsers "false"\n'
            f'use_libsecret "false"\n'
            f'smb_timeout {SMB_TIMEOUT_MS}\n')
        conf.chmod(0o600)
        point = self.root / f"mnt-{name}"
        point.mkdir(exist_ok=True)
        env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
        env["HOME"] = str(home)
        proc = subprocess.Popen(
            ["smbnetfs", str(point), "-f", "-o", f"config={conf}"], env=env,
            stdout=subprocess.DEVNULL, stderr=open(self.root / f"log/smbnetfs-{name}.err", "a"),
            preexec_fn=child_setup(self.netns))
        self.mounts.append((point, proc))
        library = point / "olmaro"
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if proc.poll() is not None:
                raise ShareError(f"smbnetfs for {name} ended (exit {proc.returncode})")
            try:
                os.listdir(library)
                return library
            except OSError:
                time.sleep(0.1)
        raise ShareError(f"the {name} mount did not show the library within 30 s")

    # --- whole life -------------------------------------------------------------------------

    def start(self):
        check_can_run()
        self.root.mkdir(parents=True, exist_ok=True)
        self._make_network()
        self._write_server_config()
        self.start_server()
        self.pupils = self._mount("eleve", PUPIL_USER, PUPIL_PASSWORD, "eleves",
                                  results=self.with_results)
        if self.with_results:
            self.results = self.pupils.parent / "resultats"
        # The teacher's PC reads the class results beside the library.
        self.teacher = self._mount("maitre", TEACHER_USER, TEACHER_PASSWORD, "maitre",
                                   results=self.with_results)
        if self.second_teacher:
            self.teacher2 = self._mount("maitre2", TEACHER_USER, TEACHER_PASSWORD, "maitre")
        self.log(f"share: smbd on {self.address}; pupils' mount {self.pupils}, "
                 f"teacher's mount {self.teacher}")
        return self

    def close(self):
        for point, proc in reversed(self.mounts):
            subprocess.run(["fusermount3", "-u", "-z", str(point)], capture_output=True,
                           timeout=30)
            if proc.poll() is None:
                proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(10)
        self.mounts = []
        if self.smbd:
            self.stop_server()
        if self.netns is not None:
            os.close(self.netns)
            self.netns = None

    def __enter__(self):
        # A signal ends the test through the normal unwinding, so that close() runs.
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            self._old_handlers[signum] = signal.signal(signum, _raise_on_signal)
        try:
            return self.start()
        except BaseException:
            self.close()
            raise

    def __exit__(self, *exc):
        self.close()
        for signum, handler in self._old_handlers.items():
            signal.signal(signum, handler)
        return False


def _raise_on_signal(signum, _frame):
    raise ShareError(f"stopped by signal {signum}")


if __name__ == "__main__":
    import tempfile
    try:
        check_can_run()
    except Unavailable as why:
        print(f"the share tests cannot run here and will be skipped: {why}")
        sys.exit(SKIP)
    if sys.argv[1:] == ["--check"]:
        print("the share tests can run here: Samba, smbnetfs, FUSE and network namespaces work")
        sys.exit(0)
    with tempfile.TemporaryDirectory(prefix="olmaro-share-") as tmp:
        with SchoolShare(Path(tmp)) as share:
            print(f"library on the server: {share.library}")
            print("Ctrl-C stops everything")
            try:
                while True:
                    time.sleep(1)
            except (KeyboardInterrupt, ShareError):
                pass
