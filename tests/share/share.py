#!/usr/bin/env python3
"""Runs a test program on a real school share (see schoolshare.py), and stops everything after.

The program gets the share through its environment: OLMARO_SHARE_PUPILS, OLMARO_SHARE_TEACHER and
OLMARO_SHARE_TEACHER2 (the library through the pupils' mount and two teachers' mounts),
OLMARO_SHARE_SERVER (the library on the server's disk) and OLMARO_SHARE_CONTROL, a socket on which
one line, "stop", "start", "freeze" or "thaw", acts on the server and is answered "ok".

    share.py PROGRAM [ARGUMENTS...]

Exit codes: the program's, or 77 when Samba or FUSE cannot run here (the reason is printed).
"""

import os
import socket
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from schoolshare import SKIP, SchoolShare, Unavailable, check_can_run  # noqa: E402


def serve(listener, share):
    actions = {"stop": share.stop_server, "start": share.start_server,
               "freeze": share.freeze_server, "thaw": share.thaw_server}
    while True:
        try:
            conn, _ = listener.accept()
        except OSError:
            return
        with conn:
            command = conn.makefile().readline().strip()
            try:
                actions[command]()
                print(f"share: server {command}", flush=True)
                conn.sendall(b"ok\n")
            except Exception as error:  # the test sees the failure as a refused command
                print(f"share: {command} failed: {error}", flush=True)
                conn.sendall(b"no\n")


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    try:
        check_can_run()
    except Unavailable as why:
        print(f"SKIPPED: this test needs a real Samba share: {why}")
        return SKIP
    with tempfile.TemporaryDirectory(prefix="olmaro-share-") as tmp:
        os.chmod(tmp, 0o711)
        with SchoolShare(Path(tmp) / "school", second_teacher=True) as share:
            control = Path(tmp) / "control"
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            listener.bind(str(control))
            listener.listen(4)
            threading.Thread(target=serve, args=(listener, share), daemon=True).start()
            env = dict(os.environ,
                       OLMARO_SHARE_PUPILS=str(share.pupils),
                       OLMARO_SHARE_TEACHER=str(share.teacher),
                       OLMARO_SHARE_TEACHER2=str(share.teacher2),
                       OLMARO_SHARE_SERVER=str(share.library),
                       OLMARO_SHARE_CONTROL=str(control))
            try:
                return subprocess.run(sys.argv[1:], env=env, timeout=500).returncode
            finally:
                listener.close()
                share.thaw_server() if share.smbd else None


if __name__ == "__main__":
    sys.exit(main())
