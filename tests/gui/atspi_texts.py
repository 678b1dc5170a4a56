#!/usr/bin/python3
"""Prints, as JSON, every name and text of a running program's accessible objects, as a screen
reader can read them: {"texts": [...]}. Run with the system's Python, which has pyatspi, on the
program's session bus.

    atspi_texts.py PID
"""
import json
import sys
import time

import pyatspi


def walk(node, out, depth=0):
    if node is None or depth > 30:
        return
    try:
        if node.name:
            out.append(node.name)
        try:
            text = node.queryText()
            content = text.getText(0, text.characterCount)
            if content:
                out.append(content)
        except NotImplementedError:
            pass
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), out, depth + 1)
    except Exception:
        pass


def main():
    pid = int(sys.argv[1])
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
        apps = [a for a in apps if a is not None and a.get_process_id() == pid]
        if apps:
            break
        time.sleep(0.2)
    else:
        sys.exit(f"process {pid} is not on the accessibility bus")
    out = []
    for app in apps:
        walk(app, out)
    print(json.dumps({"texts": out}, ensure_ascii=False))


if __name__ == "__main__":
    main()
