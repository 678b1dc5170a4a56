#!/usr/bin/python3
"""Prints, as JSON, the tables and labels of a window of a running program as its screen reader
sees them: {"tables": [{"rows": [[cell, ...], ...], "headers": [...]}, ...], "labels": [...]}. Run with the system's Python, which has
pyatspi, on the program's session bus.

    atspi_tables.py PID WINDOW_TITLE
"""
import json
import sys
import time

import pyatspi


def find(node, predicate, depth=0):
    if node is None or depth > 30:
        return []
    found = [node] if predicate(node) else []
    for i in range(node.childCount):
        try:
            found += find(node.getChildAtIndex(i), predicate, depth + 1)
        except Exception:
            pass
    return found


def main():
    pid, title = int(sys.argv[1]), sys.argv[2]
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
        apps = [a for a in apps if a is not None and a.get_process_id() == pid]
        windows = [w for a in apps for w in find(a, lambda n: n.name == title and
                                                 n.getRole() in (pyatspi.ROLE_DIALOG,
                                                                 pyatspi.ROLE_FRAME,
                                                                 pyatspi.ROLE_WINDOW))]
        if windows:
            break
        time.sleep(0.2)
    else:
        sys.exit(f"no window {title!r} of process {pid} on the accessibility bus")
    tables = find(windows[0], lambda n: n.getRole() == pyatspi.ROLE_TABLE)
    out = []
    for node in tables:
        table = node.queryTable()
        headers = []
        for c in range(table.nColumns):
            header = table.getColumnHeader(c)
            headers.append(header.name if header is not None else table.getColumnDescription(c))
        rows = [[table.getAccessibleAt(r, c).name for c in range(table.nColumns)]
                for r in range(table.nRows)]
        out.append({"headers": headers, "rows": rows})
    labels = [n.name for n in find(windows[0], lambda n: n.getRole() == pyatspi.ROLE_LABEL)]
    print(json.dumps({"tables": out, "labels": labels}, ensure_ascii=False))


if __name__ == "__main__":
    main()
