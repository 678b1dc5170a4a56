#!/usr/bin/python3
"""Reads the running program through the accessibility bus, as a screen reader does.

    atspi_client.py press NAME        presses the push button named NAME
    atspi_client.py canvas            prints the canvas's text
    atspi_client.py labels            prints role, name and description of every object
    atspi_client.py watch SECONDS     prints each text change of the canvas for SECONDS, one JSON
                                      line per change; "ready" once it listens
    atspi_client.py watchall SECONDS  prints every event that carries text (text changes, names,
                                      descriptions, values), from any object, with its role
    atspi_client.py roles NAME        prints the roles of the objects named NAME, one a line

Run with the system's python3 (python3-pyatspi), on the session bus of the program under test.
Exits 0 on success, 1 when the program or the object is not found.
"""

import json
import sys
import time

import pyatspi
from gi.repository import GLib


def application(timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "olmaro":
                return app
        time.sleep(0.1)
    sys.exit("no application named olmaro on the accessibility bus")


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find(role, name, timeout=10):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for node in walk(application()):
            if node.getRoleName() == role and node.name == name:
                return node
        time.sleep(0.1)
    sys.exit(f"no {role} named {name!r}")


def canvas_text():
    text = find("label", "Tableau").queryText()
    return text.getText(0, text.characterCount)


def main():
    command = sys.argv[1]
    if command == "press":
        button = find("push button", sys.argv[2])
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press") if "Press" in names else 0)
        print("pressed")
    elif command == "canvas":
        print(canvas_text())
    elif command == "labels":
        for node in walk(application()):
            print(json.dumps([node.getRoleName(), node.name, node.description],
                             ensure_ascii=False))
    elif command == "watch":
        def changed(event):
            if event.source.name == "Tableau":
                print(json.dumps({"type": event.type, "text": event.any_data}, ensure_ascii=False),
                      flush=True)

        application()
        pyatspi.Registry.registerEventListener(changed, "object:text-changed")
        GLib.timeout_add(int(float(sys.argv[2]) * 1000), pyatspi.Registry.stop)
        GLib.idle_add(lambda: print("ready", flush=True) and False)
        pyatspi.Registry.start()
    elif command == "watchall":
        def any_event(event):
            try:
                role = event.source.getRoleName()
                name = event.source.name
            except Exception:
                role, name = "", ""
            data = event.any_data if isinstance(event.any_data, str) else ""
            print(json.dumps({"type": event.type, "role": role, "name": name, "text": data},
                             ensure_ascii=False), flush=True)

        application()
        for kind in ("object:text-changed", "object:property-change:accessible-name",
                     "object:property-change:accessible-description",
                     "object:property-change:accessible-value", "object:text-caret-moved"):
            pyatspi.Registry.registerEventListener(any_event, kind)
        GLib.timeout_add(int(float(sys.argv[2]) * 1000), pyatspi.Registry.stop)
        GLib.idle_add(lambda: print("ready", flush=True) and False)
        pyatspi.Registry.start()
    elif command == "roles":
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            roles = [node.getRoleName() for node in walk(application())
                     if node.name == sys.argv[2]]
            if roles:
                print("\n".join(roles))
                return
            time.sleep(0.1)
        sys.exit(f"nothing named {sys.argv[2]!r}")
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main()
