#!/usr/bin/env python3
"""Lists the functions of the program whose body runs past a number of lines (100 by default).

A function this long mixes several steps that want names of their own; the list says where to
split. The scan matches braces, skipping comments, string and character literals: a brace block
opened right after a parameter list's ")" (past const, noexcept, override, a trailing return
type or a constructor's initialiser list) is a function body, a lambda's included. The lines
counted run from the line after the opening brace to the line before the closing one. Tests,
benchmarks and fuzz targets are not the program and are left out, as is the build folder.

    tools/longfunctions.py [SOURCE_ROOT] [--max LINES]

Prints one line per long function, "FILE:LINE: NAME is N lines long (at most MAX)", and exits
with 1 when there is any, 0 otherwise.
"""

import argparse
import os
import re
import sys

SKIPPED_FOLDERS = {"tests", "bench", "fuzz", "build", ".git"}

# Words between a parameter list's ")" and the body's "{" that still make it a function.
QUALIFIERS = re.compile(
    r"^(\s|const\b|noexcept\b|override\b|final\b|mutable\b|volatile\b|&|"
    r"->\s*[\w:<>,\s*&]+)*$"
)


def strip_comments_and_literals(text):
    """The text with comments and the insides of literals blanked, line ends kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:end]))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            # A raw string: R"delim( ... )delim".
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2 : open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + "".join(ch if ch == "\n" else " " for ch in text[i + 2 : end]))
            i = end
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():
                # A digit separator (1'000), not a character literal.
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def strip_preprocessor(text):
    """The text with preprocessor lines (and their continuations) blanked."""
    lines = text.split("\n")
    continued = False
    for k, line in enumerate(lines):
        if continued or line.lstrip().startswith("#"):
            continued = line.endswith("\\")
            lines[k] = ""
    return "\n".join(lines)


CONTROL_WORDS = {"if", "for", "while", "switch", "catch", "foreach", "Q_FOREACH", "return"}


def opener(code, close):
    """The index of the "(" or "{" that the ")" or "}" at close closes, or -1."""
    pairs = {")": "(", "}": "{"}
    closing, opening = code[close], pairs[code[close]]
    depth = 0
    for k in range(close, -1, -1):
        if code[k] == closing:
            depth += 1
        elif code[k] == opening:
            depth -= 1
            if depth == 0:
                return k
    return -1


def last_char(code, end):
    """The index of the last character before end that is not blank, or -1."""
    k = end - 1
    while k >= 0 and code[k].isspace():
        k -= 1
    return k


def body_start(code, brace):
    """The name of the function whose body the "{" at brace opens, or None when it is none."""
    window_start = max(0, brace - 4000)
    head = code[window_start:brace]
    if re.search(r"\]\s*(mutable\s*)?$", head):
        return "lambda"
    close = head.rfind(")")
    if close < 0 or not QUALIFIERS.match(head[close + 1 :]):
        # A constructor whose last member is brace-initialised: "... : a(x), b{y} {".
        k = last_char(code, brace)
        if k < 0 or code[k] != "}":
            return None
        close = k - window_start
    p = window_start + close
    # Walk back over a constructor's initialiser list, "name(args)," or "name{args},", to the
    # ") :" that ends the parameters.
    while True:
        o = opener(code, p)
        if o < 0:
            return None
        word = re.search(r"([\w:]+)\s*$", code[:o])
        if not word:
            return "lambda" if code[last_char(code, o)] == "]" else None
        k = last_char(code, word.start())
        if k >= 0 and code[k] == "," and code[o] in "({":
            p = last_char(code, k)
            if p < 0 or code[p] not in ")}":
                return None
            continue
        if k >= 1 and code[k] == ":" and code[k - 1] != ":":
            # The parameter list ends before the colon, maybe followed by noexcept.
            before = code[:k].rstrip()
            close = before.rfind(")")
            if close < 0 or not QUALIFIERS.match(before[close + 1 :]):
                return None
            p = close
            o = opener(code, p)
            if o < 0:
                return None
            word = re.search(r"([\w:~]+)\s*$", code[:o])
            return word.group(1) if word else None
        if code[o] != "(":
            return None
        if code[last_char(code, o)] == "]":
            return "lambda"
        name = word.group(1)
        if name.split("::")[-1] in CONTROL_WORDS:
            return None
        operator = re.search(r"(operator\s*\S+)\s*$", code[:o])
        return operator.group(1) if operator else name


def long_functions(path, limit):
    with open(path, encoding="utf-8") as source:
        code = strip_preprocessor(strip_comments_and_literals(source.read()))
    found = []
    stack = []  # (index of "{", name or None)
    for k, c in enumerate(code):
        if c == "{":
            stack.append((k, body_start(code, k)))
        elif c == "}" and stack:
            start, name = stack.pop()
            if name is None:
                continue
            first = code.count("\n", 0, start) + 1
            last = code.count("\n", 0, k) + 1
            length = last - first - 1
            if length > limit:
                found.append((first, name, length))
    return found


def program_sources(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(
            d
            for d in subfolders
            if d not in SKIPPED_FOLDERS and not d.startswith("build") and not d.startswith(".")
        )
        for name in sorted(files):
            if name.endswith(".cpp"):
                yield os.path.join(folder, name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--max", type=int, default=100)
    arguments = parser.parse_args()
    root = os.path.normpath(arguments.root)
    count = 0
    for path in program_sources(root):
        for line, name, length in long_functions(path, arguments.max):
            print(
                f"{os.path.relpath(path, root)}:{line}: {name} is {length} lines long "
                f"(at most {arguments.max})"
            )
            count += 1
    return 1 if count else 0


if __name__ == "__main__":
    sys.exit(main())
