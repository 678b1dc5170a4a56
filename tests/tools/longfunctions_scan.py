#!/usr/bin/env python3
"""The long-function check against small trees: what it counts, what it skips, what it says.

    tests/tools/longfunctions_scan.py SOURCE_ROOT
"""

import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(sys.argv[1], "tools", "longfunctions.py")


def body(lines):
    return "".join(f"    step{k}();\n" for k in range(lines))


# name: (files of the tree, expected output, expected exit status)
CASES = {
    "a body of 100 lines passes": ({"a/x.cpp": "void f() {\n" + body(100) + "}\n"}, "", 0),
    "a body of 101 lines is named": (
        {"a/x.cpp": "\nvoid f() {\n" + body(101) + "}\n"},
        "a/x.cpp:2: f is 101 lines long (at most 100)\n",
        1,
    ),
    "a constructor with its initialiser list": (
        {"ui/v.cpp": "View::View(int a)\n    : Base(a), count_{0} {\n" + body(120) + "}\n"},
        "ui/v.cpp:2: View::View is 120 lines long (at most 100)\n",
        1,
    ),
    "a long lambda is named as well as its function": (
        {"b.cpp": "void g() const {\n    auto l = [&](int y) -> bool {\n"
         + body(101) + "    };\n}\n"},
        "b.cpp:2: lambda is 101 lines long (at most 100)\n"
        "b.cpp:1: g is 103 lines long (at most 100)\n",
        1,
    ),
    "braces in literals and comments do not count": (
        {"c.cpp": 'void h() {\n    s = "}}";\n    c = \'}\';\n    // }\n' + body(100) + "}\n"},
        "c.cpp:1: h is 103 lines long (at most 100)\n",
        1,
    ),
    "blocks that are not functions are not counted": (
        {"d.cpp": "namespace n {\nstruct S {\n" + body(120) + "};\n}\n"
         + "void k(bool a) {\n    if (a) {\n" + body(50) + "    }\n}\n"},
        "",
        0,
    ),
    "tests, bench and fuzz are not the program": (
        {f"{folder}/t.cpp": "void f() {\n" + body(200) + "}\n" for folder in ("tests", "bench", "fuzz")},
        "",
        0,
    ),
}

failures = 0
for name, (files, expected_output, expected_status) in CASES.items():
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as source:
                source.write(text)
        run = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    if run.stdout != expected_output or run.returncode != expected_status:
        print(f"FAIL: {name}: status {run.returncode}, output:\n{run.stdout}{run.stderr}")
        failures += 1
    else:
        print(f"ok: {name}")
sys.exit(1 if failures else 0)
